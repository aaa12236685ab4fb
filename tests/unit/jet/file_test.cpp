// The database on disk: creating, wide (Chinese) paths, committing, the writer lock.
#include <gtest/gtest.h>

#include "jet/favorites_template.h"
#include "jet/undo_record.h"
#include "test_util.h"

namespace vexo::jet {
namespace {

using testing::ReadAll;
using testing::ScratchDir;

TEST(JetFile, CreatesInAChineseFolderAndNeverReplacesAFile) {
  ScratchDir dir(u8"Vexo影音");
  const auto file = dir.path() / u8"Favorites.mdb";
  std::string error;
  ASSERT_TRUE(CreateFavoritesDatabase(file, &error)) << error;
  EXPECT_EQ(ReadAll(file), FavoritesTemplate());
  testing::WriteAll(file, "user data");
  EXPECT_FALSE(CreateFavoritesDatabase(file, &error));
  EXPECT_EQ(ReadAll(file), "user data");
}

// The undo file of a commit cut short: the next open puts the old pages back;
// one left by a database that is gone is not put onto a new one.
TEST(JetFile, AnUndoFileIsPutBackOnlyOntoItsOwnDatabase) {
  ScratchDir dir(u8"收藏");
  const auto file = dir.path() / u8"Favorites.mdb";
  ASSERT_TRUE(CreateFavoritesDatabase(file, nullptr));
  const Bytes before = ReadAll(file);
  {
    auto db = Database::Open(file, true, nullptr);
    auto sc = db->FindTable(u"sc");
    ASSERT_TRUE(db->Insert(*sc, Row{Value::Null(), Value::Text(u"a"), Value::Null(), Value::Null()}));
    ASSERT_TRUE(db->Commit());
  }
  const Bytes after = ReadAll(file);
  std::vector<uint32_t> changed;
  for (uint32_t n = 0; n < before.size() / kPageSize; ++n) {
    if (before.compare(n * kPageSize, kPageSize, after, n * kPageSize, kPageSize) != 0) changed.push_back(n);
  }
  const Bytes record = MakeUndoRecord(before, changed);
  struct Case {
    const char* what;
    Bytes undo;
    Bytes expected;
  };
  const Case cases[] = {
      {"whole record", record, before},
      {"record cut short", record.substr(0, record.size() - 1), after},
      {"one byte changed", [&] { Bytes b = record; b[40] ^= 1; return b; }(), after},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::WriteAll(file, after);
    testing::WriteAll(UndoPath(file), c.undo);
    auto reader = Database::Open(file, false, nullptr);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->FileBytes() == c.expected) << "a reader sees the pages put back";
    EXPECT_TRUE(ReadAll(file) == after) << "and changes nothing";
    reader.reset();
    ASSERT_TRUE(Database::Open(file, true, nullptr));
    EXPECT_TRUE(ReadAll(file) == c.expected);
    EXPECT_FALSE(std::filesystem::exists(UndoPath(file)));
  }
  testing::WriteAll(UndoPath(file), record);
  std::filesystem::remove(file);
  ASSERT_TRUE(CreateFavoritesDatabase(file, nullptr));
  EXPECT_FALSE(std::filesystem::exists(UndoPath(file)));
  auto db = Database::Open(file, false, nullptr);
  ASSERT_TRUE(db);
  EXPECT_TRUE(db->FileBytes() == FavoritesTemplate());
}

TEST(JetFile, CommittedRowsAreOnDiskAndOnlyThen) {
  ScratchDir dir(u8"收藏");
  const auto file = dir.path() / u8"数据.mdb";
  ASSERT_TRUE(CreateFavoritesDatabase(file, nullptr));
  {
    auto db = Database::Open(file, true, nullptr);
    ASSERT_TRUE(db);
    auto sc = db->FindTable(u"sc");
    ASSERT_TRUE(sc);
    ASSERT_TRUE(db->Insert(*sc, Row{Value::Null(), Value::Text(u"未提交"), Value::Null(), Value::Null()}));
    // Dropped without Commit: the file keeps what it had.
  }
  EXPECT_EQ(ReadAll(file), FavoritesTemplate());
  for (int i = 0; i < 3; ++i) {
    auto db = Database::Open(file, true, nullptr);
    ASSERT_TRUE(db);
    auto sc = db->FindTable(u"sc");
    ASSERT_TRUE(db->Insert(*sc, Row{Value::Null(), Value::Text(u"电影"), Value::Text(u"1 GB"), Value::Text(u"H")}));
    ASSERT_TRUE(db->Commit()) << db->Error();
  }
  auto db = Database::Open(file, false, nullptr);
  ASSERT_TRUE(db);
  auto sc = db->FindTable(u"sc");
  const auto rows = testing::ScanAll(*db, *sc);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].row[0], Value::Int(3));
  EXPECT_EQ(rows[2].row[1], Value::Text(u"电影"));
}

TEST(JetFile, ASecondWriterIsRefusedWhileTheFirstHoldsTheFile) {
  ScratchDir dir;
  const auto file = dir.path() / "lock.mdb";
  ASSERT_TRUE(CreateFavoritesDatabase(file, nullptr));
  std::string error;
  auto first = Database::Open(file, true, &error);
  ASSERT_TRUE(first) << error;
  EXPECT_FALSE(Database::Open(file, true, &error));
  EXPECT_FALSE(error.empty());
  first.reset();
  EXPECT_TRUE(Database::Open(file, true, &error)) << error;
}

TEST(JetFile, MissingFileIsAnError) {
  ScratchDir dir;
  std::string error;
  EXPECT_FALSE(Database::Open(dir.path() / "none.mdb", false, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace vexo::jet
