#include "cloud/tasks_request.h"

#include <algorithm>

#include "app/hosts.h"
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
  TextList names, statuses, ids;
  TextBetweenAll(text, "task_name':'", "'", names);
  TextBetweenAll(text, "status':'", "'", statuses);
  TextBetweenAll(text, "task_id':'", "'", ids);
  for (std::size_t i = 0; i < names.size(); ++i) {
    TaskRow row;
    row.key = RowKey(i + 1);
    row.name = UnescapeUnicode(names[i]);
    if (i < statuses.size()) row.status = statuses[i] == "1" ? kTaskUnfinished : kTaskFinished;
    row.id = ItemOrEmpty(ids, i);
    result.rows.push_back(std::move(row));
  }
  return result;
}

}  // namespace vexo
