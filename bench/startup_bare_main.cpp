// The first yardstick of the start-up benchmark: the barest window a program
// of this toolchain can show. Like the client, it notes the time of its few
// steps in the file named by VEXO_STARTUP_TRACE, through the same trace.
#include <windows.h>

#include "platform/startup_trace.h"
#include "startup_bare_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  vexo::platform::NoteStartupStep("program entered");
  return vexo::bench::RunBareWindow(instance);
}
