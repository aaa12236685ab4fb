// The main window form: every control where the layout puts it.
#include "app/form/main_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/headless/headless.h"

namespace vexo {
namespace {

namespace hl = ui::headless;
using ui::Kind;

// Loads the main window on the headless backend and compares what it built with expectations
// written out here: places, texts, styles, columns, menus, and which controls exist at each stage
// of loading. Layout holds a row for every control apart from the window, and FirstSight names
// those that must exist when onCreated comes; both use the control names, so a renamed control
// must change in both. All tests share the form that MainForm returns, so each loads it after a
// reset, and handlers set on it are removed again at the end.
struct Expected {
  const char* name;
  Kind kind;
  const char* parent;
  // The index of the page when the parent is a tabbed container, otherwise -1.
  int page;
  // Measured from the parent's corner. A browser at -1,-1 with 164 x 376 in a box of 162 x 374
  // therefore reaches one pixel beyond the box on every side.
  ui::Rect place;
  const char* text;
  // The control's own setting, whatever its parents are: the prompt box is hidden, yet the rows of
  // its children say false.
  bool hidden;
};

// The window's name, which the rows use for their parent and which differs from the caption shown
// to the user.
constexpr const char* kMain = "主窗口";

// The layout as the window's design gives it, written out independently of
// the form's own table.
const std::vector<Expected>& Layout() {
  // Built on the first call and kept, so the returned reference stays valid for the tests and for
  // the handlers that ask for its size.
  static const std::vector<Expected> rows = {
      {"关闭窗口BN", Kind::PictureButton, kMain, -1, {665, 0, 32, 23}, "", false},
      {"最小化BN", Kind::PictureButton, kMain, -1, {601, 0, 32, 23}, "", false},
      {"我的影片BN", Kind::PictureButton, kMain, -1, {16, 15, 160, 40}, "", false},
      {"影片搜索BN", Kind::PictureButton, kMain, -1, {177, 15, 120, 40}, "", false},
      {"电视直播BN", Kind::PictureButton, kMain, -1, {298, 15, 120, 40}, "", false},
      {"关闭电视直播", Kind::PictureButton, kMain, -1, {399, 17, 14, 16}, "", true},
      {"正在播放BN", Kind::PictureButton, kMain, -1, {419, 15, 120, 40}, "", true},
      {"关闭正在播放", Kind::PictureButton, kMain, -1, {520, 17, 14, 16}, "", true},
      {"版本号标签", Kind::Label, kMain, -1, {641, 30, 100, 24}, "", false},
      {"时钟1", Kind::Timer, kMain, -1, {0, 0, 0, 0}, "", false},
      {"判断状态", Kind::TextBox, kMain, -1, {705, 400, 280, 24}, "", false},
      {"提示框", Kind::PictureBox, kMain, -1, {704, 55, 280, 40}, "", true},
      {"A高级选择夹", Kind::TabControl, kMain, -1, {1, 55, 698, 374}, "", false},
      {"云在线播放器BN", Kind::PictureButton, "A高级选择夹", 0, {0, 0, 174, 39}, "", false},
      {"登录百度账号BN", Kind::PictureButton, "A高级选择夹", 0, {0, 40, 174, 39}, "", false},
      {"百度云播放记录BN", Kind::PictureButton, "A高级选择夹", 0, {0, 80, 174, 39}, "", false},
      {"正在下载文件BN", Kind::PictureButton, "A高级选择夹", 0, {0, 120, 174, 39}, "", false},
      {"我的收藏BN", Kind::PictureButton, "A高级选择夹", 0, {0, 160, 174, 39}, "", false},
      {"B我的影片选择夹", Kind::TabControl, "A高级选择夹", 0, {0, 0, 698, 374}, "", false},
      {"影片搜索背景框", Kind::PictureBox, "A高级选择夹", 1, {0, 0, 698, 374}, "", false},
      {"搜索内容框", Kind::TextBox, "影片搜索背景框", -1, {28, 19, 400, 32}, "请输入搜索内容", false},
      {"搜索BN", Kind::PictureButton, "影片搜索背景框", -1, {434, 18, 82, 34}, "", false},
      {"图片框1", Kind::PictureBox, "影片搜索背景框", -1, {0, 101, 535, 237}, "", false},
      {"超级列表框1", Kind::ListView, "图片框1", -1, {-1, -3, 537, 241}, "", false},
      {"搜索状态提示", Kind::Label, "影片搜索背景框", -1, {10, 343, 357, 28}, "", false},
      {"页数", Kind::TextBox, "影片搜索背景框", -1, {431, 345, 16, 20}, "1", true},
      {"加载更多BN", Kind::PictureButton, "影片搜索背景框", -1, {452, 342, 80, 28}, "", true},
      {"右侧广告背景框", Kind::PictureBox, "影片搜索背景框", -1, {536, 0, 162, 374}, "", false},
      {"右侧广告浏览器", Kind::WebBrowser, "右侧广告背景框", -1, {-1, -1, 164, 376}, "", false},
      {"电视直播背景框", Kind::PictureBox, "A高级选择夹", 2, {0, 0, 698, 374}, "", false},
      {"电视直播浏览", Kind::WebBrowser, "电视直播背景框", -1, {-1, -1, 717, 376}, "", false},
      {"正在播放背景框", Kind::PictureBox, "A高级选择夹", 3, {0, 0, 698, 374}, "", false},
      {"载入图片框", Kind::PictureBox, "正在播放背景框", -1, {0, 0, 700, 376}, "", false},
      {"正在播放浏览器", Kind::WebBrowser, "正在播放背景框", -1, {-1, -1, 700, 376}, "", true},
      {"云播放背景框", Kind::PictureBox, "B我的影片选择夹", 0, {0, 0, 698, 374}, "", false},
      {"云播地址框",
       Kind::TextBox,
       "云播放背景框",
       -1,
       {196, 18, 400, 34},
       "支持磁力链/ED2K/迅雷/旋风/快车/http/mms/rtsp链接",
       false},
      {"云播BN", Kind::Label, "云播放背景框", -1, {599, 18, 83, 34}, "", false},
      {"背景框", Kind::PictureBox, "云播放背景框", -1, {175, 70, 523, 304}, "", false},
      {"网页公告区", Kind::WebBrowser, "背景框", -1, {-1, -1, 526, 306}, "", false},
      {"登录百度背景框", Kind::PictureBox, "B我的影片选择夹", 1, {0, 0, 698, 374}, "", false},
      {"用户名", Kind::TextBox, "登录百度背景框", -1, {249, 74, 200, 40}, "", false},
      {"密码", Kind::TextBox, "登录百度背景框", -1, {249, 121, 200, 40}, "", false},
      {"验证码", Kind::TextBox, "登录百度背景框", -1, {249, 168, 95, 40}, "", false},
      {"画板2", Kind::Canvas, "登录百度背景框", -1, {350, 167, 100, 42}, "", false},
      {"百度按钮背景框", Kind::PictureBox, "登录百度背景框", -1, {210, 167, 245, 90}, "", false},
      {"记住账号BN", Kind::PictureButton, "百度按钮背景框", -1, {0, 10, 67, 16}, "", false},
      {"登录百度BN", Kind::PictureButton, "百度按钮背景框", -1, {0, 42, 98, 40}, "", false},
      {"注册百度BN", Kind::PictureButton, "百度按钮背景框", -1, {150, 42, 98, 40}, "", false},
      {"提示标签",
       Kind::Label,
       "登录百度背景框",
       -1,
       {186, 337, 500, 35},
       "软件需要百度云的支持，请先使用百度账号登录！如果没有，请先注册一个账号。",
       false},
      {"百度云播记录背景框", Kind::PictureBox, "B我的影片选择夹", 2, {0, 0, 698, 374}, "", false},
      {"视频列表背景框", Kind::PictureBox, "百度云播记录背景框", -1, {175, 31, 522, 374}, "", false},
      {"视频列表框", Kind::ListView, "视频列表背景框", -1, {-1, -2, 523, 345}, "", false},
      {"正在下载背景框", Kind::PictureBox, "B我的影片选择夹", 3, {0, 0, 698, 374}, "", false},
      {"离线列表背景框", Kind::PictureBox, "正在下载背景框", -1, {175, 31, 522, 374}, "", false},
      {"离线列表框", Kind::ListView, "离线列表背景框", -1, {-1, -2, 522, 345}, "", false},
      {"我的收藏背景框", Kind::PictureBox, "B我的影片选择夹", 4, {0, 0, 698, 374}, "", false},
      {"收藏背景框", Kind::PictureBox, "我的收藏背景框", -1, {175, 31, 522, 374}, "", false},
      {"收藏列表框", Kind::ListView, "收藏背景框", -1, {-1, -2, 523, 345}, "", false},
      // The prompt box's children.
      {"提示框背景B", Kind::Label, "提示框", -1, {0, 0, 280, 79}, "", false},
      {"提示框背景A", Kind::Label, "提示框", -1, {1, 1, 278, 38}, "", false},
      {"提示框背景A1", Kind::Label, "提示框", -1, {1, 40, 278, 38}, "", false},
      {"图片框2", Kind::PictureBox, "提示框", -1, {5, 5, 30, 30}, "", false},
      {"提示框提示标签",
       Kind::Label,
       "提示框",
       -1,
       {40, 9, 232, 24},
       "程序正在分析数据，请耐心等待......",
       false},
      {"画板1", Kind::Canvas, "提示框", -1, {5, 43, 100, 32}, "", false},
      {"提交验证码", Kind::TextBox, "提示框", -1, {109, 44, 80, 30}, "", false},
      {"提交BN", Kind::PictureButton, "提示框", -1, {193, 44, 82, 30}, "", false},
  };
  return rows;
}

class MainWindowForm : public ::testing::Test {
 protected:
  void SetUp() override {
    hl::Reset();
    // Load creates controls, so the thread that runs the test is made the window thread first.
    ASSERT_TRUE(ui::InitWindowThread());
  }
  void TearDown() override {
    // The form outlives the test while its handlers refer to the test's local variables. They are
    // removed before the reset, so that taking down the controls can't call them either.
    MainForm().window.onCreated = nullptr;
    MainForm().window.onShown = nullptr;
    MainForm().A高级选择夹.onPageChanged = nullptr;
    MainForm().B我的影片选择夹.onPageChanged = nullptr;
    hl::Reset();
  }
  // The shared form, not a copy, so a change made to it here would still be there for the next
  // test.
  MainWindow& f = MainForm();
};

TEST_F(MainWindowForm, TheWindowItself) {
  ASSERT_TRUE(f.Load());
  EXPECT_EQ(f.window.Text(), "Vexo云播放影音盒");
  EXPECT_EQ(f.window.Place(), (ui::Rect{50, 50, 700, 455}));
  EXPECT_TRUE(f.window.Visible());
  EXPECT_EQ(f.window.Name(), kMain);
}

TEST_F(MainWindowForm, EveryControlAtItsPlaceWithItsTextAndState) {
  ASSERT_TRUE(f.Load());
  for (const Expected& e : Layout()) {
    SCOPED_TRACE(e.name);
    ui::Control* c = hl::Find(e.name, &f.window);
    // Ends the test instead of going on to the next row, because the checks below use the pointer.
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetKind(), e.kind);
    ASSERT_NE(c->Parent(), nullptr);
    EXPECT_EQ(c->Parent()->Name(), e.parent);
    EXPECT_EQ(c->Page(), e.page);
    EXPECT_EQ(c->Place(), e.place);
    EXPECT_EQ(c->Text(), e.text);
    EXPECT_EQ(c->Visible(), !e.hidden);
    EXPECT_TRUE(c->Enabled());
  }
  // And nothing beyond the layout: the window and the rows above.
  EXPECT_EQ(hl::AllControls().size(), Layout().size() + 1);
}

// Compares addresses, so it shows that the control found by its name is the form's own member and
// not another one with the same name. A member bound to the wrong row would pass the layout test
// but fail here.
TEST_F(MainWindowForm, MembersAreTheNamedControls) {
  ASSERT_TRUE(f.Load());
  EXPECT_EQ(hl::Find("搜索内容框"), &f.搜索内容框);
  EXPECT_EQ(hl::Find("超级列表框1"), &f.超级列表框1);
  EXPECT_EQ(hl::Find("提示框提示标签"), &f.提示框提示标签);
  EXPECT_EQ(hl::Find("B我的影片选择夹"), &f.B我的影片选择夹);
}

TEST_F(MainWindowForm, StylesAndColours) {
  ASSERT_TRUE(f.Load());
  // These two boxes start with a hint as their text and show it in grey. The page number box also
  // starts with a text, but that is a real value, so it is among the black ones below.
  EXPECT_EQ(f.搜索内容框.TextColor(), ui::kPlaceholderGrey);
  EXPECT_EQ(f.云播地址框.TextColor(), ui::kPlaceholderGrey);
  for (ui::TextBox* box : {&f.用户名, &f.密码, &f.验证码, &f.页数, &f.提交验证码, &f.判断状态}) {
    EXPECT_EQ(box->TextColor(), ui::kBlack) << box->Name();
  }
  // Styles are bits that can be combined, so each is tested with a mask and other bits may be set.
  // The user name box is the counterpart that must not hide its text.
  EXPECT_NE(f.密码.GetStyle() & ui::kPassword, 0u);
  EXPECT_EQ(f.用户名.GetStyle() & ui::kPassword, 0u);
  EXPECT_NE(f.记住账号BN.GetStyle() & ui::kCheckable, 0u);
  // Buttons and a label are mixed here, and the list needs a single pointer type, so each is
  // converted to the common base.
  for (ui::Control* c : {static_cast<ui::Control*>(&f.关闭电视直播),
                         static_cast<ui::Control*>(&f.关闭正在播放), static_cast<ui::Control*>(&f.云播BN)}) {
    EXPECT_NE(c->GetStyle() & ui::kHandCursor, 0u) << c->Name();
  }
  // 云播BN is a label in spite of its ending, so it belongs in this list as well as in the one with
  // the hand cursor.
  for (ui::Label* label : {&f.版本号标签, &f.搜索状态提示, &f.提示标签, &f.云播BN}) {
    EXPECT_NE(label->GetStyle() & ui::kTransparent, 0u) << label->Name();
  }
  EXPECT_EQ(f.时钟1.Interval(), 10000);
}

// The order of the titles is what gives the page numbers in Layout their meaning: page 2 of the
// main container is 电视直播, and the row for 电视直播背景框 puts it on page 2.
TEST_F(MainWindowForm, TabbedContainersAndTheirPages) {
  ASSERT_TRUE(f.Load());
  const std::vector<std::string> main = {"我的影片", "影片搜索", "电视直播", "正在播放"};
  const std::vector<std::string> movies = {"首页", "登录百度", "云播记录", "正在下载", "我的收藏"};
  // Stops the test when the count is wrong, since the loop takes its bounds from the expected
  // titles.
  ASSERT_EQ(f.A高级选择夹.PageCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f.A高级选择夹.PageTitle(i), main[i]);
  ASSERT_EQ(f.B我的影片选择夹.PageCount(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(f.B我的影片选择夹.PageTitle(i), movies[i]);
  EXPECT_EQ(f.A高级选择夹.CurrentPage(), 0);
  EXPECT_EQ(f.B我的影片选择夹.CurrentPage(), 0);
}

TEST_F(MainWindowForm, ListColumns) {
  ASSERT_TRUE(f.Load());
  struct Columns {
    ui::ListView* list;
    std::vector<std::pair<std::string, int>> columns;
  };
  // Cells are addressed by column index, so the order counts as much as the titles. A width of 0
  // keeps a column out of the user's sight while its cells can still be read, as for the ID. In
  // the first list the shown columns take 435 + 82 = 517 of its 537.
  const Columns cases[] = {
      {&f.超级列表框1, {{"ID", 0}, {"文件名称", 435}, {"文件尺寸", 82}, {"Hash值", 0}}},
      {&f.视频列表框, {{"ID", 0}, {"影片名称", 423}, {"影片大小", 80}, {"path", 0}, {"MD5", 0}}},
      {&f.离线列表框, {{"ID", 0}, {"影片名称", 423}, {"是否完成", 80}, {"task_id", 0}}},
      {&f.收藏列表框, {{"ID", 0}, {"影片名称", 423}, {"影片大小", 80}, {"path", 0}, {"MD5", 0}}},
  };
  for (const Columns& c : cases) {
    SCOPED_TRACE(c.list->Name());
    // Must hold before the loop, which uses the list's own count to index the expected columns.
    ASSERT_EQ(c.list->ColumnCount(), static_cast<int>(c.columns.size()));
    for (int i = 0; i < c.list->ColumnCount(); ++i) {
      EXPECT_EQ(c.list->ColumnTitle(i), c.columns[i].first);
      EXPECT_EQ(c.list->ColumnWidth(i), c.columns[i].second);
    }
    EXPECT_EQ(c.list->RowCount(), 0);
  }
}

TEST_F(MainWindowForm, PopupMenusAndTheirItems) {
  ASSERT_TRUE(f.Load());
  struct Menu {
    ui::PopupMenu* menu;
    const char* title;
    std::vector<std::string> items;
  };
  const Menu cases[] = {
      {&f.右键菜单, "右键菜单", {"加入百度云", "破解迅雷", "-", "加入收藏", "复制地址", "-", "退出软件"}},
      {&f.视频列表菜单, "视频列表菜单", {"双击播放", "刷新列表", "-", "删除文件", "清空所有"}},
      {&f.离线列表菜单, "离线列表菜单", {"刷新列表", "-", "删除此文件", "删除已完成", "删除未完成"}},
      {&f.收藏右键, "收藏右键", {"加入百度云", "破解迅雷", "-", "删除文件", "复制地址"}},
  };
  for (const Menu& m : cases) {
    SCOPED_TRACE(m.title);
    EXPECT_EQ(m.menu->Title(), m.title);
    // Every menu belongs to the window, also those whose names refer to one of the lists.
    EXPECT_EQ(m.menu->Owner(), &f.window);
    std::vector<std::string> captions;
    // The separators are collected too, so the comparison covers where the groups of items begin
    // and end.
    for (const ui::MenuItem& item : m.menu->Items()) captions.push_back(item.caption);
    EXPECT_EQ(captions, m.items);
  }
}

// What the window shows when it first shows: the top row's shown buttons
// and label, the timer, the first main page with its buttons and the second
// container's home page. Not the status box, which lies right of the window.
const std::vector<std::string>& FirstSight() {
  // The order doesn't matter, as the names are either sorted or searched. Hidden controls of the
  // top row, such as 关闭电视直播, are left out, and so is everything on a page that is not the first.
  static const std::vector<std::string> names = {
      "关闭窗口BN",       "最小化BN",       "我的影片BN",  "影片搜索BN",      "电视直播BN",
      "版本号标签",       "时钟1",          "A高级选择夹", "云在线播放器BN",  "登录百度账号BN",
      "百度云播放记录BN", "正在下载文件BN", "我的收藏BN",  "B我的影片选择夹", "云播放背景框",
      "云播地址框",       "云播BN",         "背景框",      "网页公告区",
  };
  return names;
}

// Gives the expected answer from the name alone; the form's method of the same name takes the
// control itself and is compared with this one.
bool OnFirstSight(const std::string& name) {
  const auto& names = FirstSight();
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The window is shown once what it shows first exists; every other control
// is made after that and before onShown, which comes once.
TEST_F(MainWindowForm, CreatedRaisedForTheFirstSightAndShownOnceAllControlsExist) {
  int created = 0;
  int shown = 0;
  int pageChanges = 0;
  std::vector<std::string> existedAtCreation;
  // The flags start with the opposite of what is expected, so a handler that never ran can't pass
  // for one that saw the right state.
  bool menusExisted = false;
  bool visibleAtCreation = true;
  bool allExistedWhenShown = false;
  bool visibleWhenShown = false;
  int columnsWhenShown = 0;
  // The state has to be recorded inside the handler, because by the time Load returns all controls
  // exist and the window is shown.
  f.window.onCreated = [&] {
    ++created;
    for (ui::Control* c : hl::AllControls())
      if (c != &f.window) existedAtCreation.push_back(c->Name());
    // One menu stands for the four: menus are not in AllControls and have to be asked directly.
    menusExisted = f.收藏右键.Exists();
    visibleAtCreation = f.window.Visible();
  };
  f.window.onShown = [&] {
    ++shown;
    allExistedWhenShown = hl::AllControls().size() == Layout().size() + 1;
    visibleWhenShown = f.window.Visible();
    // A list can exist before its columns do, so the count shows that the list was also filled in
    // by the time of onShown.
    columnsWhenShown = f.收藏列表框.ColumnCount();
  };
  // Bound before Load on purpose: adding pages and settling on the first one must not look like a
  // change made by the user.
  f.A高级选择夹.onPageChanged = [&] { ++pageChanges; };
  f.B我的影片选择夹.onPageChanged = [&] { ++pageChanges; };
  ASSERT_TRUE(f.Load());
  // The second call succeeds but raises neither event again, which the two counts of 1 below
  // confirm.
  ASSERT_TRUE(f.Load()) << "loading a loaded form does nothing";
  EXPECT_EQ(created, 1);
  EXPECT_EQ(shown, 1);
  // Both sides are sorted because only which controls exist is checked, not the order in which
  // they were made.
  std::sort(existedAtCreation.begin(), existedAtCreation.end());
  std::vector<std::string> expected = FirstSight();
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(existedAtCreation, expected);
  EXPECT_TRUE(menusExisted);
  EXPECT_FALSE(visibleAtCreation);
  EXPECT_TRUE(allExistedWhenShown);
  EXPECT_TRUE(visibleWhenShown);
  EXPECT_EQ(columnsWhenShown, 5);
  EXPECT_EQ(pageChanges, 0) << "no page-change handling at creation";
  f.A高级选择夹.SetCurrentPage(1);
  EXPECT_EQ(pageChanges, 1) << "handlers bound before Load stay bound";
}

// The form answers which controls it makes first, also before it is loaded
// (the first pictures are decoded while it is being made).
TEST_F(MainWindowForm, KnowsWhichControlsItShowsFirst) {
  // A second form that is never loaded, so its members are handles without controls. The answer
  // for them must come from the form's own knowledge and not from what the backend has made.
  MainWindow unloaded;
  ASSERT_TRUE(f.Load());
  EXPECT_TRUE(unloaded.OnFirstSight(unloaded.window));
  EXPECT_TRUE(f.OnFirstSight(f.window));
  for (const Expected& e : Layout()) {
    SCOPED_TRACE(e.name);
    ui::Control* c = hl::Find(e.name, &f.window);
    ASSERT_NE(c, nullptr);
    // Checked for every row in both directions, so a control that is wrongly counted as shown
    // first fails just like one that is missing.
    EXPECT_EQ(f.OnFirstSight(*c), OnFirstSight(e.name));
  }
  EXPECT_TRUE(unloaded.OnFirstSight(unloaded.网页公告区));
  // Each of these is left out for its own reason: the prompt box and the close button start
  // hidden, and the search box lies on the second page.
  EXPECT_FALSE(unloaded.OnFirstSight(unloaded.提示框));
  EXPECT_FALSE(unloaded.OnFirstSight(unloaded.关闭电视直播));
  EXPECT_FALSE(unloaded.OnFirstSight(unloaded.搜索内容框));
  // The box starts at 705 and the window is 700 wide, so it is out of sight although it is not
  // hidden.
  EXPECT_FALSE(unloaded.OnFirstSight(unloaded.判断状态)) << "right of the window";
}

TEST_F(MainWindowForm, PagesDecideWhatTheUserCanReach) {
  ASSERT_TRUE(f.Load());
  EXPECT_TRUE(hl::Click(f.云在线播放器BN));
  // The button is not on the page directly but in a box on page 1, so the current page has to be
  // judged through its parent.
  EXPECT_FALSE(hl::Click(f.搜索BN)) << "the search page is not current";
  f.A高级选择夹.SetCurrentPage(1);
  EXPECT_TRUE(hl::Click(f.搜索BN));
  EXPECT_FALSE(hl::Click(f.云在线播放器BN));
  // This button is a child of the window and not of the tabbed container, so changing the page
  // doesn't affect it.
  EXPECT_TRUE(hl::Click(f.关闭窗口BN)) << "the top buttons lie above the pages";
}

}  // namespace
}  // namespace vexo
