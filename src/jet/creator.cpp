/*
 * Builds a Jet database in memory, in steps whose order matters. Start lays down the header, the
 * global usage map and a bare page for the catalog's definition; later page allocation depends on
 * that map. CreateTable then numbers the columns, gets usage-map rows and index root pages, and
 * writes a definition that points to them, returning the same description for inserting rows.
 * PadTo brings the file to its final page count. Nothing here calls Commit; that is left to the
 * caller.
 */
#include "jet/creator.h"

#include <algorithm>
#include <cstring>

#include "jet/format.h"
#include "jet/header.h"
#include "jet/text.h"

namespace vexo::jet {

namespace {

constexpr uint16_t kSortGeneral = 1033;
constexpr uint32_t kDefinitionMagic = 1625;  // in the head of every column and logical index
constexpr uint32_t kRealIndexMagic = 1923;
constexpr uint8_t kColumnAlwaysSet = 0x10;    // Access sets it on every column
constexpr uint8_t kIndexAlwaysSet = 0x80;     // and this on every Access 2000 index
constexpr uint8_t kAscending = 0x01;
constexpr uint8_t kRelationUnknown = 0x04;

// Whatever is not listed as variable counts as fixed and gets a fixed offset, so a new
// variable-length type has to be added here.
bool IsFixedType(ColumnType t) {
  return t != ColumnType::kText && t != ColumnType::kMemo && t != ColumnType::kOle && t != ColumnType::kBinary;
}

// Adds an empty inline usage-map row to a page that holds map rows; false when full.
bool AddMapRow(unsigned char* p, uint32_t page, uint32_t& pointer) {
  const unsigned rows = U16(p + fmt::kDataRows);
  const unsigned free = U16(p + fmt::kDataFree);
  // The new row needs its own bytes and two more for its slot.
  if (rows >= fmt::kMaxRowsPerPage || free < fmt::kMapRowSize + 2) return false;
  unsigned low = kPageSize;
  // Rows fill the page from its end downwards while slots grow upwards from the head. The lowest
  // offset in use is therefore where the new row must end; on an empty page that is the page end.
  for (unsigned s = 0; s < rows; ++s) low = std::min<unsigned>(low, U16(p + fmt::kDataSlots + 2 * s));
  const unsigned at = low - fmt::kMapRowSize;
  std::memset(p + at, 0, fmt::kMapRowSize);
  Put16(p + fmt::kDataSlots + 2 * rows, at);
  Put16(p + fmt::kDataRows, rows + 1);
  Put16(p + fmt::kDataFree, free - fmt::kMapRowSize - 2);
  // The page number sits above the low byte, which holds the row: row 1 of page 1 gives 0x101. The
  // row is the count from before this addition.
  pointer = (page << 8) | rows;
  return true;
}

// The length in front counts bytes, not characters: "Name" is written as 8 followed by 8 bytes.
void AppendName(Bytes& out, const std::u16string& name) {
  Append16(out, static_cast<uint32_t>(name.size() * 2));
  for (char16_t c : name) Append16(out, c);
}

}  // namespace

std::unique_ptr<Database> Database::Builder::Start(double created) {
  std::unique_ptr<Database> db(new Database);
  db->writable_ = true;
  db->Adopt(BuildHeaderPage(created) + Bytes(2 * kPageSize, '\0'));
  // Page 1 holds the global usage map: every page free but these three.
  unsigned char* p = db->MutablePage(1);
  p[0] = fmt::kPageData;
  p[1] = 1;
  Put16(p + fmt::kDataFree, kPageSize - fmt::kDataSlots);
  uint32_t global = 0, spare = 0;
  // The global map has to be the first row added, because its bits are set through slot 0 below.
  AddMapRow(p, 1, global);
  AddMapRow(p, 1, spare);  // Access keeps a second, empty map row here
  unsigned char* row = p + (U16(p + fmt::kDataSlots) & fmt::kSlotOffsetMask);
  // A set bit means a free page. The bitmap starts after the five head bytes, lowest bit first, so
  // 0xF8 (binary 11111000) clears just the bits of pages 0 to 2.
  std::memset(row + 5, 0xFF, fmt::kMapRowSize - 5);
  row[5] = static_cast<unsigned char>(0xF8);  // pages 0, 1 and 2 in use
  db->MutablePage(2)[0] = fmt::kPageTableDef;
  db->committedSize_ = db->SizeInBytes();
  return db;
}

std::optional<TableDef> Database::Builder::CreateTable(Database& db, const TableSpec& desc) {
  const bool catalog = SameName(desc.name, u"MSysObjects");
  // The catalog takes the page that Start set aside; any other table gets one from the global map.
  const uint32_t page = catalog ? fmt::kCatalogPage : db.AllocatePage(fmt::kPageTableDef, 0);
  unsigned char* def = db.MutablePage(page);
  std::memset(def, 0, kPageSize);
  def[0] = fmt::kPageTableDef;
  def[1] = 1;

  // Usage-map rows live on a data page owned by no table.
  auto mapRow = [&]() -> uint32_t {
    // Page 1 is a data page without an owner as well, so the search starts behind the fixed pages
    // to keep table maps out of it.
    for (uint32_t n = 3; n < db.PageCount(); ++n) {
      unsigned char* p = db.MutablePage(n);
      uint32_t pointer = 0;
      // AddMapRow stands last because it changes the page; when the page is full it fails and the
      // search goes on.
      if (p[0] == fmt::kPageData && U32(p + fmt::kDataOwner) == 0 && std::memcmp(p + 4, "LVAL", 4) != 0 &&
          AddMapRow(p, n, pointer)) {
        return pointer;
      }
    }
    const uint32_t n = db.AllocatePage(fmt::kPageData, 0);
    uint32_t pointer = 0;
    AddMapRow(db.MutablePage(n), n, pointer);
    return pointer;
  };

  TableDef t;
  t.name = desc.name;
  t.page = page;
  t.tableType = desc.system ? kTableSystem : kTableUser;
  // Fixed columns share a running byte offset and variable ones a running index, while number
  // counts both. For a 4-byte integer, a text and another 4-byte integer, the offsets are 0 and 4,
  // the text has index 0 and the numbers are 0, 1 and 2.
  uint16_t fixedOffset = 0, varIndex = 0, number = 0;
  for (const ColumnSpec& cs : desc.columns) {
    Column c;
    c.name = cs.name;
    c.type = cs.type;
    c.number = number++;
    c.sortOrder = kSortGeneral;
    c.compressed = cs.compressed;
    c.flags = kColumnAlwaysSet | kColumnNullable;
    // An AutoNumber column may not be null, so the flag set just above is taken off again.
    if (cs.autoNumber) c.flags = static_cast<uint8_t>((c.flags & ~kColumnNullable) | kColumnAutoNumber);
    if (IsFixedType(cs.type)) {
      c.flags |= kColumnFixed;
      c.fixedOffset = fixedOffset;
      c.length = static_cast<uint16_t>(FixedWidth(cs.type));
      fixedOffset = static_cast<uint16_t>(fixedOffset + c.length);
    } else {
      c.varIndex = varIndex++;
      // A text's length is kept in bytes, two per character: 50 characters give 100.
      c.length = cs.type == ColumnType::kText ? static_cast<uint16_t>(cs.characters * 2) : cs.characters;
    }
    t.columns.push_back(c);
  }
  t.maxColumns = number;
  t.ownedMap = mapRow();
  t.freeMap = mapRow();
  for (std::size_t i = 0; i < desc.indexes.size(); ++i) {
    const IndexSpec& is = desc.indexes[i];
    RealIndex ri;
    for (const auto& name : is.columns) {
      const int at = t.ColumnIndex(name);
      if (at < 0) return std::nullopt;
      ri.columns.push_back({t.columns[at].number, true});
    }
    // A primary key is unique and required even when the description does not ask for unique.
    ri.flags = kIndexAlwaysSet | ((is.unique || is.primaryKey) ? kIndexUnique : 0) | (is.primaryKey ? kIndexRequired : 0);
    ri.usageMap = mapRow();
    // An empty index is a single leaf that serves as its root; the line below enters that page in
    // the index's own map.
    ri.rootPage = db.AllocatePage(fmt::kPageIndexLeaf, page);
    db.MapSet(ri.usageMap, ri.rootPage, true);
    t.realIndexes.push_back(ri);
    // Each description makes one real and one logical index, so both carry the same position i.
    t.logicalIndexes.push_back({is.name, static_cast<uint32_t>(i), static_cast<uint32_t>(i),
                                static_cast<uint8_t>(is.primaryKey ? kIndexPrimaryKey : 0)});
  }

  // The definition is assembled in a buffer, and its parts must follow in this order: body, index
  // heads, columns, column names, real indexes, logical indexes and their names. h may be used
  // only until the first append, which can move the bytes.
  Bytes d(fmt::kDefBody, '\0');
  auto* h = reinterpret_cast<unsigned char*>(d.data());
  h[0] = fmt::kPageTableDef;
  h[1] = 1;
  Put32(h + fmt::kDefMagic, kDefinitionMagic);
  h[24] = 1;
  h[fmt::kDefType] = t.tableType;
  Put16(h + fmt::kDefMaxColumns, t.maxColumns);
  Put16(h + fmt::kDefVarColumns, varIndex);
  Put16(h + fmt::kDefColumns, static_cast<uint32_t>(t.columns.size()));
  Put32(h + fmt::kDefLogicalIndexes, static_cast<uint32_t>(t.logicalIndexes.size()));
  Put32(h + fmt::kDefRealIndexes, static_cast<uint32_t>(t.realIndexes.size()));
  Put32(h + fmt::kDefOwnedMap, t.ownedMap);
  Put32(h + fmt::kDefFreeMap, t.freeMap);
  for (std::size_t i = 0; i < t.realIndexes.size(); ++i) d.append(fmt::kRealIndexHead, '\0');
  for (const Column& c : t.columns) {
    Bytes e(fmt::kColumnSize, '\0');
    auto* x = reinterpret_cast<unsigned char*>(e.data());
    x[0] = static_cast<uint8_t>(c.type);
    Put32(x + 1, kDefinitionMagic);
    Put16(x + 5, c.number);
    Put16(x + 7, c.varIndex);
    Put16(x + 11, c.sortOrder);
    x[15] = c.flags;
    x[16] = c.compressed ? 1 : 0;
    Put16(x + 21, c.fixedOffset);
    Put16(x + 23, c.length);
    d += e;
  }
  for (const Column& c : t.columns) AppendName(d, c.name);
  for (const RealIndex& ri : t.realIndexes) {
    Bytes e(fmt::kRealIndexSize, '\0');
    auto* x = reinterpret_cast<unsigned char*>(e.data());
    Put32(x, kRealIndexMagic);
    // Ten slots of three bytes, a column number and a direction, fill bytes 4 to 33, right up to
    // the map pointer at 34. Unused slots hold 0xFFFF.
    for (unsigned k = 0; k < 10; ++k) {
      const bool used = k < ri.columns.size();
      Put16(x + 4 + 3 * k, used ? ri.columns[k].number : 0xFFFF);
      x[4 + 3 * k + 2] = used ? kAscending : 0;
    }
    Put32(x + 34, ri.usageMap);
    Put32(x + 38, ri.rootPage);
    x[46] = ri.flags;
    d += e;
  }
  for (const LogicalIndex& li : t.logicalIndexes) {
    Bytes e(fmt::kLogicalIndexSize, '\0');
    auto* x = reinterpret_cast<unsigned char*>(e.data());
    Put32(x, kDefinitionMagic);
    Put32(x + 4, li.number);
    Put32(x + 8, li.realIndex);
    Put32(x + 13, 0xFFFFFFFF);
    x[21] = kRelationUnknown;
    x[22] = kRelationUnknown;
    x[23] = li.type;
    d += e;
  }
  for (const LogicalIndex& li : t.logicalIndexes) AppendName(d, li.name);
  Append16(d, 0xFFFF);  // no long-value columns with usage maps of their own
  // The definition has to fit one page less 8 bytes, at most 4088; no continuation page is written
  // here.
  if (d.size() > kPageSize - 8) return std::nullopt;
  auto* raw = reinterpret_cast<unsigned char*>(d.data());
  // The length is known only now. The pointer is taken afresh because the appends may have moved
  // the buffer.
  Put32(raw + fmt::kDefLength, static_cast<uint32_t>(d.size()));
  Put16(raw + fmt::kDefFree, static_cast<uint32_t>(kPageSize - 8 - d.size()));
  def = db.MutablePage(page);
  std::memcpy(def, d.data(), d.size());
  return t;
}

bool Database::Builder::PadTo(Database& db, uint32_t pages) {
  while (db.PageCount() < pages) {
    // In the global map, on means free, so the new page can be allocated later.
    if (!db.MapSet(fmt::kGlobalMap, db.AppendPage(), true)) return false;
  }
  // False when the database was already longer than asked, since nothing is cut: 5 pages with 4
  // wanted skip the loop and fail here.
  return db.PageCount() == pages;
}

}  // namespace vexo::jet
