/*
 * Builds the main window from one table of rows, each tying a member control to its parent, place,
 * text and style. Load makes the window, then the rows in two passes: those seen first, and the
 * rest once the window is shown. The table and the first-sight flags are worked out once and kept;
 * flag i speaks of row i, so both must keep the same order and length. The menus are made between
 * the passes and the list columns after both, when the things they belong to exist.
 */
#include "app/form/main_window.h"

#include <array>
#include <span>

#include "app/form/form_table.h"
#include "platform/startup_trace.h"

namespace vexo {
namespace {

using R = form::Row<MainWindow>;
using ui::kCheckable;
using ui::kHandCursor;
using ui::kPassword;
using ui::kTransparent;

// A row of the layout: the member, its parent member, the page of a tabbed
// parent (-1 otherwise), left, top, width, height. The name is the member's.
#define VEXO_ROW(member, parent, page, left, top, width, height) \
  R::Of<&MainWindow::member, &MainWindow::parent>(#member, page, {left, top, width, height})

constexpr ui::Color kPromptFrame = ui::Rgb(0x2B, 0x7C, 0xD3);
constexpr ui::Color kPromptFace = ui::Rgb(0xF3, 0xF8, 0xFE);

// The whole layout, parents before children.
std::vector<R> Layout() {
  // Places are relative to the parent: 记住账号BN at 0, 10 inside 百度按钮背景框 at 210, 167 stands at 210,
  // 177 of the login page. Page numbers count from 0 in the order of the parent's Pages list.
  std::vector<R> rows;
  rows.push_back(VEXO_ROW(关闭窗口BN, window, -1, 665, 0, 32, 23).Spoken("关闭"));
  rows.push_back(VEXO_ROW(最小化BN, window, -1, 601, 0, 32, 23).Spoken("最小化"));
  rows.push_back(VEXO_ROW(我的影片BN, window, -1, 16, 15, 160, 40).Spoken("我的影片"));
  rows.push_back(VEXO_ROW(影片搜索BN, window, -1, 177, 15, 120, 40).Spoken("影片搜索"));
  rows.push_back(VEXO_ROW(电视直播BN, window, -1, 298, 15, 120, 40).Spoken("电视直播"));
  // Lies inside 电视直播BN, which spans 298 to 418 while this spans 399 to 413, so the two rows must
  // move together. The pair for 正在播放 is laid out alike: 520 to 534 within 419 to 539.
  rows.push_back(VEXO_ROW(关闭电视直播, window, -1, 399, 17, 14, 16)
                     .Spoken("关闭电视直播")
                     .WithStyle(kHandCursor)
                     .Hidden());
  rows.push_back(VEXO_ROW(正在播放BN, window, -1, 419, 15, 120, 40).Spoken("正在播放").Hidden());
  rows.push_back(VEXO_ROW(关闭正在播放, window, -1, 520, 17, 14, 16)
                     .Spoken("关闭正在播放")
                     .WithStyle(kHandCursor)
                     .Hidden());
  // Light text: the label lies on the dark header of the background picture.
  rows.push_back(VEXO_ROW(版本号标签, window, -1, 641, 30, 100, 24)
                     .WithStyle(kTransparent)
                     .Colors(ui::Rgb(0xC8, 0xD3, 0xE6), ui::kDefaultColor));
  // A timer takes no room, so its place is all zeros, but it needs a row all the same because
  // CreateRows works from the table.
  rows.push_back(VEXO_ROW(时钟1, window, -1, 0, 0, 0, 0));
  rows.push_back(VEXO_ROW(判断状态, window, -1, 705, 400, 280, 24));

  rows.push_back(VEXO_ROW(A高级选择夹, window, -1, 1, 55, 698, 374)
                     .Pages({"我的影片", "影片搜索", "电视直播", "正在播放"}));
  rows.push_back(VEXO_ROW(云在线播放器BN, A高级选择夹, 0, 0, 0, 174, 39).Spoken("云在线播放器"));
  rows.push_back(VEXO_ROW(登录百度账号BN, A高级选择夹, 0, 0, 40, 174, 39).Spoken("登录百度账号"));
  rows.push_back(VEXO_ROW(百度云播放记录BN, A高级选择夹, 0, 0, 80, 174, 39).Spoken("百度云播放记录"));
  rows.push_back(VEXO_ROW(正在下载文件BN, A高级选择夹, 0, 0, 120, 174, 39).Spoken("正在下载文件"));
  rows.push_back(VEXO_ROW(我的收藏BN, A高级选择夹, 0, 0, 160, 174, 39).Spoken("我的收藏"));
  // Shares page 0 with the side buttons and covers their column too. They end at 174, so the boxes
  // and fields on its page backgrounds start at 175 or further right.
  rows.push_back(VEXO_ROW(B我的影片选择夹, A高级选择夹, 0, 0, 0, 698, 374)
                     .Pages({"首页", "登录百度", "云播记录", "正在下载", "我的收藏"}));

  rows.push_back(VEXO_ROW(影片搜索背景框, A高级选择夹, 1, 0, 0, 698, 374));
  rows.push_back(VEXO_ROW(搜索内容框, 影片搜索背景框, -1, 28, 19, 400, 32)
                     .Text("请输入搜索内容")
                     .Colors(ui::kPlaceholderGrey, ui::kWhite));
  rows.push_back(VEXO_ROW(搜索BN, 影片搜索背景框, -1, 434, 18, 82, 34).Spoken("搜索"));
  rows.push_back(VEXO_ROW(图片框1, 影片搜索背景框, -1, 0, 101, 535, 237));
  // Larger than its parent of 535 x 237, so its edges fall outside: 1 on the left, 3 at the top,
  // and 1 each on the right and at the bottom (-1 + 537 = 536, -3 + 241 = 238).
  rows.push_back(VEXO_ROW(超级列表框1, 图片框1, -1, -1, -3, 537, 241));
  rows.push_back(VEXO_ROW(搜索状态提示, 影片搜索背景框, -1, 10, 343, 357, 28).WithStyle(kTransparent));
  rows.push_back(VEXO_ROW(页数, 影片搜索背景框, -1, 431, 345, 16, 20).Text("1").Hidden());
  rows.push_back(VEXO_ROW(加载更多BN, 影片搜索背景框, -1, 452, 342, 80, 28).Spoken("加载更多").Hidden());
  rows.push_back(VEXO_ROW(右侧广告背景框, 影片搜索背景框, -1, 536, 0, 162, 374));
  rows.push_back(VEXO_ROW(右侧广告浏览器, 右侧广告背景框, -1, -1, -1, 164, 376));

  rows.push_back(VEXO_ROW(电视直播背景框, A高级选择夹, 2, 0, 0, 698, 374));
  // Reaches to -1 + 717 = 716 in a parent 698 wide, so a strip of 18 on the right is cut off.
  rows.push_back(VEXO_ROW(电视直播浏览, 电视直播背景框, -1, -1, -1, 717, 376));

  rows.push_back(VEXO_ROW(正在播放背景框, A高级选择夹, 3, 0, 0, 698, 374));
  rows.push_back(VEXO_ROW(载入图片框, 正在播放背景框, -1, 0, 0, 700, 376));
  rows.push_back(VEXO_ROW(正在播放浏览器, 正在播放背景框, -1, -1, -1, 700, 376).Hidden());

  rows.push_back(VEXO_ROW(云播放背景框, B我的影片选择夹, 0, 0, 0, 698, 374));
  rows.push_back(VEXO_ROW(云播地址框, 云播放背景框, -1, 196, 18, 400, 34)
                     .Text("支持磁力链/ED2K/迅雷/旋风/快车/http/mms/rtsp链接")
                     .Colors(ui::kPlaceholderGrey, ui::kWhite));
  rows.push_back(VEXO_ROW(云播BN, 云播放背景框, -1, 599, 18, 83, 34)
                     .Spoken("云播")
                     .WithStyle(kTransparent | kHandCursor));
  rows.push_back(VEXO_ROW(背景框, 云播放背景框, -1, 175, 70, 523, 304));
  rows.push_back(VEXO_ROW(网页公告区, 背景框, -1, -1, -1, 526, 306));

  rows.push_back(VEXO_ROW(登录百度背景框, B我的影片选择夹, 1, 0, 0, 698, 374));
  rows.push_back(VEXO_ROW(用户名, 登录百度背景框, -1, 249, 74, 200, 40));
  rows.push_back(VEXO_ROW(密码, 登录百度背景框, -1, 249, 121, 200, 40).WithStyle(kPassword));
  rows.push_back(VEXO_ROW(验证码, 登录百度背景框, -1, 249, 168, 95, 40));
  rows.push_back(VEXO_ROW(画板2, 登录百度背景框, -1, 350, 167, 100, 42));
  // Covers 210 to 455 across and 167 to 257 down, the area in which 验证码 and 画板2 also lie. A change
  // to the place or the order of one of the three affects the others.
  rows.push_back(VEXO_ROW(百度按钮背景框, 登录百度背景框, -1, 210, 167, 245, 90));
  rows.push_back(
      VEXO_ROW(记住账号BN, 百度按钮背景框, -1, 0, 10, 67, 16).Spoken("记住账号").WithStyle(kCheckable));
  rows.push_back(VEXO_ROW(登录百度BN, 百度按钮背景框, -1, 0, 42, 98, 40).Spoken("登录"));
  rows.push_back(VEXO_ROW(注册百度BN, 百度按钮背景框, -1, 150, 42, 98, 40).Spoken("注册"));
  rows.push_back(VEXO_ROW(提示标签, 登录百度背景框, -1, 186, 337, 500, 35)
                     .Text("软件需要百度云的支持，请先使用百度账号登录！如果没有，请先注册一个账号。")
                     .WithStyle(kTransparent));

  rows.push_back(VEXO_ROW(百度云播记录背景框, B我的影片选择夹, 2, 0, 0, 698, 374));
  // Runs past the page bottom (31 + 374 = 405 against 374), but the list inside ends exactly on
  // it: 31 - 2 + 345 = 374. The offline and favourites pages use the same heights.
  rows.push_back(VEXO_ROW(视频列表背景框, 百度云播记录背景框, -1, 175, 31, 522, 374));
  rows.push_back(VEXO_ROW(视频列表框, 视频列表背景框, -1, -1, -2, 523, 345));

  rows.push_back(VEXO_ROW(正在下载背景框, B我的影片选择夹, 3, 0, 0, 698, 374));
  rows.push_back(VEXO_ROW(离线列表背景框, 正在下载背景框, -1, 175, 31, 522, 374));
  rows.push_back(VEXO_ROW(离线列表框, 离线列表背景框, -1, -1, -2, 522, 345));

  rows.push_back(VEXO_ROW(我的收藏背景框, B我的影片选择夹, 4, 0, 0, 698, 374));
  rows.push_back(VEXO_ROW(收藏背景框, 我的收藏背景框, -1, 175, 31, 522, 374));
  rows.push_back(VEXO_ROW(收藏列表框, 收藏背景框, -1, -1, -2, 523, 345));

  // The prompt box last, so that it lies above every page when shown.
  rows.push_back(VEXO_ROW(提示框, window, -1, 704, 55, 280, 40).Hidden());
  // The frame colour shows wherever the two faces leave it bare: a border of 1 and a line at 39
  // between them. At the box's height of 40 only the upper face is seen; the row with 提交验证码 starts
  // at 43 and needs the box grown to 79.
  rows.push_back(VEXO_ROW(提示框背景B, 提示框, -1, 0, 0, 280, 79).Colors(ui::kDefaultColor, kPromptFrame));
  rows.push_back(VEXO_ROW(提示框背景A, 提示框, -1, 1, 1, 278, 38).Colors(ui::kDefaultColor, kPromptFace));
  rows.push_back(VEXO_ROW(提示框背景A1, 提示框, -1, 1, 40, 278, 38).Colors(ui::kDefaultColor, kPromptFace));
  rows.push_back(VEXO_ROW(图片框2, 提示框, -1, 5, 5, 30, 30));
  rows.push_back(VEXO_ROW(提示框提示标签, 提示框, -1, 40, 9, 232, 24)
                     .Text("程序正在分析数据，请耐心等待......")
                     .Colors(ui::kBlack, kPromptFace));
  rows.push_back(VEXO_ROW(画板1, 提示框, -1, 5, 43, 100, 32));
  rows.push_back(VEXO_ROW(提交验证码, 提示框, -1, 109, 44, 80, 30));
  rows.push_back(VEXO_ROW(提交BN, 提示框, -1, 193, 44, 82, 30).Spoken("提交"));
  return rows;
}

#undef VEXO_ROW

struct ColumnRow {
  const char* title;
  int width;
  ui::Align align;
};

// Column sets of the four lists; width 0 marks a hidden data column.
// Constant tables: nothing of them is built before the program starts.
constexpr ColumnRow kResultColumns[] = {
    {"ID", 0, ui::Align::Left},
    {"文件名称", 435, ui::Align::Left},
    {"文件尺寸", 82, ui::Align::Center},
    {"Hash值", 0, ui::Align::Left},
};
// The visible widths add up to 423 + 80 = 503 in a list 523 wide, which leaves 20 free. A column's
// place in the table is its place in the list, so a new one in the middle shifts those after it.
constexpr ColumnRow kVideoColumns[] = {
    {"ID", 0, ui::Align::Left},   {"影片名称", 423, ui::Align::Left}, {"影片大小", 80, ui::Align::Center},
    {"path", 0, ui::Align::Left}, {"MD5", 0, ui::Align::Left},
};
constexpr ColumnRow kTaskColumns[] = {
    {"ID", 0, ui::Align::Left},
    {"影片名称", 423, ui::Align::Left},
    {"是否完成", 80, ui::Align::Center},
    {"task_id", 0, ui::Align::Left},
};
constexpr ColumnRow kFavoriteColumns[] = {
    {"ID", 0, ui::Align::Left},   {"影片名称", 423, ui::Align::Left}, {"影片大小", 80, ui::Align::Center},
    {"path", 0, ui::Align::Left}, {"MD5", 0, ui::Align::Left},
};

// Adds to what the list already has, so it must run once for each time the list is made.
void AddColumns(ui::ListView& list, std::span<const ColumnRow> columns) {
  for (const ColumnRow& c : columns) list.AddColumn(c.title, c.width, c.align);
}

// Needs f.window to exist, since each menu is created on it.
void CreateMenus(MainWindow& f) {
  f.右键菜单.Create(f.window, "右键菜单",
                    {"加入百度云", "破解迅雷", "-", "加入收藏", "复制地址", "-", "退出软件"});
  f.视频列表菜单.Create(f.window, "视频列表菜单", {"双击播放", "刷新列表", "-", "删除文件", "清空所有"});
  f.离线列表菜单.Create(f.window, "离线列表菜单",
                        {"刷新列表", "-", "删除此文件", "删除已完成", "删除未完成"});
  f.收藏右键.Create(f.window, "收藏右键", {"加入百度云", "破解迅雷", "-", "删除文件", "复制地址"});
}

constexpr int kUpdateCheckDelayMs = 10000;  // the update check waits this long after start

// The form's rows, and which of them the window shows first: worked out once.
const std::vector<R>& Rows() {
  // Built on the first call and kept until the program ends, so references to it stay valid.
  static const std::vector<R> rows = Layout();
  return rows;
}
const std::vector<bool>& FirstSight(MainWindow& form) {
  // The form is used on the first call only; later calls return the stored flags whatever they
  // pass. The flags describe the layout as written, not what is visible now.
  static const std::vector<bool> shown =
      form::FirstSightRows<MainWindow>(form, Rows(), MainWindow::kPlace.width, MainWindow::kPlace.height);
  return shown;
}

}  // namespace

bool MainWindow::Load() {
  // A second call changes nothing and raises no event again.
  if (Loaded()) return true;
  ui::WindowSpec desc;
  desc.name = "主窗口";
  desc.caption = "Vexo云播放影音盒";
  desc.place = kPlace;
  if (!window.Create(desc)) return false;
  platform::NoteStartupStep("main window made");
  const std::vector<R>& rows = Rows();
  const std::vector<bool>& firstSight = FirstSight(*this);
  if (!form::CreateRows<MainWindow>(*this, rows, firstSight)) {
    window.Destroy();
    return false;
  }
  platform::NoteStartupStep("first controls made");
  CreateMenus(*this);
  时钟1.SetInterval(kUpdateCheckDelayMs);
  // Handlers run here with the menus and the first controls made, but before the second pass: they
  // must not count on a control for which OnFirstSight is false.
  form::Raise(window.onCreated);
  window.Show();
  // Made once the window has been drawn, before it takes any input: the
  // other pages, the hidden controls and those outside the window, which
  // nothing on screen waits for.
  std::vector<bool> rest(firstSight.size());
  // The exact complement of the first pass, so that each row is made once and none is left out.
  for (size_t i = 0; i < rest.size(); ++i) rest[i] = !firstSight[i];
  if (!form::CreateRows<MainWindow>(*this, rows, rest)) {
    // Here onCreated has already been raised and the window shown, so a false result does not mean
    // that no handler has run.
    window.Destroy();
    return false;
  }
  // Only after both passes is each list sure to exist, whichever pass made it. The columns are in
  // place before onShown, whose handlers may fill the lists.
  AddColumns(超级列表框1, kResultColumns);
  AddColumns(视频列表框, kVideoColumns);
  AddColumns(离线列表框, kTaskColumns);
  AddColumns(收藏列表框, kFavoriteColumns);
  form::Raise(window.onShown);
  return true;
}

bool MainWindow::OnFirstSight(const ui::Control& control) {
  const std::vector<R>& rows = Rows();
  const std::vector<bool>& firstSight = FirstSight(*this);
  for (size_t i = 0; i < rows.size(); ++i) {
    // Compared by address, so the control must be this form's own member, not a copy.
    if (&rows[i].control(*this) == &control) return firstSight[i];
  }
  // The window has no row of its own but counts as seen first; a control found nowhere gives
  // false.
  return &control == &window;
}

int MainWindowControlId(std::string_view name) {
  // Works from the table and the name alone, so the form need not be loaded.
  return form::RowControlId<MainWindow>(Rows(), name);
}

MainWindow& MainForm() {
  static MainWindow form;
  return form;
}

}  // namespace vexo
