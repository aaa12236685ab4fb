// Damaged, truncated and foreign files: an error and no crash, no hang, and
// nothing written to the file.
#include <gtest/gtest.h>

#include <algorithm>

#include "jet/favorites_template.h"
#include "jet/format.h"
#include "jet/undo_record.h"
#include "test_util.h"

namespace vexo::jet {
namespace {

// A template with two rows, so that data and index pages have content to damage.
Bytes FilledTemplate() {
  auto db = Database::FromBytes(FavoritesTemplate(), nullptr);
  auto sc = db->FindTable(u"sc");
  for (const char16_t* name : {u"first", u"第二"}) {
    db->Insert(*sc, Row{Value::Null(), Value::Text(name), Value::Text(u"1 GB"), Value::Text(u"AB")});
  }
  db->Commit();
  return db->FileBytes();
}

// Everything a reader and a writer do with a file; the outcome does not matter, only that it ends.
void Exercise(Database& db) {
  if (auto tables = db.Tables(true)) {
    for (const auto& t : *tables) {
      auto def = db.ReadTableDef(static_cast<uint32_t>(t.id) & 0xFFFFFF, t.name);
      if (!def) continue;
      db.Scan(*def, [](RowId, const Row&) { return true; });
      for (std::size_t i = 0; i < def->realIndexes.size(); ++i) db.IndexOrder(*def, i);
    }
  }
  if (auto sc = db.FindTable(u"sc")) {
    db.Insert(*sc, Row{Value::Null(), Value::Text(u"x"), Value::Null(), Value::Null()});
    if (auto found = db.FindRow(*sc, 0, Value::Int(1))) db.Delete(*sc, found->first);
  }
}

std::vector<std::pair<std::string, Bytes>> DamagedFiles() {
  const Bytes good = FilledTemplate();
  std::vector<std::pair<std::string, Bytes>> files = {
      {"empty", ""},
      {"text", "this is not a database at all"},
      {"one page of zeros", Bytes(4096, '\0')},
      {"header only", good.substr(0, 4096)},
      {"three pages", good.substr(0, 3 * 4096)},
      {"cut inside a page", good.substr(0, good.size() - 100)},
      {"half", good.substr(0, good.size() / 2)},
      {"jet 3 version", [&] { Bytes b = good; b[0x14] = 0; return b; }()},
  };
  // Bytes of every page overwritten at a spread of places: counts, offsets, pointers.
  const unsigned offsets[] = {2, 4, 8, 12, 14, 16, 20, 24, 27, 47, 55, 63, 480, 4090};
  for (uint32_t page = 1; page < good.size() / 4096; ++page) {
    for (unsigned off : offsets) {
      for (unsigned char v : {0x00, 0xFF}) {
        Bytes b = good;
        b[page * 4096 + off] = static_cast<char>(v);
        b[page * 4096 + off + 1] = static_cast<char>(v);
        files.push_back({"page " + std::to_string(page) + " +" + std::to_string(off) + "=" + std::to_string(v), b});
      }
    }
  }
  return files;
}

TEST(JetDamage, DamagedBytesGiveErrorsNotCrashes) {
  int refused = 0;
  for (const auto& [what, bytes] : DamagedFiles()) {
    SCOPED_TRACE(what);
    std::string error;
    Bytes back = "left over";
    auto db = Database::FromBytes(bytes, &error, &back);
    if (!db) {
      EXPECT_FALSE(error.empty());
      EXPECT_EQ(back, bytes) << "a refused file is handed back as it came";
      ++refused;
      continue;
    }
    EXPECT_EQ(back, "left over") << "nothing is handed back from a file taken";
    Exercise(*db);
  }
  // Empty, text, zeros, header only, cut inside a page, Jet 3: refused at open. A file cut at a
  // page boundary looks whole until a missing page is needed.
  EXPECT_GE(refused, 6);
}

// A column whose fixed flag disagrees with its type (a text flagged fixed, the
// ID not): nothing is written or read past the parts of a row, and an insert
// is refused. The sanitizer builds catch an access out of bounds.
TEST(JetDamage, AFixedFlagThatDisagreesWithTheTypeIsRefused) {
  const Bytes good = FilledTemplate();
  auto probe = Database::FromBytes(good, nullptr);
  auto sc = probe->FindTable(u"sc");
  ASSERT_TRUE(sc);
  const std::size_t columns = static_cast<std::size_t>(sc->page) * kPageSize + fmt::kDefBody +
                              fmt::kRealIndexHead * sc->realIndexes.size();
  for (std::size_t i = 0; i < sc->columns.size(); ++i) {
    SCOPED_TRACE("column descriptor " + std::to_string(i));
    Bytes bytes = good;
    bytes[columns + fmt::kColumnSize * i + 15] ^= 0x01;
    auto db = Database::FromBytes(bytes, nullptr);
    ASSERT_TRUE(db);
    Exercise(*db);
    auto table = db->FindTable(u"sc");
    ASSERT_TRUE(table);
    EXPECT_FALSE(db->Insert(
        *table, Row{Value::Null(), Value::Text(u"name"), Value::Text(u"1 GB"), Value::Text(u"AB")}));
    EXPECT_EQ(db->Error(), "damaged column definition");
  }
}

// A table definition of two pages whose bytes hold every column it claims:
// Jet's limit of 255 columns is what refuses 256 (reading such a definition
// would cost a string per claimed column for every row).
TEST(JetDamage, ADefinitionOfMoreThan255ColumnsIsRefused) {
  struct Case {
    unsigned columns;
    bool read;
  };
  for (const Case c : {Case{255, true}, Case{256, false}, Case{0xFFFF, false}}) {
    SCOPED_TRACE(c.columns);
    Bytes bytes = FilledTemplate();
    const uint32_t first = static_cast<uint32_t>(bytes.size() / kPageSize);
    // Descriptors of 25 zero bytes (a column of no type, number 0) and names of no characters.
    Bytes def(fmt::kDefBody + std::size_t{fmt::kColumnSize + 2} * std::min(c.columns, 300u), '\0');
    def[0] = static_cast<char>(fmt::kPageTableDef);
    Put16(reinterpret_cast<unsigned char*>(&def[fmt::kDefColumns]), c.columns);
    // The first page holds a whole page of it, each next one 8 bytes of header and the rest.
    Bytes pages = def.substr(0, kPageSize);
    pages.resize(kPageSize, '\0');
    for (std::size_t at = kPageSize; at < def.size(); at += kPageSize - 8) {
      auto* last = reinterpret_cast<unsigned char*>(&pages[pages.size() - kPageSize]);
      Put32(last + fmt::kDefNext, static_cast<uint32_t>(first + pages.size() / kPageSize));
      Bytes page = std::string(1, static_cast<char>(fmt::kPageTableDef)) + std::string(7, '\0') +
                   def.substr(at, kPageSize - 8);
      page.resize(kPageSize, '\0');
      pages += page;
    }
    ASSERT_GE(pages.size(), 2 * kPageSize);
    bytes += pages;
    auto db = Database::FromBytes(bytes, nullptr);
    ASSERT_TRUE(db);
    const auto table = db->ReadTableDef(first, u"wide");
    EXPECT_EQ(table.has_value(), c.read);
    if (table) {
      EXPECT_EQ(table->columns.size(), c.columns);
    } else {
      EXPECT_EQ(db->Error(), "damaged table definition");
    }
  }
}

TEST(JetDamage, AFailedChangeLeavesTheFileAsItWas) {
  testing::ScratchDir dir;
  const auto file = dir.path() / "damaged.mdb";
  struct Case {
    const char* what;
    uint32_t page;
    unsigned offset;
  };
  // The table's usage-map pointer, and its first index root, pointed far past the end.
  const Case cases[] = {{"usage map pointer", 0, 55}, {"index root", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes = FilledTemplate();
    auto probe = Database::FromBytes(bytes, nullptr);
    auto sc = probe->FindTable(u"sc");
    ASSERT_TRUE(sc);
    std::size_t at = static_cast<std::size_t>(sc->page) * 4096;
    if (c.offset == 55) {
      at += 55;
    } else {
      // The root page field of the first real index.
      const std::size_t defStart = at;
      const Bytes& b = probe->FileBytes();
      at = b.find(std::string("\x83\x07\x00\x00", 4), defStart) + 38;
      ASSERT_LT(at, defStart + 4096);
    }
    bytes[at + 1] = '\x7F';
    bytes[at + 2] = '\x7F';
    testing::WriteAll(file, bytes);
    std::string error;
    auto db = Database::Open(file, true, &error);
    ASSERT_TRUE(db) << error;
    auto table = db->FindTable(u"sc");
    ASSERT_TRUE(table);
    EXPECT_FALSE(db->Insert(*table, Row{Value::Null(), Value::Text(u"x"), Value::Null(), Value::Null()}));
    EXPECT_FALSE(db->Error().empty());
    EXPECT_TRUE(db->Commit());
    db.reset();
    EXPECT_EQ(testing::ReadAll(file), bytes);
  }
}

// A file of 16 GB (sparse: the disk holds only the first pages) is more than
// any Jet 4.0 database can be: it is refused without being read. An undo file
// larger than any commit to its database is no record of it and is set aside.
TEST(JetDamage, AnOversizedFileIsRefusedUnread) {
  testing::ScratchDir dir;
  const auto file = dir.path() / "Favorites.mdb";
  const Bytes good = FilledTemplate();
  constexpr uintmax_t kHuge = uintmax_t{16} << 30;
  testing::WriteAll(file, good);
  std::filesystem::resize_file(file, kHuge);
  for (const bool writable : {false, true}) {
    std::string error;
    EXPECT_FALSE(Database::Open(file, writable, &error));
    EXPECT_EQ(error, "damaged database: larger than a Jet 4.0 file can be");
  }
  EXPECT_EQ(std::filesystem::file_size(file), kHuge);

  testing::WriteAll(file, testing::WithCommitMark(good));
  testing::WriteAll(UndoPath(file), "");
  std::filesystem::resize_file(UndoPath(file), kHuge);
  for (const bool writable : {false, true}) {
    std::string error;
    auto db = Database::Open(file, writable, &error);
    ASSERT_TRUE(db) << error;
    auto sc = db->FindTable(u"sc");
    ASSERT_TRUE(sc);
    EXPECT_EQ(testing::ScanAll(*db, *sc).size(), 2u);
  }
  EXPECT_FALSE(std::filesystem::exists(UndoPath(file)));
  EXPECT_EQ(std::filesystem::file_size(StaleUndoPath(file)), kHuge);
}

// A row is found through an index on its column, but an index entry that
// points at another row (a damaged index) never makes it the one found: the
// row must hold the value, else the table is read for it.
TEST(JetDamage, AnIndexEntryThatPointsAtAnotherRowIsNotTrusted) {
  Bytes bytes = FilledTemplate();
  auto db = Database::FromBytes(bytes, nullptr);
  auto sc = db->FindTable(u"sc");
  ASSERT_TRUE(sc);
  ASSERT_FALSE(sc->realIndexes.empty());
  // Each index of sc is one leaf of two entries: the key of an ID (5 bytes),
  // then the row's place (4 bytes). The two rows' places change hands.
  for (const RealIndex& index : sc->realIndexes) {
    char* entries = bytes.data() + static_cast<std::size_t>(index.rootPage) * kPageSize + fmt::kIndexEntries;
    std::swap_ranges(entries + 5, entries + 9, entries + 14);
  }
  auto damaged = Database::FromBytes(bytes, nullptr);
  ASSERT_TRUE(damaged);
  auto table = damaged->FindTable(u"sc");
  ASSERT_TRUE(table);
  for (const auto& [id, name] : {std::pair<int, std::u16string>{1, u"first"}, {2, u"第二"}}) {
    auto found = damaged->FindRow(*table, 0, Value::Int(id));
    ASSERT_TRUE(found) << id;
    EXPECT_EQ(found->second[1].text, name) << id;
  }
}

}  // namespace
}  // namespace vexo::jet
