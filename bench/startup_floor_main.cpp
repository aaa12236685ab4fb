// The second yardstick of the start-up benchmark, the floor for any program
// built from the common controls: the bare window, but carrying the client's
// application manifest (the version 6 common controls), with comctl32 and
// ole32 loaded and set up on the window thread as the client sets them up.
// Nothing else of the client comes with it.
#include <windows.h>
// after windows.h
#include <commctrl.h>
#include <ole2.h>

#include "platform/startup_trace.h"
#include "startup_bare_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  vexo::platform::NoteStartupStep("program entered");
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  vexo::platform::NoteStartupStep("common controls set up");
  const HRESULT ole = OleInitialize(nullptr);
  vexo::platform::NoteStartupStep("OLE set up");
  const int code = vexo::bench::RunBareWindow(instance);
  if (SUCCEEDED(ole)) OleUninitialize();
  return code;
}
