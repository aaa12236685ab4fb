// The Win32 controls one kind at a time, in a small window of their own.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h
#include <commctrl.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/win32/bitmap.h"
#include "ui/win32/dpi.h"
#include "ui/win32/node.h"
#include "win32_test_support.h"

namespace vexo {
namespace {

using test::HwndOf;
using ui::PictureId;

// Each test gets a fresh window with a panel that covers it from (0, 0), so a place in the panel
// is also a place in the window. Controls are locals of the test body: their objects go before
// TearDown closes the window, and panel, declared last, goes before window.
class Win32Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT here makes GoogleTest skip the test body, so tests may take the window and
    // the panel as made.
    ASSERT_TRUE(ui::InitWindowThread());
    ASSERT_TRUE(window.Create({"测试窗口", "测试", {10, 10, 420, 320}, false}));
    ASSERT_TRUE(panel.Create(Desc("面板", &window, {0, 0, 420, 320})));
    // IsWindowVisible is true for a child only while its ancestors are visible too, so the
    // visibility checks below need the window shown.
    window.SetVisible(true);
  }
  // Tests that close the window themselves bring a second Close here.
  void TearDown() override { window.Close(); }

  // Fields not set here, such as page, keep the defaults of ControlSpec; the tests of tabs set
  // page on the result before they create the control.
  static ui::ControlSpec Desc(const char* name, ui::Control* parent, ui::Rect place, unsigned style = 0) {
    ui::ControlSpec desc;
    desc.name = name;
    desc.parent = parent;
    desc.place = place;
    desc.style = style;
    return desc;
  }

  ui::Window window;
  ui::PictureBox panel;
};

TEST_F(Win32Controls, PictureButtonShowsNormalHoverAndDisabledPictures) {
  ui::PictureButton button;
  ASSERT_TRUE(button.Create(Desc("按钮", &panel, {10, 10, 120, 40})));
  // The order is normal, hover, disabled, then ticked and ticked with hover; an empty entry leaves
  // that state without a picture.
  button.SetPictures(
      {PictureId::SearchTabNormal, PictureId::SearchTabHover, PictureId::SearchTabDisabled, {}, {}});
  HWND hwnd = HwndOf(button);
  const test::Pixels normal = test::PicturePixels(PictureId::SearchTabNormal);
  const test::Pixels hover = test::PicturePixels(PictureId::SearchTabHover);
  const test::Pixels disabled = test::PicturePixels(PictureId::SearchTabDisabled);
  // The picture is as wide as the button, so the whole client area can be compared with it.
  ASSERT_EQ(normal.width, 120);
  // If these pictures were alike, the checks below would pass even if the button never changed its
  // look.
  EXPECT_NE(normal, hover);
  EXPECT_NE(normal, disabled);

  EXPECT_EQ(test::PrintClient(hwnd), normal);
  // SendMessageW returns only after the window has handled the message, so the next print shows
  // the new state without a message loop or a real mouse.
  SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(test::PrintClient(hwnd), hover);
  SendMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(test::PrintClient(hwnd), normal);
  // The mouse has already left, so enabling the button again has to bring back the normal picture
  // and not the hover one.
  button.SetEnabled(false);
  EXPECT_FALSE(IsWindowEnabled(hwnd));
  EXPECT_EQ(test::PrintClient(hwnd), disabled);
  button.SetEnabled(true);
  EXPECT_EQ(test::PrintClient(hwnd), normal);
}

TEST_F(Win32Controls, ClickRaisesMouseDownThenClickAndTicksACheckableButton) {
  ui::PictureButton tick;
  ASSERT_TRUE(tick.Create(Desc("记住", &panel, {10, 60, 67, 16}, ui::kCheckable)));
  tick.SetPictures({PictureId::RememberOff,
                    PictureId::RememberOffHover,
                    {},
                    PictureId::RememberOn,
                    PictureId::RememberOnHover});
  std::vector<std::string> events;
  tick.onMouseDown = [&] { events.push_back("down"); };
  // The entry records Checked() as the handler sees it: "click on" after the first click proves
  // that the tick changes before onClick runs.
  tick.onClick = [&] { events.push_back(tick.Checked() ? "click on" : "click off"); };
  HWND hwnd = HwndOf(tick);
  EXPECT_EQ(test::PrintClient(hwnd), test::PicturePixels(PictureId::RememberOff));
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  EXPECT_EQ(events, (std::vector<std::string>{"down", "click on"}));
  // Leaving ends any hover state, so the picture to expect is RememberOn and not RememberOnHover.
  SendMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(test::PrintClient(hwnd), test::PicturePixels(PictureId::RememberOn));
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  EXPECT_FALSE(tick.Checked());
  EXPECT_EQ(events.back(), "click off");
  // Pressed, then released away from the button: no click, no tick.
  events.clear();
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  // x = 200 lies beyond the button's width of 67.
  SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(200, 3));
  EXPECT_EQ(events, (std::vector<std::string>{"down"}));
  EXPECT_FALSE(tick.Checked());
}

TEST_F(Win32Controls, TransparentLabelShowsThePictureBehindIt) {
  panel.SetPicture(PictureId::SearchBackground);
  ui::Label label;
  // The label has no text, so everything printed from it must come from the panel behind it.
  ASSERT_TRUE(label.Create(Desc("标签", &panel, {40, 300, 60, 14}, ui::kTransparent)));
  const test::Pixels painted = test::PrintClient(HwndOf(label));
  const test::Pixels behind = test::PicturePixels(PictureId::SearchBackground);
  ASSERT_EQ(painted.width, 60);
  // Label pixel (x, y) lies over picture pixel (40 + x, 300 + y): (7, 3) is compared with (47,
  // 303). A grid of every third row and seventh column is enough to show a shifted or missing
  // background.
  for (int y = 0; y < painted.height; y += 3) {
    for (int x = 0; x < painted.width; x += 7)
      ASSERT_EQ(painted.At(x, y), behind.At(40 + x, 300 + y)) << x << "," << y;
  }
}

TEST_F(Win32Controls, TextBoxKeepsGbkTextColourAndMask) {
  ui::TextBox box, password;
  ASSERT_TRUE(box.Create(Desc("框", &panel, {10, 100, 200, 30})));
  ASSERT_TRUE(password.Create(Desc("密码", &panel, {10, 140, 200, 30}, ui::kPassword)));
  box.SetText("请输入搜索内容");
  wchar_t shown[64] = {};
  // Reading the wide text from the system checks the conversion on the way in. Text() alone could
  // hide a wrong code page, since the same mistake on the way back would cancel it.
  GetWindowTextW(HwndOf(box), shown, 64);
  EXPECT_EQ(std::wstring(shown), L"请输入搜索内容");
  EXPECT_EQ(box.Text(), "请输入搜索内容");

  box.SetTextColor(ui::kPlaceholderGrey);
  // An edit control asks its parent for colours with WM_CTLCOLOREDIT before it paints. Sending
  // that message to the panel with a memory DC lets the test read the chosen colour from the DC,
  // with no painting involved.
  HDC dc = CreateCompatibleDC(nullptr);
  SendMessageW(HwndOf(panel), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
               reinterpret_cast<LPARAM>(HwndOf(box)));
  EXPECT_EQ(GetTextColor(dc), ui::kPlaceholderGrey);
  box.SetTextColor(ui::kBlack);
  // The colour is set on the DC during the message, so the message must be sent again after
  // SetTextColor.
  SendMessageW(HwndOf(panel), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
               reinterpret_cast<LPARAM>(HwndOf(box)));
  EXPECT_EQ(GetTextColor(dc), ui::kBlack);
  DeleteDC(dc);

  // The style bit shows what was asked for at creation; the non-zero mask character shows that the
  // edit control really hides its text.
  EXPECT_TRUE(GetWindowLongW(HwndOf(password), GWL_STYLE) & ES_PASSWORD);
  EXPECT_NE(SendMessageW(HwndOf(password), EM_GETPASSWORDCHAR, 0, 0), 0);
}

TEST_F(Win32Controls, TextBoxReportsPressFocusLossAndKeys) {
  ui::TextBox box, other;
  ASSERT_TRUE(box.Create(Desc("框", &panel, {10, 100, 200, 30})));
  ASSERT_TRUE(other.Create(Desc("另一个", &panel, {10, 140, 200, 30})));
  std::vector<std::string> events;
  box.onMouseDown = [&] { events.push_back("down"); };
  box.onFocusLost = [&] { events.push_back("lost"); };
  box.onKeyDown = [&](int key) { events.push_back("key " + std::to_string(key)); };
  SendMessageW(HwndOf(box), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(HwndOf(box), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  box.SetFocus();
  EXPECT_TRUE(box.HasFocus());
  // VK_RETURN is 13, which gives the entry "key 13".
  SendMessageW(HwndOf(box), WM_KEYDOWN, VK_RETURN, 0);
  // Moving the focus makes the system send WM_KILLFOCUS to the first box before the call returns,
  // so "lost" is already in the list.
  other.SetFocus();
  EXPECT_EQ(events, (std::vector<std::string>{"down", "key 13", "lost"}));
}

TEST_F(Win32Controls, ListViewRowsAreTwentyEightPixelsHighWithHiddenColumns) {
  ui::ListView list;
  ASSERT_TRUE(list.Create(Desc("列表", &panel, {0, 0, 300, 200})));
  list.AddColumn("键", 0);
  list.AddColumn("名称", 200);
  list.SetRowHeight(28);
  // A list view in report mode makes its rows at least as high as the images of its small image
  // list. An image list one pixel wide can therefore set the height while taking almost no room
  // from the text.
  HIMAGELIST images =
      reinterpret_cast<HIMAGELIST>(SendMessageW(HwndOf(list), LVM_GETIMAGELIST, LVSIL_SMALL, 0));
  ASSERT_NE(images, nullptr);
  int w = 0, h = 0;
  ImageList_GetIconSize(images, &w, &h);
  EXPECT_EQ(w, 1);
  EXPECT_EQ(list.RowHeight(), 28);

  EXPECT_EQ(list.InsertRow(0, "10001"), 0);
  list.SetCell(0, 1, "第一");
  EXPECT_EQ(list.InsertRow(0, "10002"), 0);  // new rows go on top
  list.SetCell(0, 1, "第二");
  // The rows are now 10002, 10001 and 10003: the second insert at 0 pushed 10001 down to row 1,
  // and 99 became 2, the first free index.
  EXPECT_EQ(list.InsertRow(99, "10003"), 2);  // clamped to the end
  // LVM_GETITEMRECT reads the wanted part of the row from the left field before it overwrites the
  // rectangle.
  RECT row{LVIR_BOUNDS, 0, 0, 0};
  ASSERT_TRUE(SendMessageW(HwndOf(list), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)));
  // The control answers in device pixels while RowHeight() gives the logical height; the two agree
  // here because the test expects a screen at 96 DPI.
  EXPECT_EQ(row.bottom - row.top, 28);
  EXPECT_EQ(SendMessageW(HwndOf(list), LVM_GETCOLUMNWIDTH, 0, 0), 0);
  EXPECT_EQ(list.ColumnCount(), 2);
  EXPECT_EQ(list.ColumnTitle(1), "名称");
  EXPECT_EQ(list.Cell(0, 0), "10002");
  EXPECT_EQ(list.Cell(1, 1), "第一");
  // A row or column out of range reads as empty text.
  EXPECT_EQ(list.Cell(-1, 0), "");
  EXPECT_EQ(list.Cell(0, 5), "");
  EXPECT_EQ(list.Selection(), -1);
  list.SetSelection(1);
  EXPECT_EQ(list.Selection(), 1);
  // Starting from -1 searches from the first row, so this asks the control itself which row is
  // selected, apart from what the wrapper says.
  EXPECT_EQ(SendMessageW(HwndOf(list), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
  list.DeleteRow(0);
  EXPECT_EQ(list.RowCount(), 2);
  list.Clear();
  EXPECT_EQ(list.RowCount(), 0);
}

TEST_F(Win32Controls, ListViewReportsRightAndDoubleClicks) {
  ui::ListView list;
  ASSERT_TRUE(list.Create(Desc("列表", &panel, {0, 0, 300, 200})));
  list.AddColumn("名称", 200);
  list.InsertRow(0, "一");
  int right = 0, twice = 0;
  list.onRightClick = [&] { ++right; };
  list.onDoubleClick = [&] { ++twice; };
  // Common controls report clicks to their parent in WM_NOTIFY. The message goes to the panel,
  // which has to find the list by the window handle in the header, since the control id is 0 here.
  NMHDR header{HwndOf(list), 0, static_cast<UINT>(NM_RCLICK)};
  SendMessageW(HwndOf(panel), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
  header.code = static_cast<UINT>(NM_DBLCLK);
  SendMessageW(HwndOf(panel), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
  // One message of each kind was sent, so a count of 1 in both shows that neither code raises the
  // other handler.
  EXPECT_EQ(right, 1);
  EXPECT_EQ(twice, 1);
}

TEST_F(Win32Controls, TabbedContainerRaisesPageChangeOnlyForANewPage) {
  ui::TabControl tabs;
  ASSERT_TRUE(tabs.Create(Desc("选择夹", &panel, {0, 0, 400, 300})));
  for (const char* title : {"一", "二", "三"}) tabs.AddPage(title);
  ui::Label onPage2;
  ui::ControlSpec desc = Desc("页二标签", &tabs, {5, 5, 50, 20});
  // Pages count from 0, so this is the third one, and the label starts hidden while page 0 is
  // current.
  desc.page = 2;
  ASSERT_TRUE(onPage2.Create(desc));
  std::vector<int> seen;
  tabs.onPageChanged = [&] {
    seen.push_back(tabs.CurrentPage());
    // The change has happened when the handler runs.
    EXPECT_EQ(IsWindowVisible(HwndOf(onPage2)) != FALSE, tabs.CurrentPage() == 2);
  };
  EXPECT_EQ(tabs.CurrentPage(), 0);
  EXPECT_FALSE(IsWindowVisible(HwndOf(onPage2)));
  struct Case {
    int set;
    std::vector<int> seen;
  };
  // seen is the whole log so far, not the events of one step. Setting 0 adds nothing because it is
  // already current, 2 adds an entry once, 3 and -1 are outside 0 to 2 and change nothing, and 1
  // adds the second entry.
  const Case cases[] = {{0, {}}, {2, {2}}, {2, {2}}, {3, {2}}, {-1, {2}}, {1, {2, 1}}};
  for (const Case& c : cases) {
    tabs.SetCurrentPage(c.set);
    EXPECT_EQ(seen, c.seen) << "after setting " << c.set;
  }
  EXPECT_EQ(tabs.PageTitle(1), "二");
  EXPECT_TRUE(onPage2.Visible());  // its own flag, whatever its page shows
}

// A page's panel is made when a control is made on it or it becomes current:
// the container shows one page, and the others cost nothing until then.
TEST_F(Win32Controls, TabbedContainerMakesAPagesPanelWhenFirstNeeded) {
  ui::TabControl tabs;
  ASSERT_TRUE(tabs.Create(Desc("选择夹", &panel, {0, 0, 400, 300})));
  for (const char* title : {"一", "二", "三"}) tabs.AddPage(title);
  // Walks the direct child windows of the container. Each page's panel is such a child, so the
  // count tells how many panels exist so far.
  auto panels = [&] {
    std::vector<HWND> made;
    for (HWND child = GetWindow(HwndOf(tabs), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      made.push_back(child);
    return made;
  };
  EXPECT_EQ(tabs.PageCount(), 3);
  EXPECT_EQ(panels().size(), 1u) << "only the current page's";
  ui::Label onPage1;
  ui::ControlSpec desc = Desc("页一标签", &tabs, {5, 5, 50, 20});
  desc.page = 1;
  ASSERT_TRUE(onPage1.Create(desc));
  // Creating a label on page 1 made that page's panel although page 0 is still current.
  EXPECT_EQ(panels().size(), 2u);
  HWND page1 = GetParent(HwndOf(onPage1));
  EXPECT_EQ(GetParent(page1), HwndOf(tabs));
  EXPECT_FALSE(IsWindowVisible(page1));
  // Page 2 holds no control, so its panel can only come from the page becoming current.
  tabs.SetCurrentPage(2);
  ASSERT_EQ(panels().size(), 3u);
  for (HWND page : panels()) {
    RECT rc;
    GetClientRect(page, &rc);
    // A client rectangle starts at (0, 0), so right and bottom are the size: each panel fills the
    // whole container, whether it was made hidden or shown.
    EXPECT_EQ(rc.right, 400);
    EXPECT_EQ(rc.bottom, 300);
    EXPECT_EQ(IsWindowVisible(page) != FALSE, page == tabs.node()->pages.at(2).panel);
  }
  // The label was created while its page was hidden, and has to appear once the page is current.
  tabs.SetCurrentPage(1);
  EXPECT_TRUE(IsWindowVisible(HwndOf(onPage1)));
}

TEST_F(Win32Controls, CanvasTakesPictureBytesAndRefusesOthers) {
  ui::Canvas canvas;
  ASSERT_TRUE(canvas.Create(Desc("画板", &panel, {0, 0, 100, 42})));
  std::string_view gif = ui::win32::PictureResourceBytes(PictureId::PromptIcon);
  ASSERT_FALSE(gif.empty());
  EXPECT_TRUE(canvas.SetBackgroundImage(gif));
  EXPECT_EQ(test::PrintClient(HwndOf(canvas)).At(15, 15),
            test::PicturePixels(PictureId::PromptIcon).At(15, 15));
  // The cases are no bytes, a GIF that ends inside its header, and plain text. The length 8 is
  // given because a string_view made from the pointer alone would stop at the zero byte and hold
  // 7.
  for (std::string_view junk : {std::string_view(), std::string_view("GIF89a\x01\x00", 8),
                                std::string_view("<html>not a picture</html>")}) {
    EXPECT_FALSE(canvas.SetBackgroundImage(junk));
  }
}

TEST_F(Win32Controls, TimerTicksWhileDelayWithEventsWaits) {
  ui::Timer timer;
  ASSERT_TRUE(timer.Create(Desc("时钟", &window, {})));
  int ticks = 0;
  timer.onTick = [&] {
    // An interval of 0 stops the timer.
    if (++ticks == 2) timer.SetInterval(0);
  };
  timer.SetInterval(20);
  EXPECT_EQ(timer.Interval(), 20);
  // The wait has to let timer messages through, or ticks would stay 0. 400 ms leave room for many
  // more ticks of 20 ms, so exactly two show that the stop took effect.
  ui::DelayWithEvents(400);
  EXPECT_EQ(ticks, 2);  // stopped from inside its own tick
  EXPECT_EQ(timer.Interval(), 0);
}

TEST_F(Win32Controls, ProgressBarClampsToItsRange) {
  ui::ProgressBar bar;
  ASSERT_TRUE(bar.Create(Desc("进度条", &panel, {0, 0, 300, 20})));
  bar.SetRange(0, 100);
  struct Case {
    int set, expected;
  };
  // A value inside the range is kept, -5 is raised to 0 and 150 is lowered to 100, both in the
  // wrapper and in the system control.
  for (const Case& c : {Case{49, 49}, Case{-5, 0}, Case{150, 100}}) {
    bar.SetPosition(c.set);
    EXPECT_EQ(bar.Position(), c.expected);
    EXPECT_EQ(SendMessageW(HwndOf(bar), PBM_GETPOS, 0, 0), c.expected);
  }
}

TEST_F(Win32Controls, BrowserRemembersItsAddressAndCopiesKeepThePlace) {
  ui::WebBrowser browser;
  // The place begins at (-1, -1); the check on the copy shows that a negative origin is kept as
  // given.
  ASSERT_TRUE(browser.Create(Desc("浏览器", &panel, {-1, -1, 164, 376})));
  EXPECT_EQ(browser.Address(), "");
  browser.Navigate("http://127.0.0.1:9/SOFT/pop.html");
  // The address is read back at once, without waiting for a page to load.
  EXPECT_EQ(browser.Address(), "http://127.0.0.1:9/SOFT/pop.html");
  ui::WebBrowser copy;
  // The copy is given no spec of its own: its parent and place come from the original.
  ASSERT_TRUE(copy.CreateCopyOf(browser));
  EXPECT_EQ(GetParent(HwndOf(copy)), GetParent(HwndOf(browser)));
  EXPECT_EQ(test::SystemPlace(HwndOf(copy)), (ui::Rect{-1, -1, 164, 376}));
  browser.SetVisible(false);
  EXPECT_FALSE(IsWindowVisible(HwndOf(browser)));
  // Closing the window destroys the copy as well as the original, while both C++ objects live on
  // and report that their controls are gone.
  window.Close();
  EXPECT_FALSE(copy.Exists());
  EXPECT_FALSE(browser.Exists());
}

TEST_F(Win32Controls, WindowMinimisesAndRaisesDestroyedBeforeItGoes) {
  bool sawChildren = false;
  ui::Label child;
  ASSERT_TRUE(child.Create(Desc("子", &panel, {0, 0, 10, 10})));
  // The handler records whether the child still exists at that moment, so code in onDestroyed can
  // still use the window's controls; after Close returns, both are gone.
  window.onDestroyed = [&] { sawChildren = child.Exists(); };
  window.Minimize();
  EXPECT_TRUE(window.Minimized());
  window.Close();
  EXPECT_TRUE(sawChildren);
  EXPECT_FALSE(window.Exists());
  EXPECT_FALSE(child.Exists());
}

}  // namespace
}  // namespace vexo

namespace vexo {
namespace {

TEST(Win32Pictures, EveryRoleIsCarriedAtItsSizeAtEveryScale) {
  ASSERT_TRUE(ui::InitWindowThread());
  for (int scale : ui::kPictureScales) {
    SCOPED_TRACE(scale);
    // A scale in percent becomes a DPI with 100 % as 96: 150 gives 144.
    const int dpi = 96 * scale / 100;
    // Keyed by stem, so roles that share one file count once and do not look like duplicates of
    // each other.
    std::map<std::string, std::string_view> byStem;
    for (const ui::PictureInfo& info : ui::PictureTable()) {
      SCOPED_TRACE(info.stem);
      // Carried at that scale itself, not stretched from another.
      std::string_view bytes = ui::win32::PictureResourceBytes(info.id, scale);
      ASSERT_FALSE(bytes.empty());
      auto bitmap = ui::win32::LoadPicture(info.id, dpi);
      ASSERT_NE(bitmap, nullptr);
      EXPECT_EQ(bitmap->Width(), ui::ScaledPictureSize(info.width, scale));
      EXPECT_EQ(bitmap->Height(), ui::ScaledPictureSize(info.height, scale));
      byStem[info.stem] = bytes;
    }
    // Every file is a picture of its own: two equal files would leave a role without its look.
    std::set<std::string_view> distinct;
    // string_view compares contents, not addresses, so insert fails when two stems carry equal
    // bytes. The set is new for each scale, and files of different scales are not compared.
    for (const auto& [stem, bytes] : byStem) EXPECT_TRUE(distinct.insert(bytes).second) << stem;
  }
}

// The mean difference of two pictures' channels, 0 to 255.
double MeanDifference(const test::Pixels& a, const test::Pixels& b) {
  // Pictures that cannot be compared get the greatest difference, so a wrong size never passes for
  // a match.
  if (a.width != b.width || a.height != b.height || a.width == 0) return 255;
  double sum = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const uint32_t p = a.At(x, y), q = b.At(x, y);
      // Takes the three low bytes and leaves out the top one, which holds no colour. The casts to
      // int let a difference go below zero before abs.
      for (int shift = 0; shift < 24; shift += 8)
        sum += std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF));
    }
  }
  // With two pixels, one of which differs by 30 in one channel, the result is 30 / (3 * 2) = 5.
  return sum / (3.0 * a.width * a.height);
}

TEST(Win32Pictures, BetweenDrawnScalesTheLargerDrawingIsScaledDownSmoothly) {
  ASSERT_TRUE(ui::InitWindowThread());
  // 125 % lies between the drawings of 100 % and 150 %: it comes from the
  // 150 % one, at the size of 125 %, and looks like it.
  const ui::PictureInfo* info = ui::FindPicture(ui::PictureId::SearchNormal);
  ASSERT_NE(info, nullptr);
  // 120 DPI is 125 % of 96.
  auto at125 = ui::win32::LoadPicture(info->id, 120);
  ASSERT_NE(at125, nullptr);
  EXPECT_EQ(at125->Width(), ui::win32::ToDevice(info->width, 120));
  EXPECT_EQ(at125->Height(), ui::win32::ToDevice(info->height, 120));
  // Decodes the 150 % file straight to the size of the loaded picture, which gives the result
  // LoadPicture is expected to reach by itself.
  auto from150 = ui::win32::DecodePicture(ui::win32::PictureResourceBytes(info->id, 150), at125->Width(),
                                          at125->Height());
  ASSERT_NE(from150, nullptr);
  // Both bitmaps are drawn the same way onto a canvas of their own size, so a difference can only
  // come from the bitmaps.
  auto pixelsOf = [](const ui::win32::Bitmap& bitmap) {
    test::Canvas32 canvas(bitmap.Width(), bitmap.Height());
    bitmap.Draw(canvas.Dc(), 0, 0);
    return canvas.Take();
  };
  const test::Pixels shown = pixelsOf(*at125);
  // The sum adds whole numbers, so equal pictures give exactly 0 and no tolerance is needed.
  EXPECT_EQ(MeanDifference(shown, pixelsOf(*from150)), 0.0);
  // Smoothly: the edges of the caption blend into the button, so the scaled
  // picture holds many more colours than the few of a pixel-picked one.
  std::set<uint32_t> colours;
  for (int y = 0; y < shown.height; ++y)
    for (int x = 0; x < shown.width; ++x) colours.insert(shown.At(x, y) & 0xFFFFFF);
  EXPECT_GT(colours.size(), 40u);
}

// The bytes of a 24-bit BMP file, black on its left half and white on its right.
std::string HalfBlackBitmapFile(int width, int height) {
  // BMP rows are padded to a multiple of 4 bytes: 20 pixels take 60 bytes and need no padding, 21
  // take 63 and become 64.
  const int stride = (width * 3 + 3) / 4 * 4;
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = width;
  // A positive height means that rows are stored from the bottom up; all rows are alike here, so
  // the order does not show.
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(stride * height);
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
  bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
  for (int y = 0; y < height; ++y) {
    std::string row(static_cast<size_t>(stride), '\0');
    // Overwrites three bytes with three, so the row keeps its length. At width 20 the bytes 30 to
    // 59 turn white, and any padding stays zero.
    for (int x = width / 2; x < width; ++x) row.replace(static_cast<size_t>(x * 3), 3, 3, '\xFF');
    bytes += row;
  }
  return bytes;
}

TEST(Win32Pictures, ACaptchaFromTheNetworkIsScaledWithTheScreen) {
  ASSERT_TRUE(ui::InitWindowThread());
  // A small two-colour picture: scaled to 150 % it is 1.5 times as big, and
  // its hard edge becomes a soft one.
  const std::string png = HalfBlackBitmapFile(20, 10);
  // 144 DPI is 150 %, so 20 x 10 becomes 30 x 15 and the edge moves from x = 10 to x = 15.
  auto shown = ui::win32::LoadPicture(ui::Picture::FromBytes(png), 144);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->Width(), 30);
  EXPECT_EQ(shown->Height(), 15);
  test::Canvas32 canvas(30, 15);
  shown->Draw(canvas.Dc(), 0, 0);
  const test::Pixels pixels = canvas.Take();
  // These two points lie far enough from the edge at 15 to keep their pure colours after
  // smoothing.
  EXPECT_EQ(pixels.At(2, 7) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(pixels.At(27, 7) & 0xFFFFFF, 0xFFFFFFu);
  // Softly: a pixel by the edge is neither black nor white.
  bool soft = false;
  // Looks at the pixels on both sides of the edge. One channel is enough because the picture is
  // grey, and the limits leave out values that are almost black or almost white.
  for (int x = 12; x <= 17; ++x) {
    const uint32_t grey = pixels.At(x, 7) & 0xFF;
    soft = soft || (grey > 0x10 && grey < 0xF0);
  }
  EXPECT_TRUE(soft);
  // At 96 DPI the picture keeps its own size.
  auto natural = ui::win32::LoadPicture(ui::Picture::FromBytes(png), 96);
  // The same bytes load at their own size here, so the growth above came from the DPI and not from
  // the file.
  ASSERT_NE(natural, nullptr);
  EXPECT_EQ(natural->Width(), 20);
}

}  // namespace
}  // namespace vexo
