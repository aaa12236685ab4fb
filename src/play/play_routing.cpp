/*
 * Turns a pasted address, a cloud file or a magnet link from a list into a navigation of 正在播放浏览器.
 * The play actions store CurrentLink and PlayMode, then PlayCurrentLink clears the web cache,
 * switches the page and navigates. In external mode the browser stays hidden behind a loading
 * picture until WatchPlayerStatus has gathered the marker in 判断状态; in cloud mode it is shown at
 * once.
 */
#include "play/play_routing.h"

#include "app/globals.h"
#include "app/hosts.h"
#include "app/main_window.h"
#include "app/pages.h"
#include "app/prompt.h"
#include "app/result_link.h"
#include "play/web_cache_clearing.h"
#include "web/encoding.h"
#include "web/text.h"

namespace vexo {
namespace {

constexpr int kHashColumn = 3;
constexpr int kVideoKeyColumn = 0;
constexpr int kVideoPathColumn = 3;
constexpr int kVideoMd5Column = 4;

std::string SelectedCell(const ui::ListView& list, int column) {
  return list.Cell(list.Selection(), column);
}

// "破解迅雷" of either list: the row's magnet link through the external page.
void PlayMagnetOf(const ui::ListView& list) {
  CurrentLink.Set(UrlEncode(ResultLink(SelectedCell(list, kHashColumn))));
  PlayMode.Set(kPlayModeExternal);
  PlayCurrentLink();
}

}  // namespace

std::string PlayApiUrl() {
  return std::string("http://") + hosts::PlayApiHost + "/playapi.php?method=high&u=";
}

std::string CloudPlayerUrl() {
  return std::string("http://") + hosts::CloudApiHost +
         "/res/static/thirdparty/guanjia/guanjia_play.html?path=";
}

void PlayCurrentLink() {
  // Counts the plays begun: one begun while this one waits for the cache is
  // the one the browser shows.
  static unsigned plays = 0;
  const unsigned play = ++plays;
  MainWindow& form = MainForm();
  // Text gathered for the previous play is dropped, or it could already hold the marker and reveal
  // the browser too early.
  form.判断状态.SetText("");
  form.正在播放BN.Show();
  // Link and mode are copied before the wait, since a handler that runs inside it may set both for
  // another play.
  const std::string link = CurrentLink.Get();
  const std::string mode = PlayMode.Get();
  ClearWebCacheAnswering();
  // If play 1 waits and a second click makes plays 2, play 1 finds 1 != 2 when it resumes and
  // stops without navigating.
  if (play != plays) return;
  // Already on page 3: no page change, so the page-change handling is not run again.
  form.A高级选择夹.SetCurrentPage(kPageNowPlaying);
  if (mode == kPlayModeCloud) {
    form.载入图片框.Hide();
    form.正在播放浏览器.Show();
    form.正在播放浏览器.Navigate(link);
  } else {
    form.载入图片框.Show();
    form.正在播放浏览器.Hide();
    form.正在播放浏览器.Navigate(PlayApiUrl() + link);
  }
}

void PlayPastedLink() {
  MainWindow& form = MainForm();
  const std::string text = form.云播地址框.Text();
  if (text.empty() || text == kCloudPlayPlaceholder) {
    ShowPrompt();
    form.提示框提示标签.SetText(kNoVideoAddressText);
    HidePromptLater();
    return;
  }
  PlayMode.Set(kPlayModeExternal);
  CurrentLink.Set(UrlEncode(text));
  PlayCurrentLink();
}

void PlayCloudVideo() {
  const ui::ListView& list = MainForm().视频列表框;
  // An empty key cell ends the action before the globals are touched, so the current link and mode
  // stay as they are.
  if (SelectedCell(list, kVideoKeyColumn).empty()) return;
  CurrentLink.Set(CloudPlayerUrl() + UrlEncode(SelectedCell(list, kVideoPathColumn)) +
                  "&md5=" + SelectedCell(list, kVideoMd5Column));
  PlayMode.Set(kPlayModeCloud);
  PlayCurrentLink();
}

void PlayResultLink() {
  PlayMagnetOf(MainForm().超级列表框1);
}

void PlayFavoriteLink() {
  PlayMagnetOf(MainForm().收藏列表框);
}

void WatchPlayerStatus(const std::string& statusText) {
  if (PlayMode.Get() != kPlayModeExternal) return;
  MainWindow& form = MainForm();
  // Texts are joined because the marker may arrive in pieces: three "完成" in a row complete it,
  // while another text between them breaks the run.
  const std::string heard = form.判断状态.Text() + statusText;
  form.判断状态.SetText(heard);
  if (Find(heard, kPlayCompletionMarker) != -1) {
    form.载入图片框.Hide();
    form.正在播放浏览器.Show();
  } else {
    form.载入图片框.Show();
  }
}

bool BlockContextMenu() {
  return false;
}

}  // namespace vexo
