/*
 * Connects the window's offline controls to the jobs that serve them, and the search results to
 * StartAddTaskJob through a hook. A right click only opens a list's menu; the picked entry then
 * starts the reload or deletion.
 */
#include "cloud/offline_bind.h"

#include "app/main_window.h"
#include "cloud/offline_add.h"
#include "cloud/tasks_jobs.h"
#include "cloud/videos_jobs.h"
#include "search/search_hooks.h"

namespace vexo {
namespace {

constexpr int kEnterKey = 13;

}  // namespace

void BindOfflineHandlers(MainWindow& form) {
  // "加入百度云" of the search results.
  StartAddTaskHook = StartAddTaskJob;
  form.提交BN.onClick = SubmitOfflineCaptcha;
  // Other keys reach the box as usual.
  form.提交验证码.onKeyDown = [](int key) {
    // Enter takes the same path as 提交BN, so both send the link that asked for the captcha.
    if (key == kEnterKey) SubmitOfflineCaptcha();
  };

  form.离线列表框.onRightClick = ShowTaskMenu;
  form.离线列表菜单.OnPick("刷新列表", RefreshTaskList);
  form.离线列表菜单.OnPick("删除此文件", DeleteSelectedTask);
  form.离线列表菜单.OnPick("删除已完成", DeleteFinishedTasks);
  form.离线列表菜单.OnPick("删除未完成", DeleteUnfinishedTasks);

  form.视频列表框.onRightClick = ShowVideoMenu;
  form.视频列表菜单.OnPick("刷新列表", RefreshVideoList);
  form.视频列表菜单.OnPick("删除文件", DeleteCloudFile);
  form.视频列表菜单.OnPick("清空所有", ClearCloudFolder);
}

}  // namespace vexo
