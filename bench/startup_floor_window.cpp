/*
 * Sets up the common controls and OLE, then runs the bare window's message loop on the same thread
 * before undoing the OLE set-up.
 */
#include "startup_floor_window.h"

// after windows.h
#include <commctrl.h>
#include <ole2.h>

#include "platform/startup_trace.h"
#include "startup_bare_window.h"

namespace vexo::bench {

int RunFloorWindow(HINSTANCE instance) {
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  platform::NoteStartupStep("common controls set up");
  const HRESULT ole = OleInitialize(nullptr);
  platform::NoteStartupStep("OLE set up");
  const int code = RunBareWindow(instance);
  // S_FALSE (already initialized) counts as success and needs its own OleUninitialize; a failed
  // call must not be balanced.
  if (SUCCEEDED(ole)) OleUninitialize();
  return code;
}

}  // namespace vexo::bench
