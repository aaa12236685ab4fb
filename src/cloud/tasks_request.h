// The offline task service: its address, the three request bodies and the
// rows cut out of a list_task answer.
#pragma once

#include <string_view>
#include <vector>

#include "web/text.h"

namespace vexo {

Text TaskServiceUrl();
// Only the first 100 tasks are asked for, newest first.
inline constexpr std::string_view kTaskListBody =
    "method=list_task&start=0&limit=100&asc=0&need_task_info=1&status=255";
Text CancelTaskBody(std::string_view taskId);
Text DeleteTaskBody(std::string_view taskId);

inline constexpr const char* kTaskUnfinished = "未完成";
inline constexpr const char* kTaskFinished = "已完成";

// One row of 离线列表框, in column order.
struct TaskRow {
  Text key;     // RowKey: the counter plus 10000
  Text name;    // unescaped
  Text status;  // kTaskUnfinished, kTaskFinished, or empty when the answer gave no status for it
  Text id;      // empty when the answer gave no id for it
};

struct TaskListAnswer {
  bool noPermission = false;
  std::vector<TaskRow> rows;  // in the order of the answer
};

// The answer as HttpFetchText gives it (GBK). Names are counted; a name
// without a status or id of its own (the answer's lists are shorter) gets
// empty cells rather than another task's values.
TaskListAnswer ParseTaskList(std::string_view answer);

}  // namespace vexo
