/*
 * Starts what a page of the movie container needs when it becomes current. The cloud and offline
 * lists put up a loading prompt and are fetched on a worker, so the window keeps answering, while
 * the account and the favourites are handled by direct calls.
 */
#include "program/page_entry.h"

#include "app/main_window.h"
#include "app/pages.h"
#include "app/prompt.h"
#include "app/workers.h"
#include "cloud/account.h"
#include "cloud/tasks_jobs.h"
#include "cloud/videos_jobs.h"
#include "favorites/favorites_page.h"

namespace vexo {
namespace {

void ShowLoading(const char* text) {
  ShowPrompt();
  MainForm().提示框提示标签.SetText(text);
}

}  // namespace

void LoadMoviePageOnEntry(int page) {
  switch (page) {
    case kPageLogin:
      PrefillAccount();
      break;
    case kPageCloudVideos:
      ShowLoading("百度云视频列表载入中,请稍后......");
      StartWorker(VideoListJob);
      break;
    case kPageOffline:
      ShowLoading("离线列表载入中,请稍后......");
      StartWorker(TaskListJob);
      break;
    case kPageFavorites:
      ShowLoading("正在读取收藏数据,请稍后......");
      LoadFavorites();  // hides the prompt itself
      break;
    default:
      break;
  }
}

}  // namespace vexo
