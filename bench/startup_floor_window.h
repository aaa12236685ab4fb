// The floor program's start-up: the common controls and OLE set up on the
// window thread as the client sets them up, then the yardsticks' window.
#pragma once

#include <windows.h>

namespace vexo::bench {

// Notes "common controls set up" and "OLE set up" in the start-up trace,
// then runs the bare window (RunBareWindow). Returns the program's exit code.
int RunFloorWindow(HINSTANCE instance);

}  // namespace vexo::bench
