#include "ui/win32/dpi.h"

#include <windows.h>

namespace vexo::ui::win32 {

void EnableDpiAwareness() {
  // Looked up at run time: Windows 7 and Wine may lack the newer calls.
  HMODULE user = GetModuleHandleW(L"user32.dll");
  using ContextFn = BOOL(WINAPI*)(HANDLE);
  auto setContext = user ? reinterpret_cast<ContextFn>(
                               reinterpret_cast<void*>(GetProcAddress(user, "SetProcessDpiAwarenessContext")))
                         : nullptr;
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 is (HANDLE)-4.
  if (setContext && setContext(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4)))) return;
  HMODULE shcore = LoadLibraryW(L"shcore.dll");
  using AwarenessFn = HRESULT(WINAPI*)(int);
  auto setAwareness = shcore ? reinterpret_cast<AwarenessFn>(
                                   reinterpret_cast<void*>(GetProcAddress(shcore, "SetProcessDpiAwareness")))
                             : nullptr;
  if (setAwareness && SUCCEEDED(setAwareness(2 /* per monitor */))) return;
  SetProcessDPIAware();
}

}  // namespace vexo::ui::win32
