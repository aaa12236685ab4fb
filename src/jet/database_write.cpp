#include <algorithm>
#include <cstring>
#include <string>

#include "jet/database.h"
#include "jet/format.h"
#include "jet/text.h"

namespace vexo::jet {

namespace {

void InitPage(unsigned char* p, uint8_t type, uint32_t owner) {
  std::memset(p, 0, kPageSize);
  p[0] = type;
  p[1] = 1;
  switch (type) {
    case fmt::kPageData:
      Put16(p + fmt::kDataFree, kPageSize - fmt::kDataSlots);
      Put32(p + fmt::kDataOwner, owner);
      break;
    case fmt::kPageIndexLeaf:
    case fmt::kPageIndexNode:
      Put16(p + fmt::kIndexFree, fmt::kIndexSpace);
      Put32(p + fmt::kIndexOwner, owner);
      break;
    case fmt::kPageUsageMap:
      p[1] = 1;
      break;
    default: break;
  }
}

// Whether a data page holds a deleted row, whose room a new row can take.
bool HasDeletedRow(const unsigned char* p) {
  const unsigned rows = std::min<unsigned>(U16(p + fmt::kDataRows), fmt::kMaxRowsPerPage);
  for (unsigned s = 0; s < rows; ++s) {
    if ((U16(p + fmt::kDataSlots + 2 * s) & 0xC000) == fmt::kSlotDeleted) return true;
  }
  return false;
}

}  // namespace

void Database::BeginChange() {
  changing_ = true;
  sizeBeforeChange_ = SizeInBytes();
  pagesBeforeChange_.clear();
}

void Database::UndoChange() {
  CutToPages(static_cast<uint32_t>(sizeBeforeChange_ / kPageSize));
  for (const auto& [n, bytes] : pagesBeforeChange_) {
    if (unsigned char* p = LoadedPage(n)) std::memcpy(p, bytes.data(), kPageSize);
  }
  pagesBeforeChange_.clear();
  changing_ = false;
}

bool Database::IsZeroPage(uint32_t n) const {
  const unsigned char* p = Page(n);
  return p && std::all_of(p, p + kPageSize, [](unsigned char b) { return b == 0; });
}

Database::PageUse Database::UseOfPage(uint32_t n) {
  const unsigned char* p = Page(n);
  if (!p) return PageUse::kUnknown;
  // A freed page is zeroed.
  if (IsZeroPage(n)) return PageUse::kUnused;
  // Otherwise its owner's maps tell: a data page is in the owner's page map, an
  // index page in one of its indexes' maps. Pages of other kinds are left alone.
  const bool data = p[0] == fmt::kPageData && std::memcmp(p + 4, "LVAL", 4) != 0;
  const bool index = p[0] == fmt::kPageIndexLeaf || p[0] == fmt::kPageIndexNode;
  const uint32_t owner = U32(p + fmt::kDataOwner);
  if ((!data && !index) || owner == 0 || owner == n) return PageUse::kUnknown;
  const std::string error = error_;
  auto def = ReadTableDef(owner);
  error_ = error;
  if (!def) return PageUse::kUnknown;
  std::vector<uint32_t> maps{def->ownedMap};
  if (index) {
    maps.clear();
    for (const RealIndex& x : def->realIndexes) maps.push_back(x.usageMap);
  }
  for (uint32_t map : maps) {
    std::vector<uint32_t> pages;
    if (!MapPages(map, pages)) return PageUse::kUnknown;
    if (std::find(pages.begin(), pages.end(), n) != pages.end()) return PageUse::kInUse;
  }
  return PageUse::kUnused;
}

uint32_t Database::AllocatePage(uint8_t type, uint32_t owner, uint32_t after) {
  std::vector<uint32_t> free;
  if (!MapPages(fmt::kGlobalMap, free)) return 0;
  const uint32_t end = PageCount();
  uint32_t n = 0;
  // Every page marked free is looked at, so that a map that lies is found and
  // mended before anything is written, wherever the new page goes.
  for (uint32_t f : free) {
    // Pages 0 to 2 are the header, the map and the catalog, whatever the map says.
    if (f <= fmt::kCatalogPage || f >= end) continue;
    const PageUse use = UseOfPage(f);
    // The page's own kind and owner and its owner's map agree that it is in use:
    // the global map is what is wrong, and this commit puts it right.
    if (use == PageUse::kInUse) {
      if (!MapSet(fmt::kGlobalMap, f, false)) return 0;
      continue;
    }
    // Only a page of zeros is surely unused: anything else may be a page that a
    // commit cut short wrote before the maps that list it.
    if (use == PageUse::kUnused && n == 0 && f > after && IsZeroPage(f)) n = f;
  }
  if (n == 0) n = AppendPage();
  InitPage(MutablePage(n), type, owner);
  if (!MapSet(fmt::kGlobalMap, n, false)) return 0;
  return n;
}

void Database::FreePage(uint32_t page) {
  if (unsigned char* p = MutablePage(page)) std::memset(p, 0, kPageSize);
  MapSet(fmt::kGlobalMap, page, true);
}

bool Database::MapSet(uint32_t pointer, uint32_t page, bool on) {
  unsigned char* holder = MutablePage(pointer >> 8);
  unsigned begin = 0, end = 0;
  if (!holder || !RowBounds(holder, pointer & 0xFF, begin, end) || end - begin < 5) return Fail("damaged usage map");
  unsigned char* row = holder + begin;
  const unsigned size = end - begin;
  // Pages outside the global map count as free; outside any other map as not listed.
  const bool outside = pointer == fmt::kGlobalMap;
  if (row[0] == 0) {
    const uint32_t start = U32(row + 1);
    const uint64_t bits = static_cast<uint64_t>(size - 5) * 8;
    if (page >= start && page - start < bits) {
      const uint32_t bit = page - start;
      if (on) {
        row[5 + bit / 8] |= static_cast<unsigned char>(1u << (bit % 8));
      } else {
        row[5 + bit / 8] &= static_cast<unsigned char>(~(1u << (bit % 8)));
      }
      return true;
    }
    if (on == outside) return true;
    // The inline bitmap cannot reach the page: turn the row into references to map pages.
    std::vector<bool> old(bits);
    for (uint32_t b = 0; b < bits; ++b) old[b] = (row[5 + b / 8] >> (b % 8)) & 1;
    const uint32_t mapPage = AppendPage();
    holder = MutablePage(pointer >> 8);
    row = holder + begin;
    unsigned char* m = MutablePage(mapPage);
    InitPage(m, fmt::kPageUsageMap, 0);
    for (uint32_t p = 0; p < fmt::kMapPageBits; ++p) {
      bool v = outside;
      if (p >= start && p - start < bits) v = old[p - start];
      if (v) m[4 + p / 8] |= static_cast<unsigned char>(1u << (p % 8));
    }
    std::memset(row, 0, size);
    row[0] = 1;
    Put32(row + 1, mapPage);
    if (outside) {
      m[4 + mapPage / 8] &= static_cast<unsigned char>(~(1u << (mapPage % 8)));
    } else if (!MapSet(fmt::kGlobalMap, mapPage, false)) {
      return false;
    }
    return MapSet(pointer, page, on);
  }
  if (row[0] != 1) return Fail("damaged usage map");
  const uint32_t k = page / fmt::kMapPageBits;
  if (1 + 4 * k + 4 > size) return Fail("usage map full");
  uint32_t mapPage = U32(row + 1 + 4 * k);
  if (mapPage == 0) {
    if (on == outside) return true;
    mapPage = AppendPage();
    unsigned char* m = MutablePage(mapPage);
    InitPage(m, fmt::kPageUsageMap, 0);
    if (outside) std::memset(m + 4, 0xFF, kPageSize - 4);
    Put32(MutablePage(pointer >> 8) + begin + 1 + 4 * k, mapPage);
    if (!MapSet(fmt::kGlobalMap, mapPage, false)) return false;
  }
  unsigned char* m = MutablePage(mapPage);
  if (!m || m[0] != fmt::kPageUsageMap) return Fail("damaged usage map page");
  const uint32_t bit = page % fmt::kMapPageBits;
  if (on) {
    m[4 + bit / 8] |= static_cast<unsigned char>(1u << (bit % 8));
  } else {
    m[4 + bit / 8] &= static_cast<unsigned char>(~(1u << (bit % 8)));
  }
  return true;
}

std::optional<Bytes> Database::EncodeRow(const TableDef& t, const Row& row) {
  unsigned count = 0, fixedSize = 0, varCount = 0;
  for (const Column& c : t.columns) {
    // A value goes where its type says; a damaged definition whose fixed flag
    // says otherwise would send it past the part of the row made for it.
    const bool variable =
        c.type == ColumnType::kText || c.type == ColumnType::kMemo || c.type == ColumnType::kOle;
    if ((variable && c.IsFixed()) || (FixedWidth(c.type) > 0 && !c.IsFixed())) {
      Fail("damaged column definition");
      return std::nullopt;
    }
    count = std::max<unsigned>(count, c.number + 1u);
    if (c.IsFixed()) {
      fixedSize = std::max<unsigned>(fixedSize, c.fixedOffset + FixedWidth(c.type));
    } else {
      varCount = std::max<unsigned>(varCount, c.varIndex + 1u);
    }
  }
  // The least room the row takes: its column count, the fixed part, an offset
  // for every variable column, the end of data, their count and the null mask.
  // A damaged definition can claim tens of thousands of columns; such a row is
  // refused before anything is made for it.
  const std::size_t least = 2 + std::size_t{fixedSize} + 2 + 2 * std::size_t{varCount} + 2 + (count + 7) / 8;
  if (least > kPageSize - fmt::kDataSlots - 2) {
    Fail("row too large");
    return std::nullopt;
  }
  Bytes fixed(fixedSize, '\0');
  std::vector<Bytes> vars(varCount);
  Bytes mask((count + 7) / 8, '\0');
  auto* fp = reinterpret_cast<unsigned char*>(fixed.data());
  for (std::size_t i = 0; i < t.columns.size(); ++i) {
    const Column& c = t.columns[i];
    const Value& v = row[i];
    if (c.type == ColumnType::kBoolean) {
      if (v.kind == ValueKind::kBool && v.i) mask[c.number / 8] |= static_cast<char>(1 << (c.number % 8));
      continue;
    }
    if (v.IsNull()) continue;
    mask[c.number / 8] |= static_cast<char>(1 << (c.number % 8));
    unsigned char* f = fp + c.fixedOffset;
    switch (c.type) {
      case ColumnType::kByte: f[0] = static_cast<unsigned char>(v.i); break;
      case ColumnType::kInteger: Put16(f, static_cast<uint32_t>(v.i)); break;
      case ColumnType::kLong: Put32(f, static_cast<uint32_t>(v.i)); break;
      case ColumnType::kMoney: Put64(f, static_cast<uint64_t>(v.i)); break;
      case ColumnType::kFloat: {
        const float x = static_cast<float>(v.d);
        uint32_t bits;
        std::memcpy(&bits, &x, 4);
        Put32(f, bits);
        break;
      }
      case ColumnType::kDouble:
      case ColumnType::kDateTime: {
        uint64_t bits;
        std::memcpy(&bits, &v.d, 8);
        Put64(f, bits);
        break;
      }
      case ColumnType::kText: {
        // The size counts characters, whether or not they are stored compressed.
        std::optional<Bytes> stored = EncodeText(v.text, c.compressed);
        if (!stored) {
          Fail("text cannot be stored in column " + ToUtf8(c.name));
          return std::nullopt;
        }
        if (v.text.size() * 2 > c.length || stored->size() > c.length) {
          Fail("text too long for column " + ToUtf8(c.name));
          return std::nullopt;
        }
        vars[c.varIndex] = std::move(*stored);
        break;
      }
      case ColumnType::kMemo:
      case ColumnType::kOle: {
        // Kept inside the row; values too large for a page are refused.
        std::optional<Bytes> data = c.type == ColumnType::kMemo ? EncodeText(v.text, c.compressed) : v.bytes;
        if (!data) {
          Fail("text cannot be stored in column " + ToUtf8(c.name));
          return std::nullopt;
        }
        Bytes field(12, '\0');
        Put32(reinterpret_cast<unsigned char*>(field.data()),
              static_cast<uint32_t>(data->size()) | fmt::kLvalInline);
        vars[c.varIndex] = field + *data;
        break;
      }
      default:
        if (c.IsFixed()) {
          std::memcpy(f, v.bytes.data(), std::min<std::size_t>(v.bytes.size(), FixedWidth(c.type)));
        } else {
          vars[c.varIndex] = v.bytes.substr(0, c.length ? c.length : v.bytes.size());
        }
    }
  }
  Bytes out;
  Append16(out, count);
  out += fixed;
  std::vector<unsigned> offsets;
  for (const Bytes& v : vars) {
    offsets.push_back(static_cast<unsigned>(out.size()));
    out += v;
  }
  Append16(out, static_cast<uint32_t>(out.size()));  // end of data
  for (std::size_t i = offsets.size(); i-- > 0;) Append16(out, offsets[i]);
  Append16(out, varCount);
  out += mask;
  if (out.size() > kPageSize - fmt::kDataSlots - 2) {
    Fail("row too large");
    return std::nullopt;
  }
  return out;
}

bool Database::WriteTableCounters(const TableDef& t) {
  unsigned char* p = MutablePage(t.page);
  if (!p || p[0] != fmt::kPageTableDef) return Fail("damaged table definition");
  Put32(p + fmt::kDefRows, t.rowCount);
  Put32(p + fmt::kDefAutoNumber, t.lastAutoNumber);
  // Each real index keeps its own row count in the head of the definition.
  for (std::size_t i = 0; i < t.realIndexes.size(); ++i) {
    const std::size_t at = fmt::kDefBody + fmt::kRealIndexHead * i + 4;
    if (at + 4 <= kPageSize) Put32(p + at, t.rowCount);
  }
  return true;
}

std::optional<int64_t> Database::Insert(TableDef& t, Row row) {
  if (!writable_) {
    Fail("the database is open for reading only");
    return std::nullopt;
  }
  if (row.size() != t.columns.size()) {
    Fail("wrong number of values");
    return std::nullopt;
  }
  BeginChange();
  TableDef saved = t;
  auto undo = [&]() {
    UndoChange();
    t = std::move(saved);
    return std::nullopt;
  };
  int64_t assigned = 0;
  for (std::size_t i = 0; i < t.columns.size(); ++i) {
    if (t.columns[i].IsAutoNumber() && t.columns[i].type == ColumnType::kLong) {
      // The stored counter can be behind the rows (a file written by an older
      // commit that a crash cut short): the largest ID in the index counts too.
      int64_t last = t.lastAutoNumber;
      if (auto indexed = LargestIndexedValue(t, t.columns[i].number)) last = std::max(last, *indexed);
      assigned = last + 1;
      if (assigned > INT32_MAX) {
        Fail("AutoNumber exhausted");
        return undo();
      }
      t.lastAutoNumber = static_cast<uint32_t>(assigned);
      row[i] = Value::Int(assigned);
    }
  }
  auto bytes = EncodeRow(t, row);
  if (!bytes) return undo();
  const unsigned need = static_cast<unsigned>(bytes->size()) + 2;
  std::vector<uint32_t> owned;
  if (!MapPages(t.ownedMap, owned)) return undo();
  // Rows go to the table's last page while it has room: a scan yields them in
  // the order they were added, so the list keeps the newest on top. When it is
  // full, the room that deletes left on the table's pages is used before the
  // file grows.
  uint32_t target = 0, last = 0;
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
    const unsigned char* p = Page(*it);
    if (!p) return undo();
    if (p[0] != fmt::kPageData || U32(p + fmt::kDataOwner) != t.page) continue;
    last = *it;
    if (U16(p + fmt::kDataFree) >= need && U16(p + fmt::kDataRows) < fmt::kMaxRowsPerPage) target = *it;
    break;
  }
  if (target == 0) {
    // A delete lists its page in the table's free-space map. Only those pages
    // are looked at, and one found without a deleted row leaves the map, so
    // that an insert into a large table reads few of its pages.
    std::vector<uint32_t> roomy;
    const std::string error = error_;
    if (!MapPages(t.freeMap, roomy)) roomy.clear();
    error_ = error;
    for (uint32_t n : roomy) {
      if (!std::binary_search(owned.begin(), owned.end(), n)) continue;
      const unsigned char* p = Page(n);
      if (!p) return undo();
      if (p[0] != fmt::kPageData || U32(p + fmt::kDataOwner) != t.page) continue;
      const std::optional<unsigned> slot = PutIntoDeletedSlot(n, *bytes);
      if (!slot) {
        if (!HasDeletedRow(p) && !MapSet(t.freeMap, n, false)) return undo();
        continue;
      }
      const RowId id{n, static_cast<uint8_t>(*slot)};
      if (!ChangeIndexes(t, row, id, true)) return undo();
      ++t.rowCount;
      if (!WriteTableCounters(t)) return undo();
      changing_ = false;
      return assigned;
    }
  }
  if (target == 0) {
    target = AllocatePage(fmt::kPageData, t.page, last);
    if (target == 0 || !MapSet(t.ownedMap, target, true) || !MapSet(t.freeMap, target, true)) return undo();
  }
  unsigned char* p = MutablePage(target);
  const unsigned rows = U16(p + fmt::kDataRows);
  unsigned low = kPageSize;
  bool sane = rows < fmt::kMaxRowsPerPage;
  for (unsigned s = 0; sane && s < rows; ++s) {
    const unsigned offset = U16(p + fmt::kDataSlots + 2 * s) & fmt::kSlotOffsetMask;
    sane = offset <= kPageSize && offset >= fmt::kDataSlots + 2 * rows;
    low = std::min(low, offset);
  }
  if (!sane || low < bytes->size() + fmt::kDataSlots + 2 * (rows + 1)) {
    Fail("damaged data page");
    return undo();
  }
  const unsigned at = low - static_cast<unsigned>(bytes->size());
  std::memcpy(p + at, bytes->data(), bytes->size());
  Put16(p + fmt::kDataSlots + 2 * rows, at);
  Put16(p + fmt::kDataRows, rows + 1);
  Put16(p + fmt::kDataFree, U16(p + fmt::kDataFree) - need);
  const RowId id{target, static_cast<uint8_t>(rows)};
  if (!ChangeIndexes(t, row, id, true)) return undo();
  ++t.rowCount;
  if (!WriteTableCounters(t)) return undo();
  changing_ = false;
  return assigned;
}

bool Database::Delete(TableDef& t, RowId id) {
  if (!writable_) return Fail("the database is open for reading only");
  BeginChange();
  TableDef saved = t;
  auto undo = [&]() {
    UndoChange();
    t = std::move(saved);
    return false;
  };
  unsigned char* p = MutablePage(id.page);
  unsigned begin = 0, end = 0;
  if (!p || p[0] != fmt::kPageData || U32(p + fmt::kDataOwner) != t.page || !RowBounds(p, id.row, begin, end)) {
    Fail("no such row");
    return undo();
  }
  unsigned char* slot = p + fmt::kDataSlots + 2 * id.row;
  const uint16_t flags = U16(slot) & 0xC000;
  if (flags == fmt::kSlotDeleted || flags == fmt::kSlotTarget) {
    Fail("no such row");
    return undo();
  }
  const unsigned char* data = p + begin;
  unsigned size = end - begin;
  if (flags == fmt::kSlotMoved) {
    const uint32_t pointer = U32(data);
    unsigned char* target = MutablePage(pointer >> 8);
    if (!target || !RowBounds(target, pointer & 0xFF, begin, end)) {
      Fail("damaged row pointer");
      return undo();
    }
    data = target + begin;
    size = end - begin;
    unsigned char* targetSlot = target + fmt::kDataSlots + 2 * (pointer & 0xFF);
    Put16(targetSlot, U16(targetSlot) | fmt::kSlotDeleted);
  }
  Row row;
  if (!ReadRow(t, data, size, row)) return undo();
  Put16(slot, U16(slot) | fmt::kSlotDeleted);
  // The page has room for a new row of the table again.
  if (!MapSet(t.freeMap, id.page, true)) return undo();
  if (!ChangeIndexes(t, row, id, false)) return undo();
  if (t.rowCount > 0) --t.rowCount;
  if (!WriteTableCounters(t)) return undo();
  changing_ = false;
  return true;
}

std::optional<unsigned> Database::PutIntoDeletedSlot(uint32_t n, const Bytes& row) {
  const unsigned char* p = Page(n);
  const unsigned rows = U16(p + fmt::kDataRows);
  if (rows > fmt::kMaxRowsPerPage) return std::nullopt;
  // Each slot's bytes run from its offset up to the offset of the slot before.
  struct Slot {
    uint16_t flags;
    unsigned begin, end;
  };
  std::vector<Slot> slots;
  unsigned kept = 0;
  std::optional<unsigned> freed;
  for (unsigned s = 0; s < rows; ++s) {
    const uint16_t entry = U16(p + fmt::kDataSlots + 2 * s);
    const unsigned begin = entry & fmt::kSlotOffsetMask;
    const unsigned end = s == 0 ? kPageSize : slots.back().begin;
    const uint16_t flags = entry & 0xC000;
    if (flags == fmt::kSlotDeleted) {
      if (!freed) freed = s;
      slots.push_back({flags, std::min(begin, end), end});
      continue;
    }
    if (begin < fmt::kDataSlots + 2 * rows || begin >= end) return std::nullopt;
    kept += end - begin;
    slots.push_back({flags, begin, end});
  }
  if (!freed || kept + row.size() > kPageSize - fmt::kDataSlots - 2 * rows) return std::nullopt;

  // The kept rows move up to the end of the page, in slot order as readers
  // expect them, with the new row in the first deleted slot; the other deleted
  // slots keep no bytes.
  const Bytes old(reinterpret_cast<const char*>(p), kPageSize);
  unsigned char* page = MutablePage(n);
  unsigned at = kPageSize;
  for (unsigned s = 0; s < rows; ++s) {
    const Slot& slot = slots[s];
    uint16_t entry = fmt::kSlotDeleted;
    if (s == *freed) {
      at -= static_cast<unsigned>(row.size());
      std::memcpy(page + at, row.data(), row.size());
      entry = 0;
    } else if (slot.flags != fmt::kSlotDeleted) {
      at -= slot.end - slot.begin;
      std::memcpy(page + at, old.data() + slot.begin, slot.end - slot.begin);
      entry = slot.flags;
    }
    Put16(page + fmt::kDataSlots + 2 * s, at | entry);
  }
  const unsigned slotsEnd = fmt::kDataSlots + 2 * rows;
  std::memset(page + slotsEnd, 0, at - slotsEnd);
  Put16(page + fmt::kDataFree, at - slotsEnd);
  return freed;
}

}  // namespace vexo::jet
