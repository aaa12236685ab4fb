// The window of the start-up benchmark's yardsticks: the client's size, place
// and styles, drawn from its class brush, nothing inside. Each yardstick
// program notes its own first steps, then shows this window through here.
#pragma once

#include <windows.h>

namespace vexo::bench {

// Makes and shows the window, noting "main window made" and "window shown"
// in the start-up trace and ending it, then runs until the window is closed.
// Returns the program's exit code.
int RunBareWindow(HINSTANCE instance);

}  // namespace vexo::bench
