// What entering a page of B我的影片选择夹 loads.
#pragma once

namespace vexo {

// The last step of MoviePageChanged, with the page that has become current.
void LoadMoviePageOnEntry(int page);

}  // namespace vexo
