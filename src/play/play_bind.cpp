/*
 * Connects the events of the main window and the pop-up host to the playback functions that answer
 * them.
 */
#include "play/play_bind.h"

#include "app/form/popup_host_window.h"
#include "app/main_window.h"
#include "play/play_routing.h"
#include "play/popup_catch.h"

namespace vexo {

void BindPlayHandlers(MainWindow& form) {
  form.云播BN.onMouseDown = PlayPastedLink;
  form.视频列表框.onDoubleClick = PlayCloudVideo;
  form.视频列表菜单.OnPick("双击播放", PlayCloudVideo);
  form.右键菜单.OnPick("破解迅雷", PlayResultLink);
  form.收藏右键.OnPick("破解迅雷", PlayFavoriteLink);

  form.正在播放浏览器.onStatusTextChange = WatchPlayerStatus;
  form.正在播放浏览器.onNewWindow = CatchPopup;
  for (ui::WebBrowser* browser :
       {&form.正在播放浏览器, &form.电视直播浏览, &form.右侧广告浏览器, &form.网页公告区})
    browser->onDocumentContextMenu = BlockContextMenu;

  // PopupHostCreated starts the interval whose tick runs PopupHostTimer, so the two handlers only
  // work as a pair.
  PopupHostWindow& host = PopupHostForm();
  host.window.onCreated = PopupHostCreated;
  host.时钟1.onTick = PopupHostTimer;
}

}  // namespace vexo
