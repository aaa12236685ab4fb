/*
 * Keeps the favourites in one table of a Jet database. Each public operation on the file runs its
 * Now counterpart inside Guarded, which turns a lack of memory into the ordinary failure value.
 * Adding, reading and removing share one path: open the database, find the table, do one job and
 * let the database go on return, so no handle or table definition outlives a call. Changes are
 * made in memory first and count only once Commit succeeds.
 */
#include "favorites/store.h"

#include <algorithm>
#include <charconv>
#include <new>

#include "jet/database.h"
#include "jet/favorites_template.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace vexo::favorites {

namespace {

constexpr char16_t kTable[] = u"sc";
constexpr int32_t kKeyOffset = 10000;  // the list shows IDs offset by this

// The reason for a failed open is dropped here, so callers can only test for a null pointer.
std::unique_ptr<jet::Database> OpenDatabase(std::string_view dbPath, bool writable) {
  std::string error;
  return jet::Database::Open(platform::ToFsPath(dbPath), writable, &error);
}

std::string CellText(const jet::Value& v) {
  if (v.kind != jet::ValueKind::kText) return {};
  return platform::WideToMultiByte(platform::kCodePageGbk, v.text);
}

// The slow path of ReadFavoritesNow: each text is converted by itself, so a zero character inside
// one cannot shift the cells after it. The column positions must already be checked, as they index
// the row directly.
std::optional<std::vector<FavoriteRow>> ReadFavoritesCellByCell(jet::Database& db, const jet::TableDef& table, int id,
                                                                int name, int size, int hash) {
  std::vector<FavoriteRow> rows;
  const bool ok = db.Scan(table, [&](jet::RowId, const jet::Row& row) {
    rows.push_back({static_cast<int32_t>(row[id].i), CellText(row[name]), CellText(row[size]), CellText(row[hash])});
    return true;
  });
  if (!ok) return std::nullopt;
  return rows;
}

// A database that needs more memory than the program can have fails as one it
// cannot open: nothing thrown reaches the window thread's handlers.
template <typename Operation>
auto Guarded(Operation operation, decltype(operation()) failed) -> decltype(operation()) {
  try {
    return operation();
  } catch (const std::bad_alloc&) {
    // This value was built before the operation ran, so returning it needs no memory.
    return failed;
  }
}

bool WriteFavoritesTemplateNow(std::string_view dbPath) {
  std::string error;
  return jet::CreateFavoritesDatabase(platform::ToFsPath(dbPath), &error);
}

std::optional<int32_t> StoreFavoriteNow(std::string_view dbPath, std::string_view name, std::string_view size,
                                        std::string_view hash) {
  auto db = OpenDatabase(dbPath, true);
  if (!db) return std::nullopt;
  auto table = db->FindTable(kTable);
  if (!table) return std::nullopt;
  // One cell per column of the table. Only the three texts are filled in; the ID is left for
  // Insert to number.
  jet::Row row(table->columns.size());
  const std::pair<const char16_t*, std::string_view> cells[] = {{u"Name", name}, {u"Size", size}, {u"Hash", hash}};
  for (const auto& [column, text] : cells) {
    const int at = table->ColumnIndex(column);
    if (at < 0) return std::nullopt;
    row[at] = jet::Value::Text(platform::MultiByteToWide(platform::kCodePageGbk, text));
  }
  auto id = db->Insert(*table, std::move(row));
  // Insert changes pages in memory only; without the Commit the row would vanish with db at the
  // return.
  if (!id || !db->Commit()) return std::nullopt;
  return static_cast<int32_t>(*id);
}

std::optional<std::vector<FavoriteRow>> ReadFavoritesNow(std::string_view dbPath) {
  auto db = OpenDatabase(dbPath, false);
  if (!db) return std::nullopt;
  auto table = db->FindTable(kTable);
  if (!table) return std::nullopt;
  const int id = table->ColumnIndex(u"id"), name = table->ColumnIndex(u"Name"), size = table->ColumnIndex(u"Size"),
            hash = table->ColumnIndex(u"Hash");
  // The scan below indexes each row with these positions unchecked, so a missing column has to end
  // the call here.
  if (id < 0 || name < 0 || size < 0 || hash < 0) return std::nullopt;
  std::vector<FavoriteRow> rows;
  rows.reserve(table->rowCount);
  // ASCII texts are the same in GBK; the others go through the converter at once,
  // a zero character between cells, as a converter set-up per cell costs more than the read.
  std::u16string joined;
  std::vector<std::pair<std::size_t, int>> converted;  // row, cell
  bool zeroInside = false;
  // The positions 0, 1 and 2 mean name, size and hash here, in both cells arrays and in converted;
  // the order must stay the same in all of them.
  const int columns[3] = {name, size, hash};
  const bool ok = db->Scan(*table, [&](jet::RowId, const jet::Row& row) {
    FavoriteRow out{static_cast<int32_t>(row[id].i), {}, {}, {}};
    std::string* cells[3] = {&out.name, &out.size, &out.hash};
    for (int k = 0; k < 3; ++k) {
      const jet::Value& v = row[columns[k]];
      if (v.kind != jet::ValueKind::kText) continue;
      if (std::all_of(v.text.begin(), v.text.end(), [](char16_t c) { return c < 0x80; })) {
        // Every unit is below 0x80, so narrowing it to a char loses nothing. An empty text takes
        // this way too.
        cells[k]->assign(v.text.begin(), v.text.end());
        continue;
      }
      // Such a zero would be taken for the end of the cell. It is only noted here; the whole table
      // is read again after the scan.
      zeroInside = zeroInside || v.text.find(u'\0') != std::u16string::npos;
      joined += v.text;
      joined.push_back(u'\0');
      // The row is pushed after this loop, so rows.size() is already the index it will get.
      converted.emplace_back(rows.size(), k);
    }
    rows.push_back(std::move(out));
    return true;
  });
  if (!ok) return std::nullopt;
  if (zeroInside) return ReadFavoritesCellByCell(*db, *table, id, name, size, hash);
  const std::string gbk = platform::WideToMultiByte(platform::kCodePageGbk, joined);
  std::size_t at = 0;
  // The pieces come back in the order they were joined. With converted holding (0,0) and (2,1),
  // the text up to the first zero is row 0's name and the next one is row 2's size.
  for (const auto& [r, k] : converted) {
    const std::size_t end = gbk.find('\0', at);
    // Fewer zeros than cells, as in an empty result, means the pieces cannot be matched up.
    if (end == std::string::npos) return ReadFavoritesCellByCell(*db, *table, id, name, size, hash);
    std::string* cells[3] = {&rows[r].name, &rows[r].size, &rows[r].hash};
    cells[k]->assign(gbk, at, end - at);
    at = end + 1;
  }
  return rows;
}

bool RemoveFavoriteNow(std::string_view dbPath, int32_t id) {
  auto db = OpenDatabase(dbPath, true);
  if (!db) return false;
  auto table = db->FindTable(kTable);
  if (!table) return false;
  // The row is found by its ID as a number: no text of the list reaches a query.
  auto found = db->FindRow(*table, table->ColumnIndex(u"id"), jet::Value::Int(id));
  if (!found) return false;
  return db->Delete(*table, found->first) && db->Commit();
}

}  // namespace

bool WriteFavoritesTemplate(std::string_view dbPath) {
  return Guarded([&] { return WriteFavoritesTemplateNow(dbPath); }, false);
}

std::optional<int32_t> StoreFavorite(std::string_view dbPath, std::string_view name, std::string_view size,
                                     std::string_view hash) {
  return Guarded([&] { return StoreFavoriteNow(dbPath, name, size, hash); }, std::nullopt);
}

std::optional<std::vector<FavoriteRow>> ReadFavorites(std::string_view dbPath) {
  return Guarded([&] { return ReadFavoritesNow(dbPath); }, std::nullopt);
}

bool RemoveFavorite(std::string_view dbPath, int32_t id) {
  return Guarded([&] { return RemoveFavoriteNow(dbPath, id); }, false);
}

// The sum is made in 64 bits because the largest ID, 2147483647, gives 2147493647, which no
// int32_t holds. ID 7 gives "10007".
std::string FavoriteKeyText(int32_t id) { return std::to_string(static_cast<int64_t>(id) + kKeyOffset); }

std::optional<int32_t> FavoriteIdFromKeyText(std::string_view key) {
  int64_t value = 0;
  // from_chars would accept a leading minus, so the first character is checked by itself, after
  // the test for an empty key.
  if (key.empty() || key[0] < '0' || key[0] > '9') return std::nullopt;
  auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), value);
  // An overflow shows in ec, trailing characters in end: "10007x" stops before the x and is
  // refused.
  if (ec != std::errc() || end != key.data() + key.size()) return std::nullopt;
  value -= kKeyOffset;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace vexo::favorites
