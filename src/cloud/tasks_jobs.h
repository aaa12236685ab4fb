// The offline task list: loading it into 离线列表框, its menu and the three
// deletions.
#pragma once

namespace vexo {

// Worker body: asks for the first 100 tasks and shows them, newest first.
void TaskListJob();
// Right click on 离线列表框: the menu 离线列表菜单, row or no row.
void ShowTaskMenu();
// The menu's "刷新列表": a reload without a prompt of its own.
void RefreshTaskList();
// "删除此文件", "删除已完成", "删除未完成": on the window thread, one request
// per task, then a reload.
void DeleteSelectedTask();
void DeleteFinishedTasks();
void DeleteUnfinishedTasks();

}  // namespace vexo
