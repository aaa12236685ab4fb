// The real main window: every control of the layout in its parent, at its
// place and size, with its initial text and state, read back through Win32;
// then a screenshot of each top page, kept under build/screenshots/.
#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <string>

#include "app/main_window.h"
#include "app/startup.h"
#include "main_window_layout.h"
#include "ui/win32/node.h"
#include "win32_test_support.h"

namespace vexo {
namespace {

using test::HwndOf;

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
  for (const test::LayoutRow& row : test::MainWindowLayout()) {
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

// Among siblings, a control lies in front of those before it in the form,
// and a tabbed container behind them all, also where the window made the
// control after some that follow it (the hidden ones, once it was drawn).
void ExpectFormOrder(HWND parent, int& checked) {
  const int first = MainWindowControlId("关闭窗口BN");
  int above = INT_MAX;
  bool containersReached = false;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    ExpectFormOrder(child, checked);
    const int id = GetDlgCtrlID(child);
    if (id < first) continue;  // a page of a tabbed container, or no control of the form
    ++checked;
    const ui::win32::Node* node = ui::win32::NodeOf(child);
    ASSERT_NE(node, nullptr) << id;
    if (node->kind == ui::Kind::TabControl) {
      containersReached = true;
      continue;
    }
    EXPECT_FALSE(containersReached) << node->name << " lies behind a tabbed container";
    EXPECT_LT(id, above) << node->name << " lies behind a control after it";
    above = id;
  }
}

TEST_F(Win32MainWindow, ControlsLieInFrontOfThoseBeforeThemInTheForm) {
  int checked = 0;
  ExpectFormOrder(HwndOf(form.window), checked);
  // Every control of the layout (the timer, which has no window, is not in it).
  EXPECT_EQ(checked, static_cast<int>(test::MainWindowLayout().size()));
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
  test::PutInFront(hwnd);
  const std::filesystem::path folder = test::ScreenshotFolder();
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
