// Damaged copies, made from a fixed seed, of the favourites file and of the
// Access-written test databases: truncations, and bit flips in pages of every
// kind. Each copy is read whole and written once. Whatever the damage: no
// crash, no hang; a refused write leaves the file byte for byte as it was, and
// a write that is done adds its one row and changes nothing else a reader sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <map>
#include <random>

#include "jet/favorites_template.h"
#include "test_util.h"

namespace vexo::jet {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kSeed = 20261215;
constexpr int kFlipsPerPageKind = 14;
// Fewer for a large file: each copy is read whole twice, and under the sanitizers
// that is what the run time is made of.
constexpr int kFlipsPerPageKindLarge = 4;
constexpr std::size_t kLargeFilePages = 200;

struct TableRead {
  bool ok = false;
  std::vector<std::pair<RowId, Row>> rows;
  std::vector<std::vector<RowId>> indexes;
};
using FileRead = std::map<std::u16string, TableRead>;  // empty when the file does not open

// Every table of the catalog: its rows and the order of each of its indexes.
FileRead ReadWhole(const fs::path& file) {
  FileRead read;
  auto db = Database::Open(file, false, nullptr);
  if (!db) return read;
  auto tables = db->Tables(true);
  if (!tables) return read;
  for (const CatalogEntry& entry : *tables) {
    TableRead& t = read[entry.name];
    auto def = db->ReadTableDef(static_cast<uint32_t>(entry.id) & 0xFFFFFF, entry.name);
    if (!def) continue;
    t.ok = db->Scan(*def, [&](RowId id, const Row& row) {
      t.rows.emplace_back(id, row);
      return true;
    });
    for (std::size_t i = 0; t.ok && i < def->realIndexes.size(); ++i) {
      auto order = db->IndexOrder(*def, i);
      t.ok = order.has_value();
      if (order) t.indexes.push_back(std::move(*order));
    }
  }
  return read;
}

struct Figures {
  int copies = 0, notOpened = 0, readErrors = 0, refused = 0, written = 0, writtenBesideAnError = 0;
};

// Writes one row into `sc`, or else the first user table; true when it was committed.
bool WriteOnce(const fs::path& file, std::u16string& table) {
  auto db = Database::Open(file, true, nullptr);
  if (!db) return false;
  auto tables = db->Tables(false);
  if (!tables || tables->empty()) return false;
  table = tables->front().name;
  for (const CatalogEntry& e : *tables) {
    if (e.name == u"sc") table = e.name;
  }
  auto def = db->FindTable(table);
  if (!def) return false;
  Row row(def->columns.size());
  const int name = def->ColumnIndex(u"Name");
  if (name >= 0 && def->columns[name].type == ColumnType::kText) row[name] = Value::Text(u"written once");
  return db->Insert(*def, std::move(row)) && db->Commit();
}

void CheckCopy(const fs::path& file, const Bytes& bytes, Figures& figures) {
  testing::WriteAll(file, bytes);
  const FileRead before = ReadWhole(file);
  ++figures.copies;
  if (before.empty()) ++figures.notOpened;
  if (std::any_of(before.begin(), before.end(), [](const auto& t) { return !t.second.ok; }))
    ++figures.readErrors;
  ASSERT_TRUE(testing::ReadAll(file) == bytes) << "a read changed the file";

  std::u16string table;
  if (!WriteOnce(file, table)) {
    ++figures.refused;
    EXPECT_TRUE(testing::ReadAll(file) == bytes) << "a refused write changed the file";
    EXPECT_FALSE(fs::exists(fs::path(file) += ".undo"));
    return;
  }
  ++figures.written;
  const FileRead after = ReadWhole(file);
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [name, was] : before) {
    const TableRead& now = after.at(name);
    if (name != table) {
      EXPECT_EQ(now.ok, was.ok);
      EXPECT_TRUE(now.rows == was.rows && now.indexes == was.indexes) << "another table changed";
      continue;
    }
    if (!was.ok) {
      ++figures.writtenBesideAnError;
      continue;
    }
    // The old rows where they were, one new row, and its entry in every index.
    ASSERT_TRUE(now.ok);
    ASSERT_EQ(now.rows.size(), was.rows.size() + 1);
    std::vector<std::pair<RowId, Row>> old = now.rows;
    auto added = std::find_if(old.begin(), old.end(), [&](const auto& r) {
      return std::none_of(was.rows.begin(), was.rows.end(),
                          [&](const auto& w) { return w.first == r.first; });
    });
    ASSERT_NE(added, old.end());
    const RowId id = added->first;
    old.erase(added);
    EXPECT_TRUE(old == was.rows) << "old rows changed";
    ASSERT_EQ(now.indexes.size(), was.indexes.size());
    for (std::size_t i = 0; i < was.indexes.size(); ++i) {
      std::vector<RowId> entries = now.indexes[i];
      auto at = std::find(entries.begin(), entries.end(), id);
      ASSERT_NE(at, entries.end()) << "index " << i << " lacks the new row";
      entries.erase(at);
      EXPECT_TRUE(entries == was.indexes[i]) << "index " << i << " changed beyond the new row";
    }
  }
}

// Truncations, and bit flips in pages of each kind (the first byte of a page
// names its kind), the page head more often, where counts and pointers are.
std::vector<std::pair<std::string, Bytes>> DamagedCopies(const Bytes& good, int flips, std::mt19937& random) {
  std::vector<std::pair<std::string, Bytes>> copies;
  const std::size_t pages = good.size() / kPageSize;
  auto below = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  for (int i = 0; i < 2; ++i) {
    const std::size_t whole = below(pages) * kPageSize;
    copies.emplace_back("cut at " + std::to_string(whole), good.substr(0, whole));
    const std::size_t inside = below(good.size());
    copies.emplace_back("cut at " + std::to_string(inside), good.substr(0, inside));
  }
  std::map<int, std::vector<std::size_t>> byKind;
  for (std::size_t p = 0; p < pages; ++p)
    byKind[static_cast<unsigned char>(good[p * kPageSize])].push_back(p);
  std::cout << "  page kinds:";
  for (const auto& [kind, numbers] : byKind) std::cout << " " << kind << " (" << numbers.size() << ")";
  std::cout << "\n";
  for (const auto& [kind, numbers] : byKind) {
    for (int i = 0; i < flips; ++i) {
      const std::size_t page = numbers[below(numbers.size())];
      const std::size_t at = page * kPageSize + (i % 2 ? below(64) : below(kPageSize));
      const int bit = static_cast<int>(below(8));
      Bytes b = good;
      b[at] = static_cast<char>(b[at] ^ (1 << bit));
      copies.emplace_back("kind " + std::to_string(kind) + " page " + std::to_string(page) + " byte " +
                              std::to_string(at % kPageSize) + " bit " + std::to_string(bit),
                          std::move(b));
    }
  }
  return copies;
}

// The favourites file with enough rows for index node pages, and the test databases.
std::vector<std::pair<std::string, Bytes>> Sources() {
  std::vector<std::pair<std::string, Bytes>> sources;
  auto db = Database::FromBytes(FavoritesTemplate(), nullptr);
  auto sc = *db->FindTable(u"sc");
  for (int i = 0; i < 450; ++i) {
    const std::u16string name =
        i % 3 ? u"Movie " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) : u"电影";
    db->Insert(sc, Row{Value::Null(), Value::Text(name), Value::Text(u"1 GB"), Value::Text(u"HASH")});
  }
  sources.emplace_back("Favorites.mdb", db->FileBytes());
  // Past 512 pages the usage maps move to map pages of their own: the file is
  // grown with empty pages, and rows are added until a page past them is taken.
  Bytes big = db->FileBytes() + Bytes(500 * kPageSize, '\0');
  // Row 0 of page 1, the global map: type, start page, one bit per page (set: free).
  auto* map = reinterpret_cast<unsigned char*>(big.data()) + kPageSize;
  const unsigned row = U16(map + 14) & 0x1FFF;
  std::memset(map + row + 5, 0, 64);
  auto grown = Database::FromBytes(std::move(big), nullptr);
  auto grownSc = *grown->FindTable(u"sc");
  const std::u16string longName(250, u'影');
  while (grown->PageCount() <= 534) {
    grown->Insert(grownSc,
                  Row{Value::Null(), Value::Text(longName), Value::Text(u"4 GB"), Value::Text(u"HASH")});
  }
  sources.emplace_back("Favorites.mdb grown past 512 pages", grown->FileBytes());
  const fs::path shared = VEXO_JET_TESTDATA;
  std::error_code ec;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(shared, ec)) {
    if (entry.path().extension() == ".mdb") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) sources.emplace_back(f.filename().string(), testing::ReadAll(f));
  return sources;
}

TEST(JetDamageCorpus, EveryDamagedCopyGivesAnErrorOrAConsistentResult) {
  const auto sources = Sources();
  std::cout << "sources: " << sources.size() << " (test databases from " << VEXO_JET_TESTDATA << ")\n";
  std::mt19937 random(kSeed);
  testing::ScratchDir dir;
  const fs::path file = dir.path() / "copy.mdb";
  Figures figures;
  for (const auto& [source, good] : sources) {
    std::cout << source << ", " << good.size() / kPageSize << " pages\n";
    const int flips = good.size() / kPageSize > kLargeFilePages ? kFlipsPerPageKindLarge : kFlipsPerPageKind;
    for (const auto& [what, bytes] : DamagedCopies(good, flips, random)) {
      SCOPED_TRACE(source + ", " + what);
      CheckCopy(file, bytes, figures);
    }
  }
  std::cout << figures.copies << " copies: " << figures.notOpened << " not opened, " << figures.readErrors
            << " read with an error; written once: " << figures.refused << " refused (file unchanged), "
            << figures.written << " written consistently (" << figures.writtenBesideAnError
            << " of them into a table that reads with an error)\n";
  EXPECT_GT(figures.refused, 0);
  EXPECT_GT(figures.written, 0);
}

}  // namespace
}  // namespace vexo::jet
