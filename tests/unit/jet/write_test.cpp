// Inserting and deleting rows: values, AutoNumber, row counts, pages and indexes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "jet/creator.h"
#include "jet/favorites_template.h"
#include "jet/format.h"
#include "jet/text.h"
#include "test_util.h"

namespace vexo::jet {
namespace {

using testing::ScanAll;

struct Fixture {
  std::unique_ptr<Database> db = Database::FromBytes(FavoritesTemplate(), nullptr);
  TableDef sc = *db->FindTable(u"sc");

  std::optional<int64_t> Add(std::u16string name, std::u16string size = u"1.2 GB", std::u16string hash = u"ABCDEF") {
    return db->Insert(sc, Row{Value::Null(), Value::Text(std::move(name)), Value::Text(std::move(size)),
                              Value::Text(std::move(hash))});
  }
  // Reads the table again from the bytes, as a later open would.
  TableDef Reload() { return *db->FindTable(u"sc"); }
  std::vector<int64_t> Ids() {
    std::vector<int64_t> ids;
    for (const auto& r : ScanAll(*db, sc)) ids.push_back(r.row[0].i);
    return ids;
  }
  void ExpectIndexesMatchScan() {
    auto rows = ScanAll(*db, sc);
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.row[0].i < b.row[0].i; });
    for (std::size_t i = 0; i < sc.realIndexes.size(); ++i) {
      auto order = db->IndexOrder(sc, i);
      ASSERT_TRUE(order) << db->Error();
      ASSERT_EQ(order->size(), rows.size());
      for (std::size_t k = 0; k < rows.size(); ++k) EXPECT_EQ((*order)[k], rows[k].id) << "entry " << k;
    }
  }
};

TEST(JetWrite, InsertedValuesReadBackAndSurviveReopening) {
  Fixture f;
  const std::u16string names[] = {u"Big.Buck.Bunny.2008.1080p", u"中文名字 电影", u"", u"mixed 混合 text\t1",
                                  // 一 is 00 4E: a zero byte inside text that compression would shorten
                                  u"The.Movie.2019.一.1080p"};
  for (const auto& n : names) ASSERT_TRUE(f.Add(n)) << f.db->Error();
  ASSERT_TRUE(f.db->Insert(f.sc, Row{Value::Null(), Value::Null(), Value::Null(), Value::Null()}));
  ASSERT_TRUE(f.db->Commit());
  auto again = Database::FromBytes(f.db->FileBytes(), nullptr);
  ASSERT_TRUE(again);
  auto sc = again->FindTable(u"sc");
  ASSERT_TRUE(sc);
  EXPECT_EQ(sc->rowCount, 6u);
  EXPECT_EQ(sc->lastAutoNumber, 6u);
  const auto rows = ScanAll(*again, *sc);
  ASSERT_EQ(rows.size(), 6u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(rows[i].row[0], Value::Int(static_cast<int64_t>(i) + 1));
    EXPECT_EQ(rows[i].row[1], Value::Text(names[i])) << i;
    EXPECT_EQ(rows[i].row[2], Value::Text(u"1.2 GB"));
  }
  EXPECT_TRUE(rows[2].row[1].kind == ValueKind::kText) << "an empty text is not null";
  EXPECT_TRUE(rows[5].row[1].IsNull());
}

TEST(JetWrite, DeleteRemovesTheRowAndNeverLowersTheCounter) {
  Fixture f;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(f.Add(u"row"));
  auto found = f.db->FindRow(f.sc, 0, Value::Int(3));
  ASSERT_TRUE(found);
  ASSERT_TRUE(f.db->Delete(f.sc, found->first)) << f.db->Error();
  EXPECT_FALSE(f.db->Delete(f.sc, found->first)) << "a deleted row cannot be deleted again";
  EXPECT_EQ(f.Ids(), (std::vector<int64_t>{1, 2, 4, 5}));
  found = f.db->FindRow(f.sc, 0, Value::Int(5));
  ASSERT_TRUE(f.db->Delete(f.sc, found->first));
  EXPECT_EQ(f.Add(u"next"), 6) << "the counter goes on after deleting the last row";
  f.sc = f.Reload();
  EXPECT_EQ(f.sc.rowCount, 4u);
  EXPECT_EQ(f.sc.lastAutoNumber, 6u);
  f.ExpectIndexesMatchScan();
}

// A file that an older commit left with the row written and the counter not
// (a crash between the two): the next IDs still follow the largest stored one.
TEST(JetWrite, ACounterBehindTheRowsStillGivesFreshIds) {
  Fixture f;
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(f.Add(u"row"));
  Bytes bytes = f.db->FileBytes();
  Put32(reinterpret_cast<unsigned char*>(bytes.data()) + f.sc.page * kPageSize + fmt::kDefAutoNumber, 2);
  f.db = Database::FromBytes(bytes, nullptr);
  f.sc = f.Reload();
  ASSERT_EQ(f.sc.lastAutoNumber, 2u);
  EXPECT_EQ(f.Add(u"after the crash"), 5) << f.db->Error();
  EXPECT_EQ(f.Add(u"and again"), 6) << f.db->Error();
  f.ExpectIndexesMatchScan();
}

TEST(JetWrite, ManyRowsFillSeveralDataPagesAndSplitTheIndexes) {
  Fixture f;
  constexpr int kRows = 3000;
  for (int i = 1; i <= kRows; ++i) {
    const std::string name = "Some.Movie.Title." + std::to_string(i) + ".1080p.BluRay.x264";
    ASSERT_EQ(f.Add(std::u16string(name.begin(), name.end()), u"1.2 GB", u"0123456789ABCDEF0123456789ABCDEF01234567"),
              i);
  }
  std::set<uint32_t> dataPages;
  for (const auto& r : ScanAll(*f.db, f.sc)) dataPages.insert(r.id.page);
  EXPECT_GT(dataPages.size(), 10u);
  for (std::size_t i = 0; i < f.sc.realIndexes.size(); ++i) {
    std::vector<uint32_t> pages;
    ASSERT_TRUE(f.db->IndexOrder(f.sc, i, &pages));
    EXPECT_GT(pages.size(), 2u) << "leaves were split";
    const auto* root = reinterpret_cast<const unsigned char*>(f.db->FileBytes().data()) +
                       static_cast<std::size_t>(f.sc.realIndexes[i].rootPage) * kPageSize;
    EXPECT_EQ(root[0], fmt::kPageIndexNode);
  }
  f.ExpectIndexesMatchScan();
  // Deleting every third row keeps data and indexes in step.
  for (int id = 3; id <= kRows; id += 3) {
    auto found = f.db->FindRow(f.sc, 0, Value::Int(id));
    ASSERT_TRUE(found);
    ASSERT_TRUE(f.db->Delete(f.sc, found->first));
  }
  EXPECT_EQ(f.Ids().size(), static_cast<std::size_t>(kRows - kRows / 3));
  f.ExpectIndexesMatchScan();
}

// The pages that hold the table's rows are listed in its page map and none is
// marked free in the global map.
void ExpectMapsListRowPages(Fixture& f) {
  std::vector<uint32_t> rowPages;
  for (const auto& r : ScanAll(*f.db, f.sc)) rowPages.push_back(r.id.page);
  const auto free = f.db->FreePages();
  ASSERT_TRUE(free) << f.db->Error();
  for (uint32_t page : rowPages) {
    EXPECT_EQ(std::count(free->begin(), free->end(), page), 0) << "page in use marked free: " << page;
  }
}

// Rows added after deletes take the room the deleted rows left, on the pages
// that held them, before the file grows.
TEST(JetWrite, NewRowsTakeTheRoomOfDeletedOnes) {
  Fixture f;
  auto name = [](int i) {
    const std::string text = "Some.Movie.Title." + std::to_string(i) + ".1080p.BluRay.x264";
    return std::u16string(text.begin(), text.end());
  };
  for (int i = 1; i <= 400; ++i) ASSERT_TRUE(f.Add(name(i)));
  for (int id = 2; id <= 400; id += 2) {
    auto found = f.db->FindRow(f.sc, 0, Value::Int(id));
    ASSERT_TRUE(found);
    ASSERT_TRUE(f.db->Delete(f.sc, found->first));
  }
  auto rowPages = [&] {
    std::set<uint32_t> pages;
    for (const auto& r : ScanAll(*f.db, f.sc)) pages.insert(r.id.page);
    return pages;
  };
  const std::set<uint32_t> pagesBefore = rowPages();
  const std::size_t size = f.db->FileBytes().size();
  for (int i = 401; i <= 600; ++i) ASSERT_EQ(f.Add(name(i)), i) << f.db->Error();
  EXPECT_EQ(rowPages(), pagesBefore) << "the rows took new pages";
  EXPECT_EQ(f.db->FileBytes().size(), size) << "the file grew";
  f.ExpectIndexesMatchScan();
  ExpectMapsListRowPages(f);
  std::set<std::u16string> names;
  for (const auto& r : ScanAll(*f.db, f.sc)) names.insert(r.row[1].text);
  EXPECT_EQ(names.size(), 400u);
  for (int i = 1; i <= 600; ++i) EXPECT_EQ(names.count(name(i)), i <= 400 && i % 2 == 0 ? 0u : 1u) << i;
  // Read again from the bytes, as the next open reads them.
  auto again = Database::FromBytes(f.db->FileBytes(), nullptr);
  ASSERT_TRUE(again);
  EXPECT_EQ(ScanAll(*again, *again->FindTable(u"sc")).size(), 400u);
}

// Adds and deletes of favourites of every length in a random order: the file
// stays within twice the size of one that holds the same rows written afresh.
void AddAndDelete(int addCount, int deleteCount) {
  Fixture f;
  std::mt19937 random(20261218);
  auto text = [&](std::size_t most) {
    std::u16string t(random() % most + 1, u'a');
    for (char16_t& c : t)
      c = random() % 4 == 0 ? static_cast<char16_t>(u'一' + random() % 500) : u'a' + random() % 26;
    return t;
  };
  // Where the rows are, looked up every 50 changes (a delete leaves the other
  // rows where they are); rows added since wait for the next look.
  std::vector<RowId> known;
  auto look = [&] {
    known.clear();
    for (const auto& r : ScanAll(*f.db, f.sc)) known.push_back(r.id);
  };
  int adds = 0, deletes = 0;
  while (adds < addCount || deletes < deleteCount) {
    if ((adds + deletes) % 50 == 0) look();
    const bool add = deletes >= deleteCount || (adds < addCount && (adds == deletes || random() % 2 == 0));
    if (add) {
      ASSERT_TRUE(f.Add(text(255), text(50), text(50))) << f.db->Error();
      ++adds;
    } else {
      if (known.empty()) look();
      const std::size_t k = random() % known.size();
      ASSERT_TRUE(f.db->Delete(f.sc, known[k])) << f.db->Error();
      known.erase(known.begin() + static_cast<std::ptrdiff_t>(k));
      ++deletes;
    }
    ASSERT_TRUE(f.db->Commit());
  }
  f.ExpectIndexesMatchScan();
  ExpectMapsListRowPages(f);
  Fixture fresh;
  for (const auto& r : ScanAll(*f.db, f.sc)) {
    ASSERT_TRUE(fresh.db->Insert(fresh.sc, Row{Value::Null(), r.row[1], r.row[2], r.row[3]}));
  }
  EXPECT_LE(f.db->FileBytes().size(), 2 * fresh.db->FileBytes().size())
      << adds - deletes << " rows; afresh " << fresh.db->FileBytes().size() << " bytes";
}

TEST(JetWrite, AddsAndDeletesDoNotGrowTheFileWithoutBound) {
  for (const int kept : {0, 1000}) {
    SCOPED_TRACE(std::to_string(kept) + " rows kept");
    AddAndDelete(10000, 10000 - kept);
  }
}

// A page the global map marks free but that is not all zeros may be a page a
// commit cut short wrote before the maps that list it: it is never taken.
TEST(JetWrite, AFreeMarkedPageThatIsNotEmptyIsNeverTaken) {
  for (const uint8_t kind : {fmt::kPageData, fmt::kPageIndexLeaf}) {
    SCOPED_TRACE(static_cast<int>(kind));
    Bytes file = FavoritesTemplate();
    // Past the template's pages, which the global map marks free.
    Bytes stray(kPageSize, '\x5A');
    stray[0] = static_cast<char>(kind);
    stray[1] = 1;
    const auto sc = *Database::FromBytes(file, nullptr)->FindTable(u"sc");
    Put32(reinterpret_cast<unsigned char*>(stray.data()) + 4, sc.page);
    const uint32_t strayPage = static_cast<uint32_t>(file.size() / kPageSize);
    file += stray;
    auto db = Database::FromBytes(file, nullptr);
    ASSERT_TRUE(db);
    auto table = *db->FindTable(u"sc");
    // Enough rows to use up the template's empty pages and grow the file past the stray one.
    for (int i = 0; i < 400; ++i) {
      ASSERT_TRUE(db->Insert(
          table, Row{Value::Null(), Value::Text(std::u16string(200, u'x')), Value::Null(), Value::Null()}))
          << db->Error();
    }
    ASSERT_GT(db->PageCount(), strayPage + 5);
    EXPECT_TRUE(db->FileBytes().compare(static_cast<std::size_t>(strayPage) * kPageSize, kPageSize, stray) ==
                0);
    for (const auto& r : ScanAll(*db, table)) EXPECT_NE(r.id.page, strayPage);
    std::vector<uint32_t> pages;
    ASSERT_TRUE(db->IndexOrder(table, 0, &pages));
    EXPECT_EQ(std::count(pages.begin(), pages.end(), strayPage), 0);
  }
}

TEST(JetWrite, RefusedInsertChangesNothing) {
  Fixture f;
  ASSERT_TRUE(f.Add(u"first"));
  const Bytes before = f.db->FileBytes();
  const TableDef table = f.sc;
  struct Case {
    const char* what;
    std::u16string name, size, hash;
  };
  const Case cases[] = {
      {"name of 256 characters", std::u16string(256, u'a'), u"1", u"h"},
      {"size of 51 characters", u"n", std::u16string(51, u'1'), u"h"},
      {"hash of 51 Chinese characters", u"n", u"1", std::u16string(51, u'中')},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(f.Add(c.name, c.size, c.hash)) << c.what;
    EXPECT_EQ(f.db->FileBytes(), before) << c.what;
    EXPECT_EQ(f.sc.lastAutoNumber, table.lastAutoNumber) << c.what;
  }
  EXPECT_EQ(f.Add(std::u16string(255, u'中')), 2) << "255 characters fit, uncompressed";
  EXPECT_FALSE(f.db->Insert(f.sc, Row{Value::Null()})) << "wrong number of values";
}

// A table made by the creator lays out its fixed columns as the writer and the
// reader take them: every value keeps its own bytes, whatever its width.
TEST(JetWrite, EveryFixedColumnOfACreatedTableKeepsItsOwnBytes) {
  auto db = Database::Builder::Start(0);
  ASSERT_TRUE(db);
  const TableSpec widths{u"widths",
                         false,
                         {{u"Numeric", ColumnType::kNumeric},
                          {u"Guid", ColumnType::kGuid},
                          {u"Date", ColumnType::kDateTime},
                          {u"Long", ColumnType::kLong},
                          {u"Small", ColumnType::kInteger},
                          {u"Byte", ColumnType::kByte}},
                         {}};
  auto table = Database::Builder::CreateTable(*db, widths);
  ASSERT_TRUE(table);
  Value numeric{ValueKind::kBinary, 0, 0, {}, Bytes(17, '\x5A')};
  Value guid{ValueKind::kGuid, 0, 0, {}, Bytes(16, '\x3C')};
  Value date{ValueKind::kDate, 0, 45000.5, {}, {}};
  const Row row{numeric, guid, date, Value::Int(-7), Value::Int(300), Value::Int(200)};
  ASSERT_TRUE(db->Insert(*table, row)) << db->Error();
  const auto rows = ScanAll(*db, *table);
  ASSERT_EQ(rows.size(), 1u);
  for (std::size_t c = 0; c < row.size(); ++c)
    EXPECT_EQ(rows[0].row[c], row[c]) << ToUtf8(widths.columns[c].name);
}

TEST(JetWrite, ReadOnlyDatabaseRefusesChanges) {
  testing::ScratchDir dir;
  const auto file = dir.path() / "ro.mdb";
  ASSERT_TRUE(CreateFavoritesDatabase(file, nullptr));
  auto db = Database::Open(file, false, nullptr);
  ASSERT_TRUE(db);
  auto sc = db->FindTable(u"sc");
  ASSERT_TRUE(sc);
  EXPECT_FALSE(db->Insert(*sc, Row(4)));
}

TEST(JetText, StoredTextRoundTrips) {
  struct Case {
    std::u16string text;
    bool compress;
    std::size_t storedSize;
  };
  const Case cases[] = {
      {u"", true, 0},
      {u"abc", true, 5},  // FF FE + one byte each
      {u"abc", false, 6},
      {u"中文", true, 4},                     // compression would not save space
      {u"a中b", true, 6},                     // compressed it would take 8 bytes
      {std::u16string(u"a\0b", 3), true, 6},  // a zero character cannot be compressed
      {u"\u00e9t\u00e9", true, 5},
      // A zero byte switches modes: a character with one in either half keeps
      // the text plain even where compression would save space.
      {u"abcdefg\u0100", true, 16},
      {u"abcdefg\u4e00", true, 16},
      {u"abcdefg\u2000", true, 16},
      {u"abcdefg\u4e8c", true, 12},  // FF FE, 7 bytes, the switch, 2 bytes
      // Plain text opening with FF FE would read as compressed: it is compressed.
      {u"\ufeffab", false, 8},
      {u"\ufeffabcdefgh", true, 14},
  };
  for (const Case& c : cases) {
    const std::optional<Bytes> stored = EncodeText(c.text, c.compress);
    ASSERT_TRUE(stored) << ToUtf8(c.text);
    EXPECT_EQ(stored->size(), c.storedSize) << ToUtf8(c.text);
    EXPECT_EQ(DecodeText(*stored), c.text) << ToUtf8(c.text);
  }
  // Opening with U+FEFF, and with a character the compression cannot hold: no form reads back.
  EXPECT_FALSE(EncodeText(u"\ufeff\u0100", true));
}

TEST(JetText, Utf8ConversionTable) {
  struct Case {
    std::string utf8;
    std::u16string text;
  };
  const Case cases[] = {{"", u""}, {"abc", u"abc"}, {"\xE4\xB8\xAD", u"中"}, {"\xF0\x9F\x98\x80", u"\U0001F600"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ToUtf8(c.text), c.utf8);
    EXPECT_EQ(FromUtf8(c.utf8), c.text);
  }
  for (const char* bad : {"\xE4\xB8", "\xFF", "\x80", "\xF4\x90\x80\x80"}) EXPECT_FALSE(FromUtf8(bad)) << bad;
}

}  // namespace
}  // namespace vexo::jet
