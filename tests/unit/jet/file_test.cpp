// The database on disk: creating, wide (Chinese) paths, committing, the writer lock.
#include <gtest/gtest.h>

#include "jet/favorites_template.h"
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
