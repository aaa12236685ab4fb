// The main window form: every control of the layout as a member named by the
// form's own name, created from one table in main_window.cpp.
//
// Build: the three window forms (this one, popup_host_window.h and
// updater_window.h) make the library vexo_form in src/app/form/, which
// depends only on vexo_ui; src/ui/CMakeLists.txt adds it, so every subsystem
// can link vexo_form without a cycle through vexo_app. Do not add it again.
//
// Handlers are bound to the members' event slots before Load(); Load()
// creates the window and the controls it shows first, raises
// window.onCreated, shows the window, creates the other controls and raises
// window.onShown.
#pragma once

#include <string_view>

#include "ui/controls.h"

namespace vexo {

class MainWindow {
 public:
  MainWindow() = default;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Creates the window, the controls it shows first (OnFirstSight) and the
  // four menus, and raises window.onCreated; then shows the window, drawn
  // whole, creates the other controls (the pages not shown, the hidden ones
  // and those outside the window)
  // and raises window.onShown, all before the window takes any input. False
  // when the window or a control cannot be made (what was made is destroyed again).
  bool Load();
  // Whether the control is one the window shows when it first shows: made
  // before the window is shown. The others are made right after it is drawn.
  bool OnFirstSight(const ui::Control& control);
  bool Loaded() const { return window.Exists(); }

  // The window's place on the screen, in logical pixels.
  static constexpr ui::Rect kPlace{50, 50, 700, 455};
  ui::Window window;  // "Vexo云播放影音盒", 700 x 455 at 50, 50

  // Along the top edge.
  ui::PictureButton 关闭窗口BN;
  ui::PictureButton 最小化BN;
  ui::PictureButton 我的影片BN;
  ui::PictureButton 影片搜索BN;
  ui::PictureButton 电视直播BN;
  ui::PictureButton 关闭电视直播;
  ui::PictureButton 正在播放BN;
  ui::PictureButton 关闭正在播放;
  ui::Label 版本号标签;
  ui::Timer 时钟1;       // 10000 ms in the form
  ui::TextBox 判断状态;  // outside the visible width

  // The prompt box and its children, back to front.
  ui::PictureBox 提示框;
  ui::Label 提示框背景B;
  ui::Label 提示框背景A;
  ui::Label 提示框背景A1;
  ui::PictureBox 图片框2;
  ui::Label 提示框提示标签;
  ui::Canvas 画板1;
  ui::TextBox 提交验证码;
  ui::PictureButton 提交BN;

  // Main pages: "我的影片", "影片搜索", "电视直播", "正在播放".
  ui::TabControl A高级选择夹;

  // Page 0: side buttons and the second container.
  ui::PictureButton 云在线播放器BN;
  ui::PictureButton 登录百度账号BN;
  ui::PictureButton 百度云播放记录BN;
  ui::PictureButton 正在下载文件BN;
  ui::PictureButton 我的收藏BN;
  // Pages: "首页", "登录百度", "云播记录", "正在下载", "我的收藏".
  ui::TabControl B我的影片选择夹;

  // Page 1: search.
  ui::PictureBox 影片搜索背景框;
  ui::TextBox 搜索内容框;
  ui::PictureButton 搜索BN;
  ui::PictureBox 图片框1;
  ui::ListView 超级列表框1;
  ui::Label 搜索状态提示;
  ui::TextBox 页数;
  ui::PictureButton 加载更多BN;
  ui::PictureBox 右侧广告背景框;
  ui::WebBrowser 右侧广告浏览器;

  // Page 2: live TV.
  ui::PictureBox 电视直播背景框;
  ui::WebBrowser 电视直播浏览;

  // Page 3: now playing.
  ui::PictureBox 正在播放背景框;
  ui::PictureBox 载入图片框;
  ui::WebBrowser 正在播放浏览器;

  // Second container, page 0: home.
  ui::PictureBox 云播放背景框;
  ui::TextBox 云播地址框;
  ui::Label 云播BN;
  ui::PictureBox 背景框;
  ui::WebBrowser 网页公告区;

  // Page 1: login.
  ui::PictureBox 登录百度背景框;
  ui::TextBox 用户名;
  ui::TextBox 密码;
  ui::TextBox 验证码;
  ui::Canvas 画板2;
  ui::PictureBox 百度按钮背景框;
  ui::PictureButton 记住账号BN;
  ui::PictureButton 登录百度BN;
  ui::PictureButton 注册百度BN;
  ui::Label 提示标签;

  // Page 2: cloud videos.
  ui::PictureBox 百度云播记录背景框;
  ui::PictureBox 视频列表背景框;
  ui::ListView 视频列表框;

  // Page 3: offline tasks.
  ui::PictureBox 正在下载背景框;
  ui::PictureBox 离线列表背景框;
  ui::ListView 离线列表框;

  // Page 4: favourites.
  ui::PictureBox 我的收藏背景框;
  ui::PictureBox 收藏背景框;
  ui::ListView 收藏列表框;

  // Pop-up menus, items as in the form ("-" separators included).
  ui::PopupMenu 右键菜单;
  ui::PopupMenu 视频列表菜单;
  ui::PopupMenu 离线列表菜单;
  ui::PopupMenu 收藏右键;
};

// The one main window of the program.
MainWindow& MainForm();

// The child window number of the main window's control with this form name
// (GBK), 0 for no such control: what another process looks the control up by.
int MainWindowControlId(std::string_view name);

}  // namespace vexo
