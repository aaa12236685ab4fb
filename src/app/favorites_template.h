// The empty favourites database written at start when none exists.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexo {

// The template's bytes (139264 bytes: an empty Access 2000 database with the
// favourites table), built by the database engine.
std::optional<std::string> FavoritesTemplateBytes();
// Where the engine keeps the undo file of a commit under way on that database.
std::string FavoritesUndoPath(std::string_view dbPath);

}  // namespace vexo
