#include "cloud/tasks_request.h"

#include <algorithm>

#include "app/hosts.h"
#include "cloud/answer_records.h"
#include "cloud/offline_rows.h"
#include "web/encoding.h"
#include "web/extract.h"

namespace vexo {

Text TaskServiceUrl() {
  return "http://" + std::string(hosts::CloudApiHost) + "/rest/2.0/services/cloud_dl?app_id=250528&clienttype=8";
}

Text CancelTaskBody(std::string_view taskId) { return "method=cancel_task&task_id=" + std::string(taskId); }

Text DeleteTaskBody(std::string_view taskId) { return "method=delete_task&task_id=" + std::string(taskId); }

TaskListAnswer ParseTaskList(std::string_view answer) {
  Text text(answer);
  std::replace(text.begin(), text.end(), '"', '\'');
  TaskListAnswer result;
  if (TextBetween(text, "error_msg':'", "'") == "no permission") {
    result.noPermission = true;
    return result;
  }
  enum { kName, kStatus, kId };
  for (const AnswerRecord& record : GbkAnswerRecords(answer, {"task_name", "status", "task_id"})) {
    TaskRow row;
    row.key = RowKey(result.rows.size() + 1);
    row.name = record[kName].text;
    // Only "1" is a task still running; any other status, also an empty,
    // null or missing one, is finished, so that one of the deletions reaches it.
    row.status = record[kStatus].text == "1" ? kTaskUnfinished : kTaskFinished;
    // The id names the task to cancel and delete: only an exact one is kept.
    if (record[kId].exact) row.id = record[kId].text;
    result.rows.push_back(std::move(row));
  }
  return result;
}

}  // namespace vexo
