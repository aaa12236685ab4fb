#include "cloud/tasks_jobs.h"

#include "app/main_window.h"
#include "app/pages.h"
#include "app/prompt.h"
#include "app/workers.h"
#include "cloud/deletion_batch.h"
#include "cloud/offline_rows.h"
#include "cloud/offline_session.h"
#include "cloud/tasks_request.h"
#include "ui/window_thread.h"

namespace vexo {
namespace {

// Columns of 离线列表框.
enum TaskColumn { kTaskKey = 0, kTaskName = 1, kTaskStatus = 2, kTaskId = 3 };

ListFillOrder& TaskFillOrder() {
  static ListFillOrder order;
  return order;
}

// Empties the list and fills it in one step on the window thread, so that
// the rows of two overlapping runs never mix.
void FillTaskList(const std::vector<TaskRow>& rows, ListFillOrder::Ticket ticket) {
  ui::RunOnWindowThread([&rows, ticket] {
    if (!TaskFillOrder().MayFill(ticket)) return;
    ui::ListView& list = MainForm().离线列表框;
    list.Clear();
    // Each row goes on top: the list shows the answer in reverse.
    for (const TaskRow& row : rows) {
      const int at = list.InsertRow(0, row.key);
      list.SetCell(at, kTaskName, row.name);
      list.SetCell(at, kTaskStatus, row.status);
      list.SetCell(at, kTaskId, row.id);
    }
  });
}

DeletionQueue& TaskDeletions() {
  static DeletionQueue queue;
  return queue;
}

// The requests for one row. A row without a task id (the answer gave none)
// sends nothing: a request without an id names no task.
DeletionRequests TaskDeletion(const Text& id, bool cancelFirst) {
  if (id.empty()) return {};
  DeletionRequests bodies;
  if (cancelFirst) bodies.push_back(CancelTaskBody(id));
  bodies.push_back(DeleteTaskBody(id));
  return bodies;
}

// The rows are read here, on the window thread; the requests and the reload
// run on a worker, so that the window keeps answering however slow the
// service is.
void DeleteTasks(std::vector<DeletionRequests> rows) {
  std::erase_if(rows, [](const DeletionRequests& r) { return r.empty(); });
  if (rows.empty()) {
    RefreshTaskList();
    return;
  }
  StartDeletions(TaskDeletions(), TaskServiceUrl(), std::move(rows), TaskListJob);
}

// Every row whose status is `status`, from the top one to the last, counted once.
void DeleteTasksWithStatus(const char* status, bool cancelFirst) {
  ui::ListView& list = MainForm().离线列表框;
  const int count = list.RowCount();
  std::vector<DeletionRequests> rows;
  for (int row = 0; row < count; ++row)
    if (list.Cell(row, kTaskStatus) == status) rows.push_back(TaskDeletion(list.Cell(row, kTaskId), cancelFirst));
  DeleteTasks(std::move(rows));
}

}  // namespace

void TaskListJob() {
  const ListFillOrder::Ticket ticket = TaskFillOrder().Start();
  const TaskListAnswer answer = ParseTaskList(PostWithSessionCookies(TaskServiceUrl(), kTaskListBody));
  MainWindow& form = MainForm();
  if (answer.noPermission) {
    // The rows already shown stay.
    form.提示框提示标签.SetText("请先登录百度账号！");
    form.B我的影片选择夹.SetCurrentPage(kPageLogin);
    HidePromptLater();
    return;
  }
  FillTaskList(answer.rows, ticket);
  HidePromptLater();
}

void ShowTaskMenu() { MainForm().离线列表菜单.Popup(); }

void RefreshTaskList() { StartWorker(TaskListJob); }

void DeleteSelectedTask() {
  ui::ListView& list = MainForm().离线列表框;
  const int row = list.Selection();
  if (list.Cell(row, kTaskKey).empty()) return;
  DeleteTasks({TaskDeletion(list.Cell(row, kTaskId), list.Cell(row, kTaskStatus) == kTaskUnfinished)});
}

void DeleteFinishedTasks() { DeleteTasksWithStatus(kTaskFinished, false); }

void DeleteUnfinishedTasks() { DeleteTasksWithStatus(kTaskUnfinished, true); }

}  // namespace vexo
