// The favourites table through the store, with the client's GBK texts and a
// data folder named in Chinese.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "favorites/store.h"
#include "heap_meter.h"
#include "jet/database.h"
#include "jet/favorites_template.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace vexo::favorites {
namespace {

class FavoritesStore : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() / ("vexo-fav-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(root_);
    folder_ = platform::WideToMultiByte(platform::kCodePageGbk, root_.u16string()) + "\\Vexo影音";
    ASSERT_TRUE(platform::CreateFolder(folder_));
    db_ = folder_ + "\\Favorites.mdb";
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  std::filesystem::path root_;
  std::string folder_;
  std::string db_;  // GBK path text, as FavoritesPath
};

TEST_F(FavoritesStore, TemplateIsWrittenOnceAndNeverReplaced) {
  // A file shorter than one page, left by a write cut short, counts as none.
  ASSERT_TRUE(platform::WriteFileBytes(db_, ""));
  EXPECT_FALSE(ReadFavorites(db_));
  ASSERT_TRUE(WriteFavoritesTemplate(db_));
  auto bytes = platform::ReadFileBytes(db_);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, jet::FavoritesTemplate());
  ASSERT_TRUE(StoreFavorite(db_, "a", "1", "h"));
  EXPECT_FALSE(WriteFavoritesTemplate(db_));
  ASSERT_TRUE(ReadFavorites(db_));
  EXPECT_EQ(ReadFavorites(db_)->size(), 1u) << "the existing database was kept";
}

// A database larger than the memory the program can have still works: an
// operation reads only the pages it needs. One that cannot have even a page
// fails as on a file it cannot open, and nothing is thrown at the caller.
TEST_F(FavoritesStore, ADatabaseLargerThanMemoryIsReadPageByPageAndFailsQuietlyWithoutMemory) {
  ASSERT_TRUE(WriteFavoritesTemplate(db_));
  ASSERT_TRUE(StoreFavorite(db_, "a", "1", "h"));
  // Free pages past the end: a whole database of 64 MB.
  std::filesystem::resize_file(platform::ToFsPath(db_), 64u << 20);
  vexo::test::FailAllocationsAbove(16u << 20);
  struct Unlimited {
    ~Unlimited() { vexo::test::FailAllocationsAbove(0); }
  } unlimited;
  EXPECT_EQ(StoreFavorite(db_, "b", "2", "h"), 2);
  EXPECT_TRUE(RemoveFavorite(db_, 2));
  auto read = ReadFavorites(db_);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->size(), 1u);
  vexo::test::FailAllocationsAbove(1024);
  EXPECT_FALSE(ReadFavorites(db_));
  EXPECT_FALSE(StoreFavorite(db_, "b", "2", "h"));
  EXPECT_FALSE(RemoveFavorite(db_, 1));
  vexo::test::FailAllocationsAbove(0);
  const auto rows = ReadFavorites(db_);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u) << "nothing was changed";
  EXPECT_EQ((*rows)[0].name, "a");
}

TEST_F(FavoritesStore, AddedRowsReadBackInTableOrderWithGbkTexts) {
  ASSERT_TRUE(WriteFavoritesTemplate(db_));
  EXPECT_EQ(StoreFavorite(db_, "流浪地球.2019.1080p", "2.5 GB", "0123456789ABCDEF0123456789ABCDEF01234567"), 1);
  EXPECT_EQ(StoreFavorite(db_, "Sintel", "700 MB", "FEDCBA98"), 2);
  // The same result again is stored again.
  EXPECT_EQ(StoreFavorite(db_, "Sintel", "700 MB", "FEDCBA98"), 3);
  EXPECT_EQ(StoreFavorite(db_, "", "", ""), 4);
  auto rows = ReadFavorites(db_);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 4u);
  EXPECT_EQ((*rows)[0].id, 1);
  EXPECT_EQ((*rows)[0].name, "流浪地球.2019.1080p");
  EXPECT_EQ((*rows)[0].size, "2.5 GB");
  EXPECT_EQ((*rows)[0].hash, "0123456789ABCDEF0123456789ABCDEF01234567");
  EXPECT_EQ((*rows)[2].id, 3);
  EXPECT_EQ((*rows)[2].name, "Sintel");
  EXPECT_EQ((*rows)[3].name, "");
}

TEST_F(FavoritesStore, RemoveFindsTheRowByItsNumber) {
  ASSERT_TRUE(WriteFavoritesTemplate(db_));
  for (const char* name : {"一", "二", "三"}) ASSERT_TRUE(StoreFavorite(db_, name, "1 GB", "H"));
  EXPECT_TRUE(RemoveFavorite(db_, 2));
  EXPECT_FALSE(RemoveFavorite(db_, 2)) << "already gone";
  EXPECT_FALSE(RemoveFavorite(db_, 99));
  auto rows = ReadFavorites(db_);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ((*rows)[0].name, "一");
  EXPECT_EQ((*rows)[1].name, "三");
  EXPECT_EQ(StoreFavorite(db_, "四", "1 GB", "H"), 4) << "IDs are never reused";
}

TEST_F(FavoritesStore, MissingOrForeignDatabaseDoesNothing) {
  EXPECT_FALSE(StoreFavorite(db_, "a", "1", "h"));
  EXPECT_FALSE(ReadFavorites(db_));
  EXPECT_FALSE(RemoveFavorite(db_, 1));
  EXPECT_FALSE(platform::FileExists(db_)) << "no file comes into being";
  ASSERT_TRUE(platform::WriteFileBytes(db_, "not a database"));
  EXPECT_FALSE(StoreFavorite(db_, "a", "1", "h"));
  EXPECT_FALSE(ReadFavorites(db_));
  EXPECT_EQ(*platform::ReadFileBytes(db_), "not a database");
}

TEST_F(FavoritesStore, TooLongTextsAreRefusedAndNothingIsStored) {
  ASSERT_TRUE(WriteFavoritesTemplate(db_));
  std::string chinese255;
  for (int i = 0; i < 255; ++i) chinese255 += "中";
  struct Case {
    std::string name, size, hash;
    bool stored;
  };
  const Case cases[] = {
      {chinese255, "1", "h", true},
      {chinese255 + "a", "1", "h", false},
      {"a", std::string(50, '1'), std::string(50, 'f'), true},
      {"a", std::string(51, '1'), "h", false},
      {"a", "1", std::string(51, 'f'), false},
  };
  std::size_t expected = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(StoreFavorite(db_, c.name, c.size, c.hash).has_value(), c.stored) << c.name.size();
    expected += c.stored ? 1 : 0;
    EXPECT_EQ(ReadFavorites(db_)->size(), expected);
  }
}

// One flipped bit in the global usage map marks the page of the favourites
// free: the next insert that needs a new page must not take it, and the map is
// put right so that every later insert works.
TEST_F(FavoritesStore, AMapThatMarksAPageOfRowsFreeIsMendedAndEveryLaterInsertWorks) {
  ASSERT_TRUE(WriteFavoritesTemplate(db_));
  std::string longName;
  for (int i = 0; i < 250; ++i) longName += "影";
  for (const char* hash : {"H1", "H2", "H3", "H4", "H5", "H6", "H7"}) ASSERT_TRUE(StoreFavorite(db_, longName, "1 GB", hash));
  uint32_t page = 0;
  {
    auto db = jet::Database::Open(platform::ToFsPath(db_), false, nullptr);
    ASSERT_TRUE(db);
    auto sc = db->FindTable(u"sc");
    ASSERT_TRUE(sc);
    db->Scan(*sc, [&](jet::RowId id, const jet::Row&) {
      page = id.page;
      return true;
    });
  }
  std::string bytes = *platform::ReadFileBytes(db_);
  // Row 0 of page 1: map type, 4-byte start page, then one bit per page.
  auto* map = reinterpret_cast<unsigned char*>(bytes.data()) + jet::kPageSize;
  const unsigned row = jet::U16(map + 14) & 0x1FFF;
  const uint32_t bit = page - jet::U32(map + row + 1);
  map[row + 5 + bit / 8] |= static_cast<unsigned char>(1u << (bit % 8));
  ASSERT_TRUE(platform::WriteFileBytes(db_, bytes));

  for (int i = 1; i <= 100; ++i) {
    EXPECT_EQ(StoreFavorite(db_, longName, "2 GB", "NEW" + std::to_string(i)), std::optional<int32_t>(7 + i));
  }
  auto rows = ReadFavorites(db_);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 107u);
  for (std::size_t i = 0; i < rows->size(); ++i) EXPECT_EQ((*rows)[i].id, static_cast<int32_t>(i) + 1);
  EXPECT_EQ((*rows)[0].hash, "H1");
  auto db = jet::Database::Open(platform::ToFsPath(db_), false, nullptr);
  ASSERT_TRUE(db);
  auto sc = db->FindTable(u"sc");
  ASSERT_TRUE(sc);
  std::vector<uint32_t> used;
  db->Scan(*sc, [&](jet::RowId id, const jet::Row&) {
    used.push_back(id.page);
    return true;
  });
  for (std::size_t i = 0; i < sc->realIndexes.size(); ++i) {
    std::vector<uint32_t> pages;
    const auto order = db->IndexOrder(*sc, i, &pages);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->size(), 107u);
    used.insert(used.end(), pages.begin(), pages.end());
  }
  const auto free = db->FreePages();
  ASSERT_TRUE(free);
  for (uint32_t p : used)
    EXPECT_EQ(std::count(free->begin(), free->end(), p), 0) << "page in use marked free: " << p;
}

TEST(FavoriteKey, KeyTextIsIdPlus10000AndOnlyDigitsGoBack) {
  EXPECT_EQ(FavoriteKeyText(1), "10001");
  EXPECT_EQ(FavoriteKeyText(123), "10123");
  struct Case {
    const char* key;
    std::optional<int32_t> id;
  };
  const Case cases[] = {
      {"10001", 1},     {"10000", 0},          {"12345", 2345},      {"9999", -1}, {"", std::nullopt},
      {"abc", std::nullopt}, {"10001'", std::nullopt}, {"1' OR '1'='1", std::nullopt}, {"10001 ", std::nullopt},
      {"-10001", std::nullopt}, {"+10001", std::nullopt}, {"99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FavoriteIdFromKeyText(c.key), c.id) << c.key;
}

}  // namespace
}  // namespace vexo::favorites
