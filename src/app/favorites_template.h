// The empty favourites database written at start when none exists.
#pragma once

#include <optional>
#include <string>

namespace vexo {

// The template's bytes (139264 bytes: an empty Access 2000 database with the
// favourites table), built by the database engine.
std::optional<std::string> FavoritesTemplateBytes();

}  // namespace vexo
