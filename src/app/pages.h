// The pages of the main window's two tabbed containers, by number. Every
// subsystem that shows a page sets one of these; what entering a page does is
// bound by the program.
#pragma once

namespace vexo {

// Pages of A高级选择夹.
enum MainPage : int { kPageMyMovies = 0, kPageSearch = 1, kPageLiveTv = 2, kPageNowPlaying = 3 };
// Pages of B我的影片选择夹.
enum MoviePage : int { kPageHome = 0, kPageLogin = 1, kPageCloudVideos = 2, kPageOffline = 3, kPageFavorites = 4 };

}  // namespace vexo
