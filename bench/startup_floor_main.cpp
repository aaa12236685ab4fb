// The second yardstick of the start-up benchmark, the floor for any program
// built from the common controls: the bare window, but carrying the client's
// application manifest (the version 6 common controls), with comctl32 and
// ole32 loaded and set up on the window thread as the client sets them up.
// Nothing else of the client comes with it.
#include <windows.h>

#include "platform/startup_trace.h"
#include "startup_floor_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  vexo::platform::NoteStartupStep("program entered");
  return vexo::bench::RunFloorWindow(instance);
}
