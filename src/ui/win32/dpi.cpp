#include "ui/win32/dpi.h"

namespace vexo::ui::win32 {
namespace {

// Looked up at run time: Windows 7 and Wine lack some of the newer calls.
template <typename Fn>
Fn Lookup(const wchar_t* module, const char* name) {
  HMODULE handle = GetModuleHandleW(module);
  if (!handle) handle = LoadLibraryW(module);
  return handle ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(handle, name))) : nullptr;
}

int ScreenDpi() {
  HDC dc = GetDC(nullptr);
  int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : kLogicalDpi;
  if (dc) ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : kLogicalDpi;
}

}  // namespace

void EnableDpiAwareness() {
  // The shipped programs declare it in their manifest; it cannot be changed
  // once set. Test programs without a manifest set it here.
  if (IsProcessDPIAware()) return;
  using ContextFn = BOOL(WINAPI*)(HANDLE);
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 is (HANDLE)-4.
  if (auto setContext = Lookup<ContextFn>(L"user32.dll", "SetProcessDpiAwarenessContext");
      setContext && setContext(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4)))) {
    return;
  }
  using AwarenessFn = HRESULT(WINAPI*)(int);
  if (auto setAwareness = Lookup<AwarenessFn>(L"shcore.dll", "SetProcessDpiAwareness");
      setAwareness && SUCCEEDED(setAwareness(2 /* per monitor */))) {
    return;
  }
  SetProcessDPIAware();
}

int DpiAtPoint(POINT at) {
  using MonitorDpiFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  static const auto monitorDpi = Lookup<MonitorDpiFn>(L"shcore.dll", "GetDpiForMonitor");
  UINT x = 0, y = 0;
  if (monitorDpi &&
      SUCCEEDED(monitorDpi(MonitorFromPoint(at, MONITOR_DEFAULTTOPRIMARY), 0 /* effective */, &x, &y)) &&
      y > 0) {
    return static_cast<int>(y);
  }
  return ScreenDpi();
}

int SystemDpiOf(HWND hwnd) {
  using WindowDpiFn = UINT(WINAPI*)(HWND);
  static const auto windowDpi = Lookup<WindowDpiFn>(L"user32.dll", "GetDpiForWindow");
  const UINT dpi = windowDpi && hwnd ? windowDpi(hwnd) : 0;
  return dpi > 0 ? static_cast<int>(dpi) : ScreenDpi();
}

int ToDevice(int logical, int dpi) {
  return MulDiv(logical, dpi, kLogicalDpi);
}

int ToLogical(int device, int dpi) {
  return dpi > 0 ? MulDiv(device, kLogicalDpi, dpi) : device;
}

RECT DeviceRect(const Rect& place, int dpi) {
  const int left = ToDevice(place.left, dpi), top = ToDevice(place.top, dpi);
  return {left, top, left + ToDevice(place.width, dpi), top + ToDevice(place.height, dpi)};
}

RECT OuterRect(const Rect& client, DWORD style, int dpi) {
  RECT outer = DeviceRect(client, dpi);
  if (!(style & WS_CAPTION)) return outer;
  using AdjustFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  static const auto adjustForDpi = Lookup<AdjustFn>(L"user32.dll", "AdjustWindowRectExForDpi");
  const LONG left = outer.left, top = outer.top;
  if (!adjustForDpi || !adjustForDpi(&outer, style, FALSE, 0, static_cast<UINT>(dpi))) {
    AdjustWindowRectEx(&outer, style, FALSE, 0);
  }
  // The frame grows outwards from the place's corner, which stays where it is.
  OffsetRect(&outer, left - outer.left, top - outer.top);
  return outer;
}

}  // namespace vexo::ui::win32
