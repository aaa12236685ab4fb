// Making whole a change that a crash cut short after some pages were written in
// place, when no undo file can put the old ones back. The rows are what counts:
// every data page a table owns holds its rows, and the row counts, indexes,
// usage maps and the global map are made again from them and the pages.
#include <algorithm>
#include <cstring>

#include "jet/database.h"
#include "jet/format.h"

namespace vexo::jet {

bool Database::RepairFromRows() {
  auto tables = Tables(false);
  if (!tables) return false;
  for (const CatalogEntry& e : *tables) {
    auto table = ReadTableDef(static_cast<uint32_t>(e.id) & 0x00FFFFFF, e.name);
    if (!table || !RepairTable(*table)) return false;
  }
  // A page in use is never all zeros and a freed page always is.
  for (uint32_t n = fmt::kCatalogPage + 1; n < PageCount(); ++n) {
    if (!MapSet(fmt::kGlobalMap, n, IsZeroPage(n))) return false;
  }
  return true;
}

bool Database::RepairTable(TableDef& t) {
  auto owns = [&](uint32_t n, uint8_t type) {
    const unsigned char* p = Page(n);
    return p && p[0] == type && U32(p + fmt::kDataOwner) == t.page &&
           (type != fmt::kPageData || std::memcmp(p + 4, "LVAL", 4) != 0);
  };
  // The table's data pages are the pages that say so, listed or not.
  std::vector<uint32_t> listed;
  if (!MapPages(t.ownedMap, listed)) return false;
  for (uint32_t n : listed) {
    if (!owns(n, fmt::kPageData) && !MapSet(t.ownedMap, n, false)) return false;
  }
  std::vector<uint32_t> indexPages;
  for (uint32_t n = fmt::kCatalogPage + 1; n < PageCount(); ++n) {
    if (owns(n, fmt::kPageData)) {
      if (!MapSet(t.ownedMap, n, true) || !MapSet(t.freeMap, n, true) || !DropUnreadableRows(t, n))
        return false;
    } else if (owns(n, fmt::kPageIndexLeaf) || owns(n, fmt::kPageIndexNode)) {
      indexPages.push_back(n);
    }
  }
  std::vector<std::pair<RowId, Row>> rows;
  if (!Scan(t, [&](RowId id, const Row& row) {
        rows.emplace_back(id, row);
        return true;
      })) {
    return false;
  }
  // Each index is written again from the rows, into the pages it lists; index
  // pages that none lists were written for a change whose maps never followed.
  for (const RealIndex& index : t.realIndexes) {
    std::vector<uint32_t> pages;
    if (!MapPages(index.usageMap, pages)) return false;
    std::vector<uint32_t> kept;
    for (uint32_t n : pages) {
      const bool ours = std::find(indexPages.begin(), indexPages.end(), n) != indexPages.end();
      if (ours && n != index.rootPage) {
        kept.push_back(n);
      } else if (!ours && !MapSet(index.usageMap, n, false)) {
        return false;
      }
      indexPages.erase(std::remove(indexPages.begin(), indexPages.end(), n), indexPages.end());
    }
    indexPages.erase(std::remove(indexPages.begin(), indexPages.end(), index.rootPage), indexPages.end());
    std::vector<Bytes> entries;
    for (const auto& [id, row] : rows) {
      auto key = IndexKey(t, index, row);
      if (!key) return false;
      entries.push_back(IndexEntry(*key, id));
    }
    std::sort(entries.begin(), entries.end());
    if (!WriteIndex(t, index, entries, kept)) return false;
  }
  for (uint32_t n : indexPages) FreePage(n);

  t.rowCount = static_cast<uint32_t>(rows.size());
  for (std::size_t c = 0; c < t.columns.size(); ++c) {
    if (!t.columns[c].IsAutoNumber() || t.columns[c].type != ColumnType::kLong) continue;
    for (const auto& [id, row] : rows) {
      if (row[c].kind == ValueKind::kInt && row[c].i > static_cast<int64_t>(t.lastAutoNumber))
        t.lastAutoNumber = static_cast<uint32_t>(row[c].i);
    }
  }
  return WriteTableCounters(t);
}

bool Database::DropUnreadableRows(const TableDef& t, uint32_t n) {
  const unsigned rows = U16(Page(n) + fmt::kDataRows);
  if (rows > fmt::kMaxRowsPerPage) return Fail("damaged data page");
  const std::string error = error_;
  Row row;
  for (unsigned slot = 0; slot < rows; ++slot) {
    bool live = false;
    if (ReadSlot(t, Page(n), slot, row, live)) continue;
    unsigned char* p = MutablePage(n);
    // The slot keeps an offset inside the rows' part of the page, so that the
    // next insert finds the page sound; the row before it ends where it did.
    const unsigned end =
        slot == 0 ? kPageSize : U16(p + fmt::kDataSlots + 2 * (slot - 1)) & fmt::kSlotOffsetMask;
    unsigned offset = U16(p + fmt::kDataSlots + 2 * slot) & fmt::kSlotOffsetMask;
    if (offset < fmt::kDataSlots + 2 * rows || offset > end) offset = end;
    Put16(p + fmt::kDataSlots + 2 * slot, offset | fmt::kSlotDeleted);
  }
  error_ = error;
  return true;
}

}  // namespace vexo::jet
