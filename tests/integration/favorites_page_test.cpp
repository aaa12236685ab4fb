// Scenarios of the favourites page: the user's actions on the headless main
// window against a favourites database in a scratch folder.
#include "favorites/favorites_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/main_window.h"
#include "app/pages.h"
#include "program/page_entry.h"
#include "favorites/store.h"
#include "platform/clipboard.h"
#include "play/play_bind.h"
#include "play/play_routing.h"
#include "search/search_actions.h"
#include "ui/headless/headless.h"
#include "ui/window_thread.h"
#include "web/encoding.h"

namespace vexo {
namespace {

namespace hl = ui::headless;
namespace fs = std::filesystem;

const std::string kHashA = "0123456789ABCDEF0123456789ABCDEF01234567";
const std::string kHashB = "89ABCDEF0123456789ABCDEF0123456789ABCDEF";
const std::string kHashC = "FEDCBA9876543210FEDCBA9876543210FEDCBA98";
std::string Magnet(const std::string& hash) {
  return "magnet:?xt=urn:btih:" + hash;
}

struct Result {
  std::string name, size, hash;
};

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class FavoritesPage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(ui::InitWindowThread()); }

  void SetUp() override {
    hl::Reset();
    InitGlobals();
    folder_ = fs::temp_directory_path() /
              ("vexo-favorites-page-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    FavoritesPath = (folder_ / "Favorites.mdb").string();
    BindSearchHandlers(MainForm());
    BindFavoritesHandlers(MainForm());
    BindPlayHandlers(MainForm());
    ASSERT_TRUE(MainForm().Load());
  }

  void TearDown() override {
    for (int round = 0; round < 4; ++round) hl::Advance(2000);
    fs::remove_all(folder_);
  }

  bool WriteTemplate() { return favorites::WriteFavoritesTemplate(FavoritesPath); }

  // Puts the results into 超级列表框1 as the search page shows them (last on top).
  void ShowResults(const std::vector<Result>& results) {
    ui::ListView& list = MainForm().超级列表框1;
    list.Clear();
    int key = 10001;
    for (const Result& r : results) {
      list.InsertRow(0, std::to_string(key++));
      list.SetCell(0, 1, r.name);
      list.SetCell(0, 2, r.size);
      list.SetCell(0, 3, r.hash);
    }
  }

  // Right click on a result row and "加入收藏".
  void AddResultRow(int row) {
    MainForm().A高级选择夹.SetCurrentPage(kPageSearch);
    ASSERT_TRUE(hl::RightClickRow(MainForm().超级列表框1, row));
    ASSERT_TRUE(hl::PickMenuItem("加入收藏"));
  }

  // The page holding 收藏列表框, without its entry loading.
  static void ShowFavoritesPage() {
    MainForm().A高级选择夹.SetCurrentPage(kPageMyMovies);
    MainForm().B我的影片选择夹.SetCurrentPage(kPageFavorites);
  }
  // What entering the favourites page runs at its end.
  static void EnterFavoritesPage() {
    ShowFavoritesPage();
    LoadMoviePageOnEntry(kPageFavorites);
  }

  // Right click on a favourite row and one item of 收藏右键.
  void PickOnFavorite(int row, const char* caption) {
    ShowFavoritesPage();
    ASSERT_TRUE(hl::RightClickRow(MainForm().收藏列表框, row));
    ASSERT_NE(hl::OpenMenu(), nullptr);
    EXPECT_EQ(hl::OpenMenu(), &MainForm().收藏右键);
    ASSERT_TRUE(hl::PickMenuItem(caption));
  }

  // Rows of 收藏列表框 as "key|name|size|hash|md5", top first.
  static std::vector<std::string> FavoriteRows() {
    const ui::ListView& list = MainForm().收藏列表框;
    std::vector<std::string> rows;
    for (int i = 0; i < list.RowCount(); ++i) {
      std::string row;
      for (int c = 0; c < 5; ++c) row += (c ? "|" : "") + list.Cell(i, c);
      rows.push_back(row);
    }
    return rows;
  }

  std::vector<int32_t> StoredIds() {
    std::vector<int32_t> ids;
    if (auto rows = favorites::ReadFavorites(FavoritesPath))
      for (const auto& r : *rows) ids.push_back(r.id);
    return ids;
  }

  fs::path folder_;
};

TEST_F(FavoritesPage, SameResultAddedTwiceIsStoredTwiceAndListedLastOnTop) {
  ASSERT_TRUE(WriteTemplate());
  ShowResults({{"电影 甲", "1.2 GB", kHashA}, {"电影 乙", "700 MB", kHashB}});
  MainWindow& form = MainForm();
  AddResultRow(1);  // the first result, below the second
  EXPECT_EQ(form.提示框提示标签.Text(), "恭喜！加入收藏成功。");
  EXPECT_FALSE(form.提示框.Visible()) << "hidden again after the delay";
  form.提示框提示标签.SetText("");
  AddResultRow(1);
  EXPECT_EQ(form.提示框提示标签.Text(), "恭喜！加入收藏成功。");
  AddResultRow(0);
  EXPECT_EQ(form.收藏列表框.RowCount(), 0) << "adding does not refresh the list";

  EnterFavoritesPage();
  EXPECT_EQ(FavoriteRows(), (std::vector<std::string>{"10003|电影 乙|700 MB|" + kHashB + "|",
                                                      "10002|电影 甲|1.2 GB|" + kHashA + "|",
                                                      "10001|电影 甲|1.2 GB|" + kHashA + "|"}));
  EXPECT_EQ(form.提示框提示标签.Text(), "正在读取收藏数据,请稍后......");
  EXPECT_FALSE(form.提示框.Visible());

  // Entering again lists the same rows once, not twice.
  EnterFavoritesPage();
  EXPECT_EQ(FavoriteRows().size(), 3u);
}

TEST_F(FavoritesPage, DeletingTheMiddleRowRemovesThatIdOnlyAndReloads) {
  ASSERT_TRUE(WriteTemplate());
  ShowResults({{"甲", "1 GB", kHashA}, {"乙", "2 GB", kHashB}, {"丙", "3 GB", kHashC}});
  for (int row = 2; row >= 0; --row) AddResultRow(row);
  EnterFavoritesPage();
  ASSERT_EQ(FavoriteRows().size(), 3u);

  MainForm().提示框提示标签.SetText("");
  PickOnFavorite(1, "删除文件");
  EXPECT_EQ(MainForm().提示框提示标签.Text(), "数据已删除完成......");
  EXPECT_FALSE(MainForm().提示框.Visible());
  EXPECT_EQ(StoredIds(), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(FavoriteRows(),
            (std::vector<std::string>{"10003|丙|3 GB|" + kHashC + "|", "10001|甲|1 GB|" + kHashA + "|"}));

  // A row deleted behind the list's back: nothing else goes, the list is reloaded.
  ASSERT_TRUE(favorites::RemoveFavorite(FavoritesPath, 3));
  PickOnFavorite(0, "删除文件");
  EXPECT_EQ(StoredIds(), (std::vector<int32_t>{1}));
  EXPECT_EQ(FavoriteRows(), (std::vector<std::string>{"10001|甲|1 GB|" + kHashA + "|"}));
}

TEST_F(FavoritesPage, KeyCellsThatAreNoIdDeleteNothing) {
  ASSERT_TRUE(WriteTemplate());
  ShowResults({{"甲", "1 GB", kHashA}});
  AddResultRow(0);
  AddResultRow(0);
  // Key cells a damaged or hand-made row could hold; none may match a row.
  for (const char* key : {"1' or '1'='1", "10001 or 1=1", "-9999", "abc", "99999999999999999999"}) {
    SCOPED_TRACE(key);
    EnterFavoritesPage();
    ui::ListView& list = MainForm().收藏列表框;
    list.SetCell(0, 0, key);
    PickOnFavorite(0, "删除文件");
    EXPECT_EQ(StoredIds(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(FavoriteRows().size(), 2u);
  }
}

TEST_F(FavoritesPage, MenuActionsUseTheSelectedFavoritesLink) {
  ASSERT_TRUE(WriteTemplate());
  ShowResults({{"甲", "1 GB", kHashA}, {"乙", "2 GB", kHashB}});
  AddResultRow(1);
  AddResultRow(0);
  EnterFavoritesPage();

  PickOnFavorite(1, "复制地址");
  EXPECT_EQ(platform::GetClipboardText(), Magnet(kHashA));
  PickOnFavorite(0, "复制地址");
  EXPECT_EQ(platform::GetClipboardText(), Magnet(kHashB));

  PickOnFavorite(1, "破解迅雷");
  EXPECT_EQ(CurrentLink.Get(), UrlEncode(Magnet(kHashA)));
  EXPECT_EQ(MainForm().正在播放浏览器.Address(), PlayApiUrl() + UrlEncode(Magnet(kHashA)));

  PickOnFavorite(0, "加入百度云");
  EXPECT_EQ(CurrentLink.Get(), Magnet(kHashB)) << "plain, the job encodes it";
  EXPECT_EQ(MainForm().提示框提示标签.Text(), "正在加入百度云,请耐心等待......");
  EXPECT_TRUE(MainForm().提示框.Visible());
  // The add-task job ends on its own, whatever the cloud answers.
  EXPECT_TRUE(hl::RunUntil([] { return !MainForm().提示框.Visible(); }, 20000));
}

TEST_F(FavoritesPage, EmptyTableListsNothingAndOffersNoMenu) {
  ASSERT_TRUE(WriteTemplate());
  ui::ListView& list = MainForm().收藏列表框;
  list.InsertRow(0, "10005");  // left from before: the load clears it
  EnterFavoritesPage();
  ShowFavoritesPage();
  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_FALSE(MainForm().提示框.Visible());
  ASSERT_TRUE(hl::RightClickRow(list, -1));
  EXPECT_EQ(hl::OpenMenu(), nullptr);
}

// A database that cannot be used: every operation ends quietly, the page's
// load still clears the list and hides the prompt, and the file is left as it was.
TEST_F(FavoritesPage, MissingOrDamagedDatabaseFileEndsQuietly) {
  std::string templateBytes;
  {
    ASSERT_TRUE(WriteTemplate());
    templateBytes = FileBytes(FavoritesPath);
    fs::remove(FavoritesPath);
  }
  struct Case {
    const char* what;
    bool present;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"missing", false, ""},
      {"empty file", true, ""},
      {"not a database", true, std::string(8192, 'x')},
      {"cut after two pages", true, templateBytes.substr(0, 8192)},
      {"cut inside the first page", true, templateBytes.substr(0, 1000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(FavoritesPath);
    if (c.present) std::ofstream(FavoritesPath, std::ios::binary) << c.bytes;
    MainWindow& form = MainForm();

    ShowResults({{"甲", "1 GB", kHashA}});
    form.提示框提示标签.SetText("");
    AddResultRow(0);
    EXPECT_EQ(form.提示框提示标签.Text(), "") << "no success text for a row not written";

    ui::ListView& list = form.收藏列表框;
    list.Clear();
    list.InsertRow(0, "10001");
    list.SetCell(0, 3, kHashA);
    form.提示框提示标签.SetText("");
    PickOnFavorite(0, "删除文件");
    EXPECT_EQ(form.提示框提示标签.Text(), "") << "nothing said when the database cannot be opened";
    EXPECT_EQ(list.RowCount(), 1) << "and no reload";

    EnterFavoritesPage();
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_FALSE(form.提示框.Visible());

    EXPECT_EQ(fs::exists(FavoritesPath), c.present);
    if (c.present) {
      EXPECT_EQ(FileBytes(FavoritesPath), c.bytes);
    }
  }
}

// A text too long for its column is not stored, and the user is not told it was.
TEST_F(FavoritesPage, ResultTooLongForItsColumnIsNotReportedAsStored) {
  ASSERT_TRUE(WriteTemplate());
  ShowResults({{std::string(300, 'n'), "1 GB", kHashA}, {"甲", std::string(60, '9'), kHashB}});
  for (int row : {0, 1}) {
    SCOPED_TRACE(row);
    MainForm().提示框提示标签.SetText("");
    AddResultRow(row);
    EXPECT_EQ(MainForm().提示框提示标签.Text(), "");
  }
  EXPECT_TRUE(StoredIds().empty());
}

}  // namespace
}  // namespace vexo
