/*
 * Opens a database from a file or from bytes and decodes its pages into table definitions, rows
 * and values. Open deals with an unfinished commit before Load checks the header and catalog page
 * and sets committedSize_, the mark between old pages and new. Reads then go from Catalog through
 * Tables or FindTable to ReadTableDef, whose definition tells Scan which usage map lists the
 * table's pages. Scan hands slots to ReadSlot, which follows moved rows and lets ReadRow decode
 * the fields, with ReadLongValue fetching memo and OLE data. Failures after loading leave their
 * message in error_ by way of Fail.
 */
#include <algorithm>
#include <cstring>

#include "jet/database.h"
#include "jet/format.h"
#include "jet/text.h"

namespace vexo::jet {

namespace {

// Compared without its closing zero: 15 bytes, at bytes 4 to 18 of page 0.
constexpr char kMagic[] = "Standard Jet DB";
constexpr unsigned kVersionOffset = 0x14;
constexpr uint8_t kVersionJet4 = 1;
// A user table's catalog flags carry neither of these system bits.
constexpr uint32_t kSystemObjectFlags = 0x80000002u;
// Matched against a catalog entry's type after the mask 0x7FFF, so a type of 0x8001 counts as a
// table too.
constexpr int32_t kObjectTable = 1;
// Jet 4.0 addresses at most 2 GB; a larger file is not one, whatever its header says.
constexpr uint64_t kLargestDatabase = uint64_t{1} << 31;

}  // namespace

// Gives a position in columns, which is also the position in a Row, not the column's stored
// number; the two differ once numbers have gaps. No match gives -1, which FindRow accepts and
// answers with nothing found.
int TableDef::ColumnIndex(std::u16string_view wanted) const {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (SameName(columns[i].name, wanted)) return static_cast<int>(i);
  }
  return -1;
}

uint16_t TableDef::VariableColumns() const {
  uint16_t n = 0;
  for (const Column& c : columns) n += c.IsFixed() ? 0 : 1;
  return n;
}

Database::~Database() = default;

// Returns false so that a bool method can record the message and leave in one statement; methods
// that return an optional call it and then return nullopt.
bool Database::Fail(std::string message) {
  error_ = std::move(message);
  return false;
}

// The order of steps matters: the page count must be known before page 0 can be looked at, the
// commit mark before the rollback, and the rollback must be done before Load fixes the committed
// size. Null is returned on failure, with the reason in error if one was given.
std::unique_ptr<Database> Database::Open(const std::filesystem::path& path, bool writable, std::string* error) {
  std::unique_ptr<Database> db(new Database);
  db->file_ = DbFile::Open(path, writable ? DbFile::Mode::kWrite : DbFile::Mode::kRead, error);
  if (!db->file_) return nullptr;
  uint64_t size = 0;
  if (!db->file_->Size(size)) {
    if (error) *error = "cannot read the file";
    return nullptr;
  }
  if (size > kLargestDatabase) {
    if (error) *error = "damaged database: larger than a Jet 4.0 file can be";
    return nullptr;
  }
  // Pages are read when needed; a partial page at the end is none.
  db->pageCount_ = static_cast<uint32_t>(size / kPageSize);
  db->writable_ = writable;
  db->path_ = path;
  // Must come before the rollback, which checks the undo record against the header with the mark
  // blanked and puts pages back only if the mark was found on disk.
  const bool marked = db->TakeCommitMark();
  bool rolledBack = false;
  if (!db->RollBackUnfinishedCommit(&rolledBack, error)) return nullptr;
  // Without a rollback the true byte size is passed, so a file of three pages and 100 bytes is
  // refused although pageCount_ is 3. After a rollback the size is that of the pages put back, and
  // a partial page left by the broken commit no longer counts.
  if (!db->Load(rolledBack ? db->SizeInBytes() : size, error)) return nullptr;
  // Pages were written in place and nothing can put the old ones back: the
  // half-written change is made whole from the rows instead. A reader that
  // cannot do so still reads the file as it is; a writer is refused.
  if (marked && !rolledBack && (!db->RepairFromRows() || !db->Commit())) {
    if (writable) {
      if (error) *error = db->Error();
      return nullptr;
    }
    // Takes back what the failed repair changed in memory, so the reader sees the pages as the
    // file has them. This relies on Load having set committedSize_, to which the pages are cut.
    db->DropChanges();
  }
  return db;
}

// Builds a database with no file behind it: pages are copied out of image_ when first needed. The
// caller has given its bytes away, so on failure they are handed back through refused, if that is
// given.
std::unique_ptr<Database> Database::FromBytes(Bytes bytes, std::string* error, Bytes* refused) {
  std::unique_ptr<Database> db(new Database);
  // Taken before the move, after which bytes can no longer be asked for its size.
  const uint64_t size = bytes.size();
  db->Adopt(std::move(bytes));
  db->writable_ = true;
  if (!db->Load(size, error)) {
    if (refused) *refused = std::move(db->image_);
    return nullptr;
  }
  return db;
}

// Accepts a database on its size, header and catalog page alone; table definitions and rows are
// checked when they are read.
bool Database::Load(uint64_t size, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  if (size < 3 * kPageSize || size % kPageSize != 0) return fail("not a Jet database (size)");
  const unsigned char* p = Page(0);
  if (!p) return fail("cannot read the file");
  if (p[0] != fmt::kPageHeader || std::memcmp(p + 4, kMagic, sizeof kMagic - 1) != 0) {
    return fail("not a Jet database");
  }
  if (p[kVersionOffset] != kVersionJet4) return fail("not a Jet 4.0 database");
  const unsigned char* catalog = Page(fmt::kCatalogPage);
  if (!catalog) return fail("cannot read the file");
  if (catalog[0] != fmt::kPageTableDef) return fail("damaged database: no catalog");
  // From here on a page below this size counts as already stored: MutablePage keeps the old bytes
  // of such pages, Commit treats pages past it as new, and DropChanges cuts back to it.
  committedSize_ = SizeInBytes();
  return true;
}

// Rows fill a page from its end downwards, so a row ends where the one in the slot before it
// begins, and slot 0 ends at the page end. With 4096-byte pages, offsets 4000 and 3900 give slot 0
// bytes 4000 to 4095 and slot 1 bytes 3900 to 3999. A row that is empty or begins inside the slot
// table is refused. The caller checks the page type.
bool Database::RowBounds(const unsigned char* page, unsigned slot, unsigned& begin, unsigned& end) const {
  const unsigned rows = U16(page + fmt::kDataRows);
  if (slot >= rows || rows > fmt::kMaxRowsPerPage + 1) return false;
  begin = U16(page + fmt::kDataSlots + 2 * slot) & fmt::kSlotOffsetMask;
  end = slot == 0 ? kPageSize : (U16(page + fmt::kDataSlots + 2 * (slot - 1)) & fmt::kSlotOffsetMask);
  return begin >= fmt::kDataSlots + 2 * rows && begin < end && end <= kPageSize;
}

// A pointer holds a page number above a slot in its low 8 bits: 0x501 is slot 1 of page 5. Pages
// found are appended, not assigned, so calls can gather several maps in one list, as
// HoldsEveryPageInUse does. mapPages, if given, receives the pages the map itself is stored on.
// Bits for pages past the end of the database are passed over without an error.
bool Database::MapPages(uint32_t pointer, std::vector<uint32_t>& pages, std::vector<uint32_t>* mapPages) {
  const unsigned char* page = Page(pointer >> 8);
  unsigned begin = 0, end = 0;
  if (!page || page[0] != fmt::kPageData || !RowBounds(page, pointer & 0xFF, begin, end) || end - begin < 5) {
    return Fail("damaged usage map");
  }
  if (mapPages) mapPages->push_back(pointer >> 8);
  const unsigned char* row = page + begin;
  const unsigned size = end - begin;
  const uint32_t total = PageCount();
  // Kind 0 keeps the bits in the row, after a 4-byte number of the page that bit 0 stands for.
  // With start 32 and a first byte of 0x05, bits 0 and 2 give pages 32 and 34.
  if (row[0] == 0) {
    const uint32_t start = U32(row + 1);
    for (unsigned bit = 0; bit < (size - 5) * 8; ++bit) {
      if ((row[5 + bit / 8] >> (bit % 8)) & 1) {
        // Added in 64 bits, so that a damaged start near the top of the 32-bit range fails the
        // test against total instead of wrapping round to a low page.
        const uint64_t n = static_cast<uint64_t>(start) + bit;
        if (n < total) pages.push_back(static_cast<uint32_t>(n));
      }
    }
    return true;
  }
  if (row[0] != 1) return Fail("damaged usage map");
  // Kind 1 lists map pages, and entry k covers the kMapPageBits pages from k * kMapPageBits on. A
  // zero entry has no map page but still takes up its range, so the next one does not move down. A
  // row of 69 bytes holds 17 entries.
  for (unsigned k = 0; 1 + 4 * k + 4 <= size; ++k) {
    const uint32_t mapPage = U32(row + 1 + 4 * k);
    if (mapPage == 0) continue;
    const unsigned char* bits = Page(mapPage);
    if (!bits || bits[0] != fmt::kPageUsageMap) return Fail("damaged usage map page");
    if (mapPages) mapPages->push_back(mapPage);
    for (unsigned bit = 0; bit < fmt::kMapPageBits; ++bit) {
      if ((bits[4 + bit / 8] >> (bit % 8)) & 1) {
        const uint64_t n = static_cast<uint64_t>(k) * fmt::kMapPageBits + bit;
        if (n < total) pages.push_back(static_cast<uint32_t>(n));
      }
    }
  }
  return true;
}

// An empty list means the global map marks no page; nullopt means the map could not be read.
std::optional<std::vector<uint32_t>> Database::FreePages() {
  std::vector<uint32_t> pages;
  if (!MapPages(fmt::kGlobalMap, pages)) return std::nullopt;
  return pages;
}

// Walks the definition with one cursor, at: real index heads, columns, column names, real indexes,
// logical indexes, logical index names. A section's place follows from the lengths of those before
// it, so none can be left out or read in another order. Damage gives nullopt.
std::optional<TableDef> Database::ReadTableDef(uint32_t first, std::u16string name) {
  // A definition may run over several pages; the later ones add their bytes
  // after an 8-byte header. One page, the usual case, is read where it is.
  // Page 0 is the header, never a definition: a catalog entry naming it gives nothing.
  const unsigned char* firstPage = first == 0 ? nullptr : Page(first);
  if (!firstPage || firstPage[0] != fmt::kPageTableDef) {
    Fail("damaged table definition");
    return std::nullopt;
  }
  std::string_view def(reinterpret_cast<const char*>(firstPage), kPageSize);
  Bytes joined;
  // The first page is joined whole because the field offsets count from its start. Two pages of
  // 4096 bytes give 4096 + 4088 = 8184 bytes. The list of pages seen ends a chain that loops, as
  // damage.
  if (U32(firstPage + fmt::kDefNext) != 0) {
    std::vector<uint32_t> seen;
    for (uint32_t n = first; n != 0;) {
      const unsigned char* page = Page(n);
      if (!page || page[0] != fmt::kPageTableDef || std::find(seen.begin(), seen.end(), n) != seen.end()) {
        Fail("damaged table definition");
        return std::nullopt;
      }
      seen.push_back(n);
      const char* raw = reinterpret_cast<const char*>(page);
      if (joined.empty()) {
        joined.assign(raw, kPageSize);
      } else {
        joined.append(raw + 8, kPageSize - 8);
      }
      n = U32(page + fmt::kDefNext);
    }
    // def now looks into joined, which must stay unchanged while def and d are in use.
    def = joined;
  }
  const auto* d = reinterpret_cast<const unsigned char*>(def.data());
  const std::size_t size = def.size();
  TableDef t;
  t.name = std::move(name);
  t.page = first;
  t.rowCount = U32(d + fmt::kDefRows);
  t.lastAutoNumber = U32(d + fmt::kDefAutoNumber);
  t.tableType = d[fmt::kDefType];
  t.maxColumns = U16(d + fmt::kDefMaxColumns);
  const unsigned columns = U16(d + fmt::kDefColumns);
  const uint32_t logical = U32(d + fmt::kDefLogicalIndexes);
  const uint32_t real = U32(d + fmt::kDefRealIndexes);
  t.ownedMap = U32(d + fmt::kDefOwnedMap);
  t.freeMap = U32(d + fmt::kDefFreeMap);
  // Jet keeps at most 255 columns in a table; a count beyond that is damage,
  // however many bytes follow it.
  if (columns > fmt::kMaxColumns || logical > 1000 || real > 1000) {
    Fail("damaged table definition");
    return std::nullopt;
  }
  // The real index heads are stepped over unread; columns start right after them.
  std::size_t at = fmt::kDefBody + fmt::kRealIndexHead * real;
  // Tests against the cursor as it stands at the call, so it has to be asked again after at moves
  // and before the bytes are read.
  auto need = [&](std::size_t n) { return at + n <= size; };
  if (!need(static_cast<std::size_t>(columns) * fmt::kColumnSize)) {
    Fail("damaged table definition");
    return std::nullopt;
  }
  t.columns.reserve(columns);
  for (unsigned i = 0; i < columns; ++i, at += fmt::kColumnSize) {
    const unsigned char* c = d + at;
    Column col;
    col.type = static_cast<ColumnType>(c[0]);
    col.number = U16(c + 5);
    // The place of the column's offset in a row's table of variable columns, where fixedOffset
    // counts from just after the row's 2-byte column count.
    col.varIndex = U16(c + 7);
    col.sortOrder = U16(c + 11);
    col.flags = c[15];
    col.compressed = (c[16] & 0x01) != 0;
    col.fixedOffset = U16(c + 21);
    col.length = U16(c + 23);
    t.columns.push_back(col);
  }
  // The length in front of a name counts bytes, not characters. On failure the cursor may already
  // have moved, so the caller must give up.
  auto readName = [&](std::u16string& out) {
    if (!need(2)) return false;
    const unsigned len = U16(d + at);
    at += 2;
    if (!need(len)) return false;
    out = DecodeText(std::string_view(def.data() + at, len));
    at += len;
    return true;
  };
  for (Column& col : t.columns) {
    if (!readName(col.name)) {
      Fail("damaged table definition");
      return std::nullopt;
    }
  }
  if (!need(static_cast<std::size_t>(real) * fmt::kRealIndexSize)) {
    Fail("damaged table definition");
    return std::nullopt;
  }
  for (uint32_t i = 0; i < real; ++i, at += fmt::kRealIndexSize) {
    const unsigned char* x = d + at;
    RealIndex index;
    // An index has room for ten columns of 3 bytes, a number and an order byte; 0xFFFF marks an
    // unused place. The last starts at byte 4 + 27 = 31 and ends just before the usage map at 34.
    // An order byte of 2 stores false, another value true.
    for (unsigned k = 0; k < 10; ++k) {
      const uint16_t number = U16(x + 4 + 3 * k);
      if (number == 0xFFFF) continue;
      index.columns.push_back({number, x[4 + 3 * k + 2] != 2});
    }
    index.usageMap = U32(x + 34);
    index.rootPage = U32(x + 38);
    index.flags = x[46];
    t.realIndexes.push_back(index);
  }
  if (!need(static_cast<std::size_t>(logical) * fmt::kLogicalIndexSize)) {
    Fail("damaged table definition");
    return std::nullopt;
  }
  for (uint32_t i = 0; i < logical; ++i, at += fmt::kLogicalIndexSize) {
    const unsigned char* x = d + at;
    LogicalIndex index;
    index.number = U32(x + 4);
    index.realIndex = U32(x + 8);
    index.type = x[23];
    t.logicalIndexes.push_back(index);
  }
  for (LogicalIndex& index : t.logicalIndexes) {
    if (!readName(index.name)) {
      Fail("damaged table definition");
      return std::nullopt;
    }
  }
  // Sorted only after the names are read, because names are stored in the order of the column
  // entries and would otherwise land on the wrong columns. Columns with equal numbers keep their
  // stored order.
  auto byNumber = [](const Column& a, const Column& b) { return a.number < b.number; };
  if (!std::is_sorted(t.columns.begin(), t.columns.end(), byNumber))
    std::stable_sort(t.columns.begin(), t.columns.end(), byNumber);
  // Only a bound by the page size; ReadRow still checks the field against the fixed part of the
  // row at hand.
  for (const Column& col : t.columns) {
    if (col.IsFixed() && static_cast<std::size_t>(col.fixedOffset) + FixedWidth(col.type) > kPageSize) {
      Fail("damaged column definition");
      return std::nullopt;
    }
  }
  return t;
}

// The field starts with a 12-byte head whose first number has the length in its low 30 bits and
// flags above. The bytes follow the head, sit in one row elsewhere, or are spread over a chain of
// rows. A length of zero that is not inline gives an empty value without following the pointer.
bool Database::ReadLongValue(const unsigned char* field, unsigned size, Bytes& out) {
  if (size < 12) return Fail("damaged long value");
  const uint32_t head = U32(field);
  const uint32_t length = head & 0x3FFFFFFF;
  if (head & fmt::kLvalInline) {
    // The size test above keeps size - 12 from going below zero.
    if (length > size - 12) return Fail("damaged long value");
    out.assign(reinterpret_cast<const char*>(field + 12), length);
    return true;
  }
  uint32_t pointer = U32(field + 4);
  const bool single = (head & fmt::kLvalSinglePage) != 0;
  out.clear();
  // Each page of the chain is visited at most once, so a looping chain ends.
  std::set<uint32_t> seen;
  while (out.size() < length) {
    const unsigned char* page = Page(pointer >> 8);
    unsigned begin = 0, end = 0;
    // Long value pages are data pages with LVAL where a table's page names its owner, so a pointer
    // into ordinary rows is refused. The pointer is noted as seen last, after the row has proved
    // readable.
    if (!page || page[0] != fmt::kPageData || std::memcmp(page + 4, "LVAL", 4) != 0 ||
        !RowBounds(page, pointer & 0xFF, begin, end) || !seen.insert(pointer).second) {
      return Fail("damaged long value");
    }
    if (single) {
      out.assign(reinterpret_cast<const char*>(page + begin), std::min<std::size_t>(end - begin, length));
      return true;
    }
    // A chained row begins with the pointer to the next one. For a length of 5000, a first row of
    // 4004 bytes gives 4000 and the next row at most 1000.
    if (end - begin < 4) return Fail("damaged long value");
    const uint32_t next = U32(page + begin);
    const std::size_t take = std::min<std::size_t>(end - begin - 4, length - out.size());
    out.append(reinterpret_cast<const char*>(page + begin + 4), take);
    // A chain that ends early is accepted, and out is then shorter than the stated length.
    if (next == 0) break;
    pointer = next;
  }
  return true;
}

// A row holds a 2-byte column count, the fixed fields, the variable data, the variable offsets in
// backward order, their count and last the presence mask, so it is measured from its end. For 30
// bytes, 5 columns and 2 variable ones, the mask is byte 29, the count is at 27, the offsets at 25
// and 23, and the end of the data at 21. out gets one value per entry of table.columns, in that
// order.
bool Database::ReadRow(const TableDef& table, const unsigned char* r, unsigned size, Row& out) {
  // The row of the scan before is emptied in place: its texts keep their room.
  out.resize(table.columns.size());
  for (Value& v : out) {
    v.kind = ValueKind::kNull;
    v.i = 0;
    v.d = 0;
    v.text.clear();
    v.bytes.clear();
  }
  if (size < 2) return Fail("damaged row");
  const unsigned count = U16(r);
  const unsigned maskBytes = (count + 7) / 8;
  if (size < 2 + maskBytes + 2) return Fail("damaged row");
  const unsigned char* mask = r + size - maskBytes;
  const unsigned trailer = size - maskBytes - 2;  // offset of the variable-column count
  const unsigned varCount = U16(r + trailer);
  // Keeps the offset table, which has one entry more than there are variable columns, from running
  // back into the column count.
  if (trailer < 2 * (varCount + 1) + 2) return Fail("damaged row");
  auto varOffset = [&](unsigned i) { return U16(r + trailer - 2 * (i + 1)); };
  const unsigned eod = varOffset(varCount);
  // The fixed fields end where the first variable one begins, or at the end of the data if there
  // is none.
  const unsigned fixedEnd = varCount > 0 ? varOffset(0) : eod;
  if (eod > trailer || fixedEnd > eod || fixedEnd < 2) return Fail("damaged row");
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    const Column& col = table.columns[i];
    // The row was stored with fewer columns than this number needs, so the value stays null, even
    // for a Boolean.
    if (col.number >= count) continue;
    const bool present = (mask[col.number / 8] >> (col.number % 8)) & 1;
    Value& v = out[i];
    // A Boolean has no bytes of its own: its mask bit is the value, so a clear bit means false
    // here and not null.
    if (col.type == ColumnType::kBoolean) {
      v = Value::Bool(present);
      continue;
    }
    if (!present) continue;
    const unsigned char* f = nullptr;
    unsigned len = 0;
    if (col.IsFixed()) {
      len = FixedWidth(col.type);
      // A fixed column whose type has no set width takes the length from its definition.
      if (len == 0) len = col.length;
      // A field past the fixed part is left null and does not fail the row: offset 4 and width 4
      // need 10 bytes, so a fixedEnd of 8 leaves it out.
      if (2u + col.fixedOffset + len > fixedEnd) continue;
      f = r + 2 + col.fixedOffset;
    } else {
      if (col.varIndex >= varCount) continue;
      // A field runs to the start of the next one, the last to the end of the data: offsets 10 and
      // 14 with an end of 20 give lengths 4 and 6. Equal offsets give an empty value, which is not
      // null because the mask marks it present.
      const unsigned from = varOffset(col.varIndex);
      const unsigned to = col.varIndex + 1u == varCount ? eod : varOffset(col.varIndex + 1);
      if (from > to || to > eod || from < 2) return Fail("damaged row");
      f = r + from;
      len = to - from;
    }
    // A value of a fixed size in a shorter field (a damaged definition) is not read past it.
    if (len < FixedWidth(col.type)) return Fail("damaged row");
    switch (col.type) {
      case ColumnType::kByte: v = Value::Int(f[0]); break;
      case ColumnType::kInteger: v = Value::Int(static_cast<int16_t>(U16(f))); break;
      case ColumnType::kLong: v = Value::Int(static_cast<int32_t>(U32(f))); break;
      // Kept as the stored 64-bit integer, so no rounding through a double takes place.
      case ColumnType::kMoney:
        v.kind = ValueKind::kMoney;
        v.i = static_cast<int64_t>(U64(f));
        break;
      case ColumnType::kFloat: {
        float x;
        uint32_t bits = U32(f);
        std::memcpy(&x, &bits, 4);
        v.kind = ValueKind::kDouble;
        v.d = x;
        break;
      }
      case ColumnType::kDouble:
      case ColumnType::kDateTime: {
        uint64_t bits = U64(f);
        std::memcpy(&v.d, &bits, 8);
        v.kind = col.type == ColumnType::kDouble ? ValueKind::kDouble : ValueKind::kDate;
        break;
      }
      case ColumnType::kText:
        v.kind = ValueKind::kText;
        DecodeText(std::string_view(reinterpret_cast<const char*>(f), len), v.text);
        break;
      case ColumnType::kMemo:
      case ColumnType::kOle: {
        Bytes data;
        // Text can be decoded only once the whole value is joined, and a long value that cannot be
        // read fails the row.
        if (!ReadLongValue(f, len, data)) return false;
        if (col.type == ColumnType::kMemo) {
          v.kind = ValueKind::kText;
          DecodeText(data, v.text);
        } else {
          v.kind = ValueKind::kBinary;
          v.bytes = std::move(data);
        }
        break;
      }
      case ColumnType::kGuid:
        v.kind = ValueKind::kGuid;
        v.bytes.assign(reinterpret_cast<const char*>(f), len);
        break;
      default:
        v.kind = ValueKind::kBinary;
        v.bytes.assign(reinterpret_cast<const char*>(f), len);
        break;
    }
  }
  return true;
}

// Success with live false means the slot holds no row to report, so callers must test both. A
// target slot is passed over because its row is reached through the moved slot that points to it,
// and would otherwise be seen twice.
bool Database::ReadSlot(const TableDef& table, const unsigned char* page, unsigned slot, Row& row,
                        bool& live) {
  const uint16_t flags = U16(page + fmt::kDataSlots + 2 * slot) & 0xC000;
  live = flags != fmt::kSlotDeleted && flags != fmt::kSlotTarget;
  if (!live) return true;
  unsigned begin = 0, end = 0;
  if (!RowBounds(page, slot, begin, end)) return Fail("damaged data page");
  const unsigned char* at = page + begin;
  unsigned size = end - begin;
  // The slot holds just a pointer, and begin and end are reused for the row it names. One step is
  // followed; the target's own flags are not looked at. The row keeps the id of the slot it moved
  // from.
  if (flags == fmt::kSlotMoved) {
    if (size < 4) return Fail("damaged row pointer");
    const uint32_t pointer = U32(at);
    const unsigned char* target = Page(pointer >> 8);
    if (!target || target[0] != fmt::kPageData || !RowBounds(target, pointer & 0xFF, begin, end)) {
      return Fail("damaged row pointer");
    }
    at = target + begin;
    size = end - begin;
  }
  return ReadRow(table, at, size, row);
}

// Visits rows in map and slot order. A visitor that returns false ends the scan, which still
// counts as success; false from Scan means damage. The same Row is refilled for the next slot, so
// a visitor must copy what it wants to keep.
bool Database::Scan(const TableDef& table, const RowVisitor& visit) {
  std::vector<uint32_t> pages;
  if (!MapPages(table.ownedMap, pages)) return false;
  Row row;
  for (uint32_t n : pages) {
    const unsigned char* page = Page(n);
    if (!page) return Fail("cannot read the file");
    // A page in the map that is no data page, or names another owner, is skipped and not taken as
    // damage.
    if (page[0] != fmt::kPageData || U32(page + fmt::kDataOwner) != table.page) continue;
    const unsigned rows = U16(page + fmt::kDataRows);
    for (unsigned slot = 0; slot < rows; ++slot) {
      bool live = false;
      if (!ReadSlot(table, page, slot, row, live)) return false;
      if (live && !visit(RowId{n, static_cast<uint8_t>(slot)}, row)) return true;
    }
  }
  return true;
}

// An empty result can mean no match, a column out of range or a scan that failed; in the last case
// the message is in error_.
std::optional<std::pair<RowId, Row>> Database::FindRow(const TableDef& table, int column, const Value& value) {
  std::optional<std::pair<RowId, Row>> found;
  if (column < 0 || static_cast<std::size_t>(column) >= table.columns.size()) return found;
  // An index on the column names the row without a read of the table; the row
  // itself must say so too, else the table is read after all.
  const std::string error = error_;
  if (const std::optional<RowId> id = IndexedRow(table, column, value)) {
    const unsigned char* page = Page(id->page);
    Row row;
    bool live = false;
    // The id from the index is checked step by step before use: row is sized by ReadSlot, so its
    // value can be compared only after that call has succeeded.
    if (page && page[0] == fmt::kPageData && U32(page + fmt::kDataOwner) == table.page &&
        id->row < U16(page + fmt::kDataRows) && ReadSlot(table, page, id->row, row, live) && live &&
        row[column] == value) {
      found.emplace(*id, std::move(row));
      return found;
    }
  }
  // Trying the index may have left a message; the earlier one is put back, so that only a failure
  // of the scan itself is reported.
  error_ = error;
  Scan(table, [&](RowId id, const Row& row) {
    if (row[column] == value) {
      found.emplace(id, row);
      return false;
    }
    return true;
  });
  return found;
}

std::optional<std::vector<CatalogEntry>> Database::Catalog() {
  auto def = ReadTableDef(fmt::kCatalogPage, u"MSysObjects");
  if (!def) return std::nullopt;
  // Only the five columns an entry needs are read from each row; the others
  // (long values among them) are left where they are.
  const std::vector<Column> all = std::move(def->columns);
  def->columns.clear();
  // The order of this list sets the positions read below: row[0] is Id and row[4] is Flags.
  // ReadRow finds fields by the column's stored number, so a shortened and reordered list still
  // decodes correctly.
  for (const char16_t* wanted : {u"Id", u"ParentId", u"Name", u"Type", u"Flags"}) {
    auto column =
        std::find_if(all.begin(), all.end(), [&](const Column& c) { return SameName(c.name, wanted); });
    if (column == all.end()) {
      Fail("damaged catalog");
      return std::nullopt;
    }
    def->columns.push_back(*column);
  }
  std::vector<CatalogEntry> entries;
  const bool ok = Scan(*def, [&](RowId, const Row& row) {
    CatalogEntry e;
    // A null field has been reset by ReadRow and gives 0, or an empty name.
    e.id = static_cast<int32_t>(row[0].i);
    e.parentId = static_cast<int32_t>(row[1].i);
    e.name = row[2].text;
    e.type = static_cast<int32_t>(row[3].i);
    e.flags = static_cast<int32_t>(row[4].i);
    entries.push_back(std::move(e));
    return true;
  });
  if (!ok) return std::nullopt;
  return entries;
}

std::optional<std::vector<CatalogEntry>> Database::Tables(bool withSystem) {
  auto all = Catalog();
  if (!all) return std::nullopt;
  std::vector<CatalogEntry> tables;
  for (CatalogEntry& e : *all) {
    if ((e.type & 0x7FFF) != kObjectTable) continue;
    // Either of the two bits is enough to leave the table out.
    if (!withSystem && (static_cast<uint32_t>(e.flags) & kSystemObjectFlags) != 0) continue;
    tables.push_back(std::move(e));
  }
  return tables;
}

// System tables are searched too, and the first entry with a matching name is taken. If the
// catalog cannot be read, its own message stands instead of "no such table".
std::optional<TableDef> Database::FindTable(std::u16string_view name) {
  auto tables = Tables(true);
  if (!tables) return std::nullopt;
  for (const CatalogEntry& e : *tables) {
    if (SameName(e.name, name)) {
      // The catalog id of a table is its definition page.
      return ReadTableDef(static_cast<uint32_t>(e.id) & 0x00FFFFFF, e.name);
    }
  }
  Fail("no such table");
  return std::nullopt;
}

}  // namespace vexo::jet
