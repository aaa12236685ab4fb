/*
 * Holds the expected layout of the main window as one table that tests can walk through. A row
 * names a control and carries two functions that, given a MainWindow, return the control and its
 * parent, next to the values to compare with. The table itself touches no window: a control is
 * looked up only when a caller runs a row's function on a window of its own. The list is built on
 * the first call and shared by later ones.
 */
#include "main_window_layout.h"

namespace vexo::test {

// Makes one row from member names. The member is used twice: turned into a string for the name,
// and as code in a function that returns it by reference, so a renamed member fails to compile
// here instead of leaving a stale name. For example, ROW(搜索BN, 影片搜索背景框, -1, 434, 18, 82, 34,
// false) gives the name "搜索BN", functions returning f.搜索BN and f.影片搜索背景框, page -1, the place {434,
// 18, 82, 34} and not hidden.
#define ROW(member, parentMember, page, l, t, w, h, hidden)                                                  \
  LayoutRow {                                                                                                \
#member,                                                                                                 \
        [](MainWindow &                                                                                      \
           f) -> ui::Control& { return f.member; }, [](MainWindow &                                          \
                                                       f) -> ui::Control& { return f.parentMember; }, page,  \
                                                                                                   {l, t, w, \
                                                                                                    h },     \
                                                                                                    hidden   \
  }

// The layout of the main window, as the product describes it.
const std::vector<LayoutRow>& MainWindowLayout() {
  // A parent's row comes before those of its children; window, the outermost parent, has no row.
  // The page counts from 0 for children of the two tabbed controls, A高级选择夹 and B我的影片选择夹, and is -1
  // elsewhere. Places count from the parent and may reach outside it: 超级列表框1, at -1, -3 and 537
  // wide in a parent 535 wide, sticks out by 1 on the left and right. The hidden flag is the
  // control's own: the parts of 提示框 have false although 提示框 itself starts hidden.
  static const std::vector<LayoutRow> rows = {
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
  // The reference stays valid until the program ends, so callers may keep it or pointers to its
  // rows.
  return rows;
}

#undef ROW

}  // namespace vexo::test
