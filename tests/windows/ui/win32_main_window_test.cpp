// The real main window: every control of the layout in its parent, at its
// place and size, with its initial text and state, read back through Win32;
// then a screenshot of each top page, kept under build/screenshots/.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/main_window.h"
#include "app/startup.h"
#include "ui/win32/node.h"
#include "win32_test_support.h"

namespace vexo {
namespace {

using test::HwndOf;

struct Row {
  const char* name;
  std::function<ui::Control&(MainWindow&)> control;
  std::function<ui::Control&(MainWindow&)> parent;
  int page;
  ui::Rect place;
  bool hidden;
};

#define ROW(member, parentMember, page, l, t, w, h, hidden)                                                  \
  Row {                                                                                                      \
#member,                                                                                                 \
        [](MainWindow &                                                                                      \
           f) -> ui::Control& { return f.member; }, [](MainWindow &                                          \
                                                       f) -> ui::Control& { return f.parentMember; }, page,  \
                                                                                                   {l, t, w, \
                                                                                                    h },     \
                                                                                                    hidden   \
  }

// The layout of the main window, as the product describes it.
const std::vector<Row>& Layout() {
  static const std::vector<Row> rows = {
      ROW(关闭窗口BN, window, -1, 665, 0, 32, 23, false),
      ROW(最小化BN, window, -1, 601, 0, 32, 23, false),
      ROW(我的影片BN, window, -1, 16, 15, 160, 40, false),
      ROW(影片搜索BN, window, -1, 177, 15, 120, 40, false),
      ROW(电视直播BN, window, -1, 298, 15, 120, 40, false),
      ROW(关闭电视直播, window, -1, 399, 17, 14, 16, true),
      ROW(正在播放BN, window, -1, 419, 15, 120, 40, true),
      ROW(关闭正在播放, window, -1, 520, 17, 14, 16, true),
      ROW(版本号标签, window, -1, 641, 30, 100, 24, false),
      ROW(判断状态, window, -1, 705, 400, 280, 24, false),
      ROW(提示框, window, -1, 704, 55, 280, 40, true),
      ROW(A高级选择夹, window, -1, 1, 55, 698, 374, false),
      ROW(云在线播放器BN, A高级选择夹, 0, 0, 0, 174, 39, false),
      ROW(登录百度账号BN, A高级选择夹, 0, 0, 40, 174, 39, false),
      ROW(百度云播放记录BN, A高级选择夹, 0, 0, 80, 174, 39, false),
      ROW(正在下载文件BN, A高级选择夹, 0, 0, 120, 174, 39, false),
      ROW(我的收藏BN, A高级选择夹, 0, 0, 160, 174, 39, false),
      ROW(B我的影片选择夹, A高级选择夹, 0, 0, 0, 698, 374, false),
      ROW(影片搜索背景框, A高级选择夹, 1, 0, 0, 698, 374, false),
      ROW(搜索内容框, 影片搜索背景框, -1, 28, 19, 400, 32, false),
      ROW(搜索BN, 影片搜索背景框, -1, 434, 18, 82, 34, false),
      ROW(图片框1, 影片搜索背景框, -1, 0, 101, 535, 237, false),
      ROW(超级列表框1, 图片框1, -1, -1, -3, 537, 241, false),
      ROW(搜索状态提示, 影片搜索背景框, -1, 10, 343, 357, 28, false),
      ROW(页数, 影片搜索背景框, -1, 431, 345, 16, 20, true),
      ROW(加载更多BN, 影片搜索背景框, -1, 452, 342, 80, 28, true),
      ROW(右侧广告背景框, 影片搜索背景框, -1, 536, 0, 162, 374, false),
      ROW(右侧广告浏览器, 右侧广告背景框, -1, -1, -1, 164, 376, false),
      ROW(电视直播背景框, A高级选择夹, 2, 0, 0, 698, 374, false),
      ROW(电视直播浏览, 电视直播背景框, -1, -1, -1, 717, 376, false),
      ROW(正在播放背景框, A高级选择夹, 3, 0, 0, 698, 374, false),
      ROW(载入图片框, 正在播放背景框, -1, 0, 0, 700, 376, false),
      ROW(正在播放浏览器, 正在播放背景框, -1, -1, -1, 700, 376, true),
      ROW(云播放背景框, B我的影片选择夹, 0, 0, 0, 698, 374, false),
      ROW(云播地址框, 云播放背景框, -1, 196, 18, 400, 34, false),
      ROW(云播BN, 云播放背景框, -1, 599, 18, 83, 34, false),
      ROW(背景框, 云播放背景框, -1, 175, 70, 523, 304, false),
      ROW(网页公告区, 背景框, -1, -1, -1, 526, 306, false),
      ROW(登录百度背景框, B我的影片选择夹, 1, 0, 0, 698, 374, false),
      ROW(用户名, 登录百度背景框, -1, 249, 74, 200, 40, false),
      ROW(密码, 登录百度背景框, -1, 249, 121, 200, 40, false),
      ROW(验证码, 登录百度背景框, -1, 249, 168, 95, 40, false),
      ROW(画板2, 登录百度背景框, -1, 350, 167, 100, 42, false),
      ROW(百度按钮背景框, 登录百度背景框, -1, 210, 167, 245, 90, false),
      ROW(记住账号BN, 百度按钮背景框, -1, 0, 10, 67, 16, false),
      ROW(登录百度BN, 百度按钮背景框, -1, 0, 42, 98, 40, false),
      ROW(注册百度BN, 百度按钮背景框, -1, 150, 42, 98, 40, false),
      ROW(提示标签, 登录百度背景框, -1, 186, 337, 500, 35, false),
      ROW(百度云播记录背景框, B我的影片选择夹, 2, 0, 0, 698, 374, false),
      ROW(视频列表背景框, 百度云播记录背景框, -1, 175, 31, 522, 374, false),
      ROW(视频列表框, 视频列表背景框, -1, -1, -2, 523, 345, false),
      ROW(正在下载背景框, B我的影片选择夹, 3, 0, 0, 698, 374, false),
      ROW(离线列表背景框, 正在下载背景框, -1, 175, 31, 522, 374, false),
      ROW(离线列表框, 离线列表背景框, -1, -1, -2, 522, 345, false),
      ROW(我的收藏背景框, B我的影片选择夹, 4, 0, 0, 698, 374, false),
      ROW(收藏背景框, 我的收藏背景框, -1, 175, 31, 522, 374, false),
      ROW(收藏列表框, 收藏背景框, -1, -1, -2, 523, 345, false),
      // The prompt box, back to front.
      ROW(提示框背景B, 提示框, -1, 0, 0, 280, 79, false),
      ROW(提示框背景A, 提示框, -1, 1, 1, 278, 38, false),
      ROW(提示框背景A1, 提示框, -1, 1, 40, 278, 38, false),
      ROW(图片框2, 提示框, -1, 5, 5, 30, 30, false),
      ROW(提示框提示标签, 提示框, -1, 40, 9, 232, 24, false),
      ROW(画板1, 提示框, -1, 5, 43, 100, 32, false),
      ROW(提交验证码, 提示框, -1, 109, 44, 80, 30, false),
      ROW(提交BN, 提示框, -1, 193, 44, 82, 30, false),
  };
  return rows;
}

class Win32MainWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(ui::InitWindowThread());
    // Only the form and its pictures: start-up's files and shortcut are tested elsewhere.
    ASSERT_TRUE(MainForm().Load());
    ApplySkin();
    test::Settle();
  }
  MainWindow& form = MainForm();
};

TEST_F(Win32MainWindow, IsAFixedCaptionedWindowWithoutMenuBar) {
  HWND hwnd = HwndOf(form.window);
  ASSERT_NE(hwnd, nullptr);
  RECT r;
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.top, 50);
  EXPECT_EQ(r.right - r.left, 700);
  EXPECT_EQ(r.bottom - r.top, 455);
  wchar_t caption[64] = {};
  GetWindowTextW(hwnd, caption, 64);
  EXPECT_EQ(std::wstring(caption), L"Vexo云播放影音盒");
  EXPECT_EQ(GetMenu(hwnd), nullptr);
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_FALSE(GetWindowLongW(hwnd, GWL_STYLE) & WS_THICKFRAME);  // not resizable
}

TEST_F(Win32MainWindow, EveryControlLiesInItsParentAtItsPlace) {
  for (const Row& row : Layout()) {
    SCOPED_TRACE(row.name);
    ui::Control& control = row.control(form);
    ui::Control& parent = row.parent(form);
    HWND hwnd = HwndOf(control);
    ASSERT_NE(hwnd, nullptr);
    HWND expectedParent = HwndOf(parent);
    if (row.page >= 0) expectedParent = parent.node()->pages.at(static_cast<size_t>(row.page)).panel;
    EXPECT_EQ(GetParent(hwnd), expectedParent);
    EXPECT_EQ(test::SystemPlace(hwnd), row.place);
    EXPECT_EQ((GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) == 0, row.hidden);
  }
}

TEST_F(Win32MainWindow, StartsWithItsTextsColoursAndStates) {
  struct TextCase {
    ui::Control& control;
    const wchar_t* text;
  };
  const TextCase texts[] = {
      {form.搜索内容框, L"请输入搜索内容"},
      {form.云播地址框, L"支持磁力链/ED2K/迅雷/旋风/快车/http/mms/rtsp链接"},
      {form.页数, L"1"},
      {form.提示标签, L"软件需要百度云的支持，请先使用百度账号登录！如果没有，请先注册一个账号。"},
      {form.提示框提示标签, L"程序正在分析数据，请耐心等待......"},
  };
  for (const TextCase& c : texts) {
    wchar_t shown[128] = {};
    GetWindowTextW(HwndOf(c.control), shown, 128);
    EXPECT_EQ(std::wstring(shown), c.text);
  }
  HDC dc = CreateCompatibleDC(nullptr);
  struct ColourCase {
    ui::Control& box;
    COLORREF colour;
  };
  for (const ColourCase& c :
       {ColourCase{form.搜索内容框, RGB(192, 192, 192)}, ColourCase{form.云播地址框, RGB(192, 192, 192)},
        ColourCase{form.用户名, RGB(0, 0, 0)}}) {
    SendMessageW(GetParent(HwndOf(c.box)), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(HwndOf(c.box)));
    EXPECT_EQ(GetTextColor(dc), c.colour);
  }
  DeleteDC(dc);
  EXPECT_TRUE(GetWindowLongW(HwndOf(form.密码), GWL_STYLE) & ES_PASSWORD);
  // The skin disables the button of the current main page.
  EXPECT_FALSE(IsWindowEnabled(HwndOf(form.我的影片BN)));
  EXPECT_TRUE(IsWindowEnabled(HwndOf(form.影片搜索BN)));
  EXPECT_TRUE(IsWindowEnabled(HwndOf(form.云在线播放器BN)));
  EXPECT_EQ(form.A高级选择夹.CurrentPage(), 0);
  EXPECT_EQ(form.B我的影片选择夹.CurrentPage(), 0);
}

TEST_F(Win32MainWindow, ListViewsGetTwentyEightPixelRowsBeforeTheyHoldAny) {
  for (ui::ListView* list : {&form.超级列表框1, &form.视频列表框, &form.离线列表框, &form.收藏列表框}) {
    SetListRowHeight(*list);
    auto images = reinterpret_cast<HIMAGELIST>(SendMessageW(HwndOf(*list), LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(SendMessageW(HwndOf(*list), LVM_GETITEMCOUNT, 0, 0), 0);
    // A row, measured as the list lays it out.
    list->InsertRow(0, "10001");
    RECT row{LVIR_BOUNDS, 0, 0, 0};
    ASSERT_TRUE(SendMessageW(HwndOf(*list), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)));
    EXPECT_EQ(row.bottom - row.top, 28);
    list->Clear();
  }
}

TEST_F(Win32MainWindow, ShowsItsPicturesOnEveryTopPage) {
  HWND hwnd = HwndOf(form.window);
  SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(hwnd);
  const std::filesystem::path folder = std::filesystem::path(VEXO_SOURCE_DIR) / "build" / "screenshots";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  // A point of each page's own picture that no control covers, in window coordinates.
  struct PageCase {
    int page;
    ui::PictureId picture;
    POINT inPicture;
  };
  const PageCase pages[] = {
      {0, ui::PictureId::CloudPlayBackground, {100, 300}},
      {1, ui::PictureId::SearchBackground, {300, 60}},
      {2, ui::PictureId::None, {}},
      {3, ui::PictureId::None, {}},
  };
  const test::Pixels myMovies = test::PicturePixels(ui::PictureId::MyMoviesDisabled);
  for (const PageCase& c : pages) {
    SCOPED_TRACE(c.page);
    form.A高级选择夹.SetCurrentPage(c.page);
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    test::Settle(300);
    const test::Pixels shot = test::ScreenPixels(hwnd);
    ASSERT_EQ(shot.width, 700);
    EXPECT_TRUE(test::SavePng(shot, (folder / ("main_page" + std::to_string(c.page) + ".png")).wstring()));
    // The window background around the buttons and the current-page picture of 我的影片BN.
    EXPECT_EQ(shot.At(8, 8), test::PicturePixels(ui::PictureId::MainBackground).At(8, 8));
    EXPECT_EQ(shot.At(16 + 80, 15 + 20), myMovies.At(80, 20));
    if (c.picture != ui::PictureId::None) {
      // Pages lie at (1, 55) of the window.
      EXPECT_EQ(shot.At(c.inPicture.x, c.inPicture.y),
                test::PicturePixels(c.picture).At(c.inPicture.x - 1, c.inPicture.y - 55));
    }
  }
  form.A高级选择夹.SetCurrentPage(0);
}

}  // namespace
}  // namespace vexo
