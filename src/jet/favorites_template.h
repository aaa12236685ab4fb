// The empty favourites database: the system tables and catalog entries of a
// new Access 2000 database, and the one table `sc`.
#pragma once

#include <filesystem>
#include <string>

#include "jet/bytes.h"

namespace vexo::jet {

inline constexpr uint32_t kFavoritesTemplatePages = 34;
inline constexpr std::size_t kFavoritesTemplateSize = kFavoritesTemplatePages * kPageSize;  // 139264

// The template's bytes; the same on every call.
Bytes FavoritesTemplate();
// Where a new file is made before it is renamed into place.
inline constexpr char kNewFileSuffix[] = ".new";

// Writes the template to a new file; fails, changing nothing, when a file of at
// least one page is there. A shorter one is replaced.
bool CreateFavoritesDatabase(const std::filesystem::path& path, std::string* error);

}  // namespace vexo::jet
