#include "cloud/videos_jobs.h"

#include "app/main_window.h"
#include "app/prompt.h"
#include "app/workers.h"
#include "cloud/deletion_batch.h"
#include "cloud/offline_rows.h"
#include "cloud/videos_list.h"
#include "platform/messagebox.h"
#include "ui/window_thread.h"
#include "web/http.h"

namespace vexo {
namespace {

// Columns of 视频列表框.
enum VideoColumn { kVideoKey = 0, kVideoName = 1, kVideoSize = 2, kVideoPath = 3, kVideoMd5 = 4 };

ListFillOrder& VideoFillOrder() {
  static ListFillOrder order;
  return order;
}

// Empties the list and fills it in one step on the window thread, so that
// the rows of two overlapping runs never mix.
void FillVideoList(const std::vector<VideoRow>& rows, ListFillOrder::Ticket ticket) {
  ui::RunOnWindowThread([&rows, ticket] {
    if (!VideoFillOrder().MayFill(ticket)) return;
    ui::ListView& list = MainForm().视频列表框;
    list.Clear();
    for (const VideoRow& row : rows) {
      const int at = list.InsertRow(0, row.key);
      list.SetCell(at, kVideoName, row.name);
      list.SetCell(at, kVideoSize, row.size);
      list.SetCell(at, kVideoPath, row.path);
      list.SetCell(at, kVideoMd5, row.md5);
    }
  });
}

// Deletions run on a worker, one batch after another: the window keeps
// answering however slow the service is.
DeletionQueue& VideoDeletions() {
  static DeletionQueue queue;
  return queue;
}

}  // namespace

void VideoListJob() {
  const ListFillOrder::Ticket ticket = VideoFillOrder().Start();
  // Not SessionCookies: the platform's store holds the login's cookies.
  const std::vector<VideoRow> rows = ParseVideoList(HttpFetchBytes(VideoListUrl()));
  FillVideoList(rows, ticket);
  HidePromptLater();
}

void ShowVideoMenu() { MainForm().视频列表菜单.Popup(); }

void RefreshVideoList() { StartWorker(VideoListJob); }

void DeleteCloudFile() {
  ui::ListView& list = MainForm().视频列表框;
  const int row = list.Selection();
  if (list.Cell(row, kVideoKey).empty()) return;
  // A row without a path (the answer gave none) sends nothing: an empty path
  // must never reach a deletion.
  const std::string path = list.Cell(row, kVideoPath);
  if (path.empty()) {
    RefreshVideoList();
    return;
  }
  StartDeletions(VideoDeletions(), FileDeleteUrl(), {{FileDeleteBody(path)}}, VideoListJob);
}

void ClearCloudFolder() {
  // Every file the account ever downloaded goes: one slip of the mouse must
  // not cost that.
  if (!platform::AskYesNoDefaultNo(ClearFolderQuestion(MainForm().视频列表框.RowCount()), kClearFolderCaption))
    return;
  StartDeletions(VideoDeletions(), FileDeleteUrl(), {{ClearFolderBody()}}, VideoListJob);
}

}  // namespace vexo
