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
  Text name;    // the JSON string's value
  Text status;  // kTaskUnfinished for the status "1", kTaskFinished for any other
  Text id;      // empty when the answer gave no id for it, or one GBK cannot carry
};

struct TaskListAnswer {
  bool noPermission = false;
  std::vector<TaskRow> rows;  // in the order of the answer
};

// The answer as HttpFetchText gives it (GBK), read as JSON record by record: a
// row per task record (one with a name), each cell from that record. A task
// without an id of its own gets an empty cell, never another task's.
TaskListAnswer ParseTaskList(std::string_view answer);

}  // namespace vexo
