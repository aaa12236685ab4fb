// What the result actions hand on to subsystems that come later. Each hook is
// set when its subsystem binds its handlers; until then it is empty.
#pragma once

#include <functional>
#include <string>

namespace vexo {

// Starts the add-task job of the offline downloads with the link now in
// CurrentLink (it reports in the prompt box). Runs on the window thread.
// Empty: "加入百度云" shows the waiting text and starts nothing.
extern std::function<void()> StartAddTaskHook;

}  // namespace vexo
