// The favourites table `sc` of Favorites.mdb, as the favourites operations use
// it. Each call opens the database, does its one job and closes it again.
// Texts are GBK in and out; the path is the GBK path text of FavoritesPath.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexo::favorites {

struct FavoriteRow {
  int32_t id = 0;
  std::string name;  // GBK; empty when the cell is null
  std::string size;
  std::string hash;
};

// Writes the empty favourites database when no file is at the path; an
// existing file is never replaced, unless it is shorter than one page (a write
// cut short). False when nothing could be written.
bool WriteFavoritesTemplate(std::string_view dbPath);

// Adds one row with a fresh ID and returns it. The same result added twice is
// stored twice. Nothing is written when the database cannot be opened or a text
// is longer than its column (name 255, size and hash 50 characters).
std::optional<int32_t> StoreFavorite(std::string_view dbPath, std::string_view name, std::string_view size,
                                     std::string_view hash);

// Every row of `sc`, in the order the table yields them; nothing when the
// database cannot be opened or read.
std::optional<std::vector<FavoriteRow>> ReadFavorites(std::string_view dbPath);

// Deletes the row whose ID is this number; false when there is none.
bool RemoveFavorite(std::string_view dbPath, int32_t id);

// The list's hidden key cell: the ID plus 10000 in decimal digits, and back.
// Only a text of decimal digits gives an ID.
std::string FavoriteKeyText(int32_t id);
std::optional<int32_t> FavoriteIdFromKeyText(std::string_view key);

}  // namespace vexo::favorites
