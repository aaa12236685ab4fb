// The empty favourites database written at start when none exists.
#pragma once

#include <string_view>

namespace vexo {

// Writes the template (139264 bytes: an empty Access 2000 database with the
// favourites table) at the path when no database is there; a file shorter than
// one page, left by a write cut short, counts as none. An empty path (a
// documents folder the shell could not name) touches no file at all.
void WriteFavoritesTemplateWhenMissing(std::string_view favoritesPath);

}  // namespace vexo
