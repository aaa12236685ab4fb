// What the result actions hand on to subsystems that come later. Each hook is
// set when its subsystem binds its handlers; until then it is empty.
#pragma once

#include <functional>
#include <string>

namespace vexo {

// The add-task job of the offline downloads (reads CurrentLink, reports in
// the prompt box). Empty: "加入百度云" shows the waiting text and starts nothing.
extern std::function<void()> AddTaskJobHook;

}  // namespace vexo
