// Index maintenance. An index is read whole from its pages and written back
// sorted, leaves packed and linked, with node levels above them when one leaf
// is not enough. The root stays on its page, so the definition never changes.
#include <algorithm>
#include <cstring>

#include "jet/database.h"
#include "jet/format.h"
#include "jet/index_key.h"

namespace vexo::jet {

namespace {

constexpr unsigned kPointerSize = 4;  // 3-byte page + row
constexpr unsigned kChildSize = 4;
// One bitmap bit stands for each offset into the entry area, and a set bit marks where an entry
// ends, so an end offset at or beyond this count cannot be recorded.
constexpr unsigned kMaxEntryBits = (fmt::kIndexEntries - fmt::kIndexBitmap) * 8;

// Entries of one index page, the shared prefix put back in front of each.
bool PageEntries(const unsigned char* p, std::vector<Bytes>& out) {
  const unsigned free = U16(p + fmt::kIndexFree);
  if (free > fmt::kIndexSpace) return false;
  const unsigned used = fmt::kIndexSpace - free;
  // The first entry is stored whole and later ones omit the leading bytes they share with it. With
  // a prefix of 3, a first entry starting 7F 80 00 00 lends 7F 80 00 to those after it.
  const unsigned prefix = U16(p + fmt::kIndexPrefix);
  const unsigned char* bits = p + fmt::kIndexBitmap;
  Bytes first;
  unsigned start = 0;
  // Set bits at 9 and 18 give entries over bytes 0-8 and 9-17. The bound includes `used` because
  // the last entry ends exactly there.
  for (unsigned bit = 0; bit < kMaxEntryBits && bit <= used; ++bit) {
    if (!((bits[bit / 8] >> (bit % 8)) & 1)) continue;
    // Bit 0 would mean an empty entry; later bits are past `start` by the order of the loop.
    if (bit <= start) return false;
    Bytes entry(reinterpret_cast<const char*>(p + fmt::kIndexEntries + start), bit - start);
    if (first.empty()) {
      first = entry;
    } else {
      if (prefix > first.size()) return false;
      entry = first.substr(0, prefix) + entry;
    }
    out.push_back(std::move(entry));
    start = bit;
  }
  return true;
}

// Rewrites the entries of an index page, keeping its type, owner and links.
bool PutEntries(unsigned char* p, const std::vector<Bytes>& entries) {
  unsigned used = 0;
  for (const Bytes& e : entries) used += static_cast<unsigned>(e.size());
  // Refusing before the page is touched leaves it as it was. Equality with the bit count fails
  // too, because the end of the last entry is itself a bit position.
  if (used > fmt::kIndexSpace || used >= kMaxEntryBits) return false;
  // This sets the shared prefix to 0, so the entries must be given whole, and wipes the old end
  // bits, which the |= below would otherwise keep.
  std::memset(p + fmt::kIndexPrefix, 0, kPageSize - fmt::kIndexPrefix);
  used = 0;
  for (const Bytes& e : entries) {
    std::memcpy(p + fmt::kIndexEntries + used, e.data(), e.size());
    used += static_cast<unsigned>(e.size());
    p[fmt::kIndexBitmap + used / 8] |= static_cast<unsigned char>(1u << (used % 8));
  }
  Put16(p + fmt::kIndexFree, fmt::kIndexSpace - used);
  return true;
}

// Counts entries at full length, so a page stored with a shared prefix can measure more here than
// it took on disk.
unsigned EntriesSize(const std::vector<Bytes>& entries) {
  unsigned used = 0;
  for (const Bytes& e : entries) used += static_cast<unsigned>(e.size());
  return used;
}

}  // namespace

// Descends from the root to the leaf where the entry belongs, recording each page's entries and
// the chosen position, root first. In the leaf that position is the first entry not less than the
// one sought, or the entry count when all are less. A bare key without row pointer works too: it
// sorts before the entries that extend it, so the first of them is found. False means the tree
// could not be descended, not that the entry is absent.
bool Database::FindLeaf(const RealIndex& index, const Bytes& entry, std::vector<IndexStep>& path) {
  path.clear();
  std::set<uint32_t> seen;
  uint32_t n = index.rootPage;
  while (true) {
    const unsigned char* p = Page(n);
    // The set of visited pages ends the walk when damaged child pointers form a loop.
    if (!p || !seen.insert(n).second) return false;
    std::vector<Bytes> here;
    if (!PageEntries(p, here)) return false;
    if (p[0] == fmt::kPageIndexLeaf) {
      const std::size_t at = std::lower_bound(here.begin(), here.end(), entry) - here.begin();
      path.push_back({n, std::move(here), at});
      return true;
    }
    // A tail page is a child that the entries need not list. This descent does not follow it, so
    // such an index goes through IndexEntries and a rewrite instead.
    if (p[0] != fmt::kPageIndexNode || U32(p + fmt::kIndexTail) != 0 || here.empty()) return false;
    // An entry beyond all keys belongs under the last child, whose key PutPath then raises.
    std::size_t chosen = here.size() - 1;
    for (std::size_t i = 0; i < here.size(); ++i) {
      if (here[i].size() < kPointerSize + kChildSize) return false;
      // The child page takes no part in the order. For a long-integer key, a node entry has 5 + 4
      // + 4 bytes and the first 9 are compared.
      if (here[i].compare(0, here[i].size() - kChildSize, entry) >= 0) {
        chosen = i;
        break;
      }
    }
    const uint32_t child =
        BE32(reinterpret_cast<const unsigned char*>(here[chosen].data()) + here[chosen].size() - kChildSize);
    path.push_back({n, std::move(here), chosen});
    n = child;
  }
}

// Writes a changed leaf back together with the nodes above it. Sizes are checked for the leaf and
// for each node whose key changes before the first write, so a false return leaves the pages as
// they were and the caller can rebuild the index. The leaf must still hold an entry.
bool Database::PutPath(std::vector<IndexStep>& path, bool lastChanged) {
  const Bytes& last = path.back().entries.back();
  if (EntriesSize(path.back().entries) > fmt::kIndexSpace ||
      EntriesSize(path.back().entries) >= kMaxEntryBits)
    return false;
  // A new last entry of a page becomes the key of its parents' entries.
  for (auto it = path.rbegin() + 1; it != path.rend() && lastChanged; ++it) {
    Bytes& e = it->entries[it->chosen];
    // The child stays on its page, so its number is kept and only the key in front of it is
    // replaced.
    e = last + e.substr(e.size() - kChildSize);
    if (EntriesSize(it->entries) > fmt::kIndexSpace || EntriesSize(it->entries) >= kMaxEntryBits)
      return false;
    // The level above names this node by its last entry, so the climb goes on only when that is
    // the entry just changed.
    lastChanged = it->chosen + 1 == it->entries.size();
  }
  for (const IndexStep& step : path) PutEntries(MutablePage(step.page), step.entries);
  return true;
}

// False with `duplicate` unset means the entry could not be placed this way, and ChangeIndexes
// then tries a full rewrite; with `duplicate` set the refusal is final. `keySize` is the entry's
// length without its row pointer.
bool Database::InsertIntoLeaf(const RealIndex& index, const Bytes& entry, std::size_t keySize,
                              bool& duplicate) {
  duplicate = false;
  std::vector<IndexStep> path;
  if (!FindLeaf(index, entry, path)) return false;
  const unsigned char* p = Page(path.back().page);
  std::vector<Bytes>& here = path.back().entries;
  const std::size_t at = path.back().chosen;
  const bool atEnd = at == here.size();
  if (index.flags & kIndexUnique) {
    // Equal keys sort next to each other, possibly on the neighbouring leaves.
    auto same = [&](const Bytes& e) {
      return e.size() == entry.size() && e.compare(0, keySize, entry, 0, keySize) == 0;
    };
    // The entry next to the insertion point lies on another leaf, which is not read here, so
    // uniqueness has to be decided from the whole index.
    if ((at == 0 && U32(p + fmt::kIndexPrev) != 0) || (atEnd && U32(p + fmt::kIndexNext) != 0)) return false;
    // Row pointers order equal keys, so a clash can be on either side: inserting row 5 may find
    // row 3 of the same page just before it or row 9 just after.
    if ((at > 0 && same(here[at - 1])) || (!atEnd && same(here[at]))) {
      duplicate = true;
      return false;
    }
  }
  here.insert(here.begin() + static_cast<std::ptrdiff_t>(at), entry);
  return PutPath(path, atEnd);
}

// The entry must match in full, row pointer included, so another row with the same key is not
// removed in its place.
bool Database::RemoveFromLeaf(const RealIndex& index, const Bytes& entry) {
  std::vector<IndexStep> path;
  if (!FindLeaf(index, entry, path)) return false;
  std::vector<Bytes>& here = path.back().entries;
  const std::size_t at = path.back().chosen;
  // An emptied leaf leaves the index: that is a rewrite.
  if (at >= here.size() || here[at] != entry || here.size() == 1) return false;
  here.erase(here.begin() + static_cast<std::ptrdiff_t>(at));
  // After the erase, `at` equals the size only if the last entry went, and then the parents need
  // the new last key.
  return PutPath(path, at == here.size());
}

// Looks a value up through an index on that one column, giving the first matching row in entry
// order. Nothing is also the answer when no index fits, the value cannot be encoded or the tree
// cannot be descended, so it does not prove that the value is absent.
std::optional<RowId> Database::IndexedRow(const TableDef& table, int column, const Value& value) {
  for (const RealIndex& index : table.realIndexes) {
    if (index.columns.size() != 1 || index.columns[0].number != table.columns[column].number) continue;
    const auto key = EncodeKeyPart(table.columns[column], value, index.columns[0].ascending);
    std::vector<IndexStep> path;
    if (!key || !FindLeaf(index, *key, path)) continue;
    const IndexStep& leaf = path.back();
    if (leaf.chosen >= leaf.entries.size()) continue;
    const Bytes& e = leaf.entries[leaf.chosen];
    // The search returns the next larger entry when the key is missing. The length test makes sure
    // that only a row pointer follows the key.
    if (e.size() != key->size() + kPointerSize || e.compare(0, key->size(), *key) != 0) continue;
    const auto* tail = reinterpret_cast<const unsigned char*>(e.data()) + key->size();
    return RowId{BE24(tail), tail[3]};
  }
  return std::nullopt;
}

// Serves to find the highest number in a long-integer column without reading rows. The column must
// be of that type, since other non-null keys open with 0x7F as well. Only the first ascending
// index led by the column is tried.
std::optional<int64_t> Database::LargestIndexedValue(const TableDef& table, uint16_t columnNumber) {
  for (const RealIndex& index : table.realIndexes) {
    if (index.columns.empty() || index.columns[0].number != columnNumber || !index.columns[0].ascending) continue;
    // The largest key is the last entry of the rightmost leaf.
    std::set<uint32_t> seen;
    for (uint32_t n = index.rootPage;;) {
      const unsigned char* p = Page(n);
      std::vector<Bytes> here;
      // An index without entries has no largest value and ends here too.
      if (!p || !seen.insert(n).second || !PageEntries(p, here) || here.empty()) return std::nullopt;
      const auto* last = reinterpret_cast<const unsigned char*>(here.back().data());
      const std::size_t size = here.back().size();
      if (p[0] == fmt::kPageIndexLeaf) {
        // A long-integer key: 0x7F, then the value big-endian with its sign bit flipped.
        if (size < 5 + kPointerSize || last[0] != 0x7F) return std::nullopt;
        // Key bytes 80 00 00 05 give 5, and 7F FF FF FF give -1. Nulls sort first, so a last key
        // that is null means there are no numbers at all.
        return static_cast<int32_t>(BE32(last + 1) ^ 0x80000000u);
      }
      if (p[0] != fmt::kPageIndexNode || size < kPointerSize + kChildSize) return std::nullopt;
      const uint32_t tail = U32(p + fmt::kIndexTail);
      // The tail page, when set, lies to the right of the children in the entries.
      n = tail != 0 ? tail : BE32(last + size - kChildSize);
    }
  }
  return std::nullopt;
}

// Collects the leaf entries in key order and the pages of the tree, root first. It follows tail
// pages, which FindLeaf refuses, and does not rely on the leaf links.
bool Database::IndexEntries(const RealIndex& index, std::vector<Bytes>& entries, std::vector<uint32_t>& pages) {
  std::set<uint32_t> seen;
  // Depth-first from the root; node entries end with their child's page.
  std::vector<uint32_t> stack{index.rootPage};
  while (!stack.empty()) {
    const uint32_t n = stack.back();
    stack.pop_back();
    const unsigned char* p = Page(n);
    if (!p || (p[0] != fmt::kPageIndexLeaf && p[0] != fmt::kPageIndexNode) || !seen.insert(n).second) {
      return Fail("damaged index");
    }
    pages.push_back(n);
    std::vector<Bytes> here;
    if (!PageEntries(p, here)) return Fail("damaged index page");
    if (p[0] == fmt::kPageIndexLeaf) {
      for (Bytes& e : here) entries.push_back(std::move(e));
      continue;
    }
    std::vector<uint32_t> children;
    for (const Bytes& e : here) {
      if (e.size() < kPointerSize + kChildSize) return Fail("damaged index page");
      children.push_back(BE32(reinterpret_cast<const unsigned char*>(e.data()) + e.size() - kChildSize));
    }
    const uint32_t tail = U32(p + fmt::kIndexTail);
    // The tail may also be listed as an ordinary child; pushing it twice would make the visited
    // check report damage.
    if (tail != 0 && std::find(children.begin(), children.end(), tail) == children.end()) children.push_back(tail);
    // The stack pops its newest item first, so pushing in reverse visits the leftmost child first
    // and keeps the entries sorted.
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }
  return true;
}

// Gives the row ids in index order, taken from the last four bytes of each entry. `pagesOut` is
// filled only on success.
std::optional<std::vector<RowId>> Database::IndexOrder(const TableDef& table, std::size_t realIndex,
                                                       std::vector<uint32_t>* pagesOut) {
  if (realIndex >= table.realIndexes.size()) {
    Fail("no such index");
    return std::nullopt;
  }
  std::vector<Bytes> entries;
  std::vector<uint32_t> pages;
  if (!IndexEntries(table.realIndexes[realIndex], entries, pages)) return std::nullopt;
  std::vector<RowId> rows;
  for (const Bytes& e : entries) {
    if (e.size() < kPointerSize) {
      Fail("damaged index entry");
      return std::nullopt;
    }
    const auto* tail = reinterpret_cast<const unsigned char*>(e.data()) + e.size() - kPointerSize;
    rows.push_back({BE24(tail), tail[3]});
  }
  if (pagesOut) *pagesOut = std::move(pages);
  return rows;
}

// Builds the tree from the bottom up: each level is packed into pages, and the last entry of each
// page goes into the level above, until one page is enough. The entries must come sorted, as
// packing keeps their order.
bool Database::WriteIndex(const TableDef& table, const RealIndex& index, const std::vector<Bytes>& entries,
                          std::vector<uint32_t> pages) {
  // Pages to reuse, the root first; more are allocated when needed, the rest freed.
  pages.erase(std::remove(pages.begin(), pages.end(), index.rootPage), pages.end());
  std::size_t reuse = 0;
  // Gives 0 on failure, a number no index page can have since page 0 is the database header. Only
  // a newly allocated page is added to the usage map; a reused one came from this index.
  auto takePage = [&](uint8_t type) -> uint32_t {
    uint32_t n = 0;
    if (reuse < pages.size()) {
      n = pages[reuse++];
    } else {
      n = AllocatePage(type, table.page);
      if (!MapSet(index.usageMap, n, true)) return 0;
    }
    return n;
  };
  // The groups point into the level's own strings, so they must be used up before `level` is
  // replaced. No entries still make one empty group, which becomes an empty leaf on the root.
  auto pack = [](const std::vector<Bytes>& items) {
    std::vector<std::vector<const Bytes*>> groups(1);
    unsigned used = 0;
    for (const Bytes& e : items) {
      if (used + e.size() > fmt::kIndexSpace || used + e.size() > kMaxEntryBits) {
        groups.emplace_back();
        used = 0;
      }
      groups.back().push_back(&e);
      used += static_cast<unsigned>(e.size());
    }
    return groups;
  };
  // Zeroing the page also leaves the prefix and the tail at 0, so FindLeaf can descend the nodes
  // written here.
  auto fill = [&](uint32_t n, uint8_t type, const std::vector<const Bytes*>& group, uint32_t prev, uint32_t next) {
    unsigned char* p = MutablePage(n);
    std::memset(p, 0, kPageSize);
    p[0] = type;
    p[1] = 1;
    Put32(p + fmt::kIndexOwner, table.page);
    Put32(p + fmt::kIndexPrev, prev);
    Put32(p + fmt::kIndexNext, next);
    unsigned used = 0;
    for (const Bytes* e : group) {
      std::memcpy(p + fmt::kIndexEntries + used, e->data(), e->size());
      used += static_cast<unsigned>(e->size());
      p[fmt::kIndexBitmap + used / 8] |= static_cast<unsigned char>(1u << (used % 8));
    }
    Put16(p + fmt::kIndexFree, fmt::kIndexSpace - used);
  };

  std::vector<Bytes> level = entries;
  uint8_t type = fmt::kPageIndexLeaf;
  while (true) {
    auto groups = pack(level);
    if (groups.size() == 1) {
      fill(index.rootPage, type, groups[0], 0, 0);
      break;
    }
    std::vector<uint32_t> numbers;
    // The whole level gets its page numbers first, because each page stores the number of the one
    // after it.
    for (std::size_t g = 0; g < groups.size(); ++g) {
      const uint32_t n = takePage(type);
      if (n == 0) return false;
      numbers.push_back(n);
    }
    std::vector<Bytes> parents;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      fill(numbers[g], type, groups[g], g ? numbers[g - 1] : 0, g + 1 < groups.size() ? numbers[g + 1] : 0);
      // A node entry is its child's last entry followed by the child's page.
      Bytes last = *groups[g].back();
      // A node entry already ends in a child page, which must go before the new one is added;
      // otherwise entries would grow by 4 bytes per level.
      if (type == fmt::kPageIndexNode) last.resize(last.size() - kChildSize);
      Bytes child(kChildSize, '\0');
      PutBE32(reinterpret_cast<unsigned char*>(child.data()), numbers[g]);
      parents.push_back(last + child);
    }
    level = std::move(parents);
    type = fmt::kPageIndexNode;
  }
  // Pages left over after the tree has shrunk go back to the database and out of the index's usage
  // map.
  for (std::size_t i = reuse; i < pages.size(); ++i) {
    FreePage(pages[i]);
    if (!MapSet(index.usageMap, pages[i], false)) return false;
  }
  return true;
}

// Joins the encoded columns in index order, so a later column decides only between equal earlier
// ones. The row must hold a value for each table column, by position; index columns name theirs by
// number.
std::optional<Bytes> Database::IndexKey(const TableDef& table, const RealIndex& index, const Row& row) {
  Bytes key;
  for (const IndexColumn& ic : index.columns) {
    int at = -1;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
      if (table.columns[i].number == ic.number) at = static_cast<int>(i);
    }
    if (at < 0) {
      Fail("damaged index definition");
      return std::nullopt;
    }
    auto part = EncodeKeyPart(table.columns[at], row[at], ic.ascending);
    if (!part) {
      Fail("cannot index this value of column " + std::string(table.columns[at].name.begin(), table.columns[at].name.end()));
      return std::nullopt;
    }
    key += *part;
  }
  return key;
}

// The page is put before the row, so entries with equal keys sort by page and then by row.
Bytes Database::IndexEntry(const Bytes& key, RowId id) {
  Bytes entry = key + Bytes(kPointerSize, '\0');
  auto* tail = reinterpret_cast<unsigned char*>(entry.data()) + key.size();
  PutBE24(tail, id.page);
  tail[3] = id.row;
  return entry;
}

// Tries a change to one leaf first, then falls back on reading and rewriting the whole index.
// Removing the only entry takes the second way and leaves an empty root leaf.
bool Database::ChangeIndexes(TableDef& table, const Row& row, RowId id, bool add) {
  for (const RealIndex& index : table.realIndexes) {
    auto key = IndexKey(table, index, row);
    if (!key) return false;
    const Bytes entry = IndexEntry(*key, id);
    if (add) {
      bool duplicate = false;
      if (InsertIntoLeaf(index, entry, key->size(), duplicate)) continue;
      if (duplicate) return Fail("duplicate value in a unique index");
    } else if (RemoveFromLeaf(index, entry)) {
      continue;
    }
    std::vector<Bytes> entries;
    std::vector<uint32_t> pages;
    if (!IndexEntries(index, entries, pages)) return false;
    if (add) {
      // Both neighbours are at hand in the full list, so the unique check that stopped at a leaf's
      // edge can be settled here.
      auto at = std::lower_bound(entries.begin(), entries.end(), entry);
      if (index.flags & kIndexUnique) {
        auto same = [&](const Bytes& e) { return e.size() == entry.size() && e.compare(0, key->size(), *key) == 0; };
        if ((at != entries.end() && same(*at)) || (at != entries.begin() && same(*(at - 1)))) {
          return Fail("duplicate value in a unique index");
        }
      }
      entries.insert(at, entry);
    } else {
      // A linear search finds the entry even where a damaged index is out of order.
      auto at = std::find(entries.begin(), entries.end(), entry);
      if (at == entries.end()) continue;  // nothing to take out of a damaged index
      entries.erase(at);
    }
    if (!WriteIndex(table, index, entries, pages)) return false;
  }
  return true;
}

}  // namespace vexo::jet
