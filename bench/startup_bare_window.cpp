/*
 * Registers a window class, shows one popup of it and pumps messages until WM_DESTROY posts the
 * quit message that ends the loop.
 */
#include "startup_bare_window.h"

#include "platform/startup_trace.h"

namespace vexo::bench {

namespace {

LRESULT CALLBACK BareProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int RunBareWindow(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = BareProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = L"VexoBareWindow";
  if (!RegisterClassExW(&wc)) return 1;
  HWND hwnd = CreateWindowExW(WS_EX_APPWINDOW, wc.lpszClassName, L"bare",
                              WS_POPUP | WS_CLIPCHILDREN | WS_MINIMIZEBOX | WS_SYSMENU, 50, 50, 700, 455,
                              nullptr, nullptr, instance, nullptr);
  if (!hwnd) return 1;
  platform::NoteStartupStep("main window made");
  ShowWindow(hwnd, SW_SHOW);
  platform::NoteStartupStep("window shown");
  // Must come before the message loop: bench_startup terminates the process soon after its first
  // wait for input.
  platform::EndStartupTrace();
  MSG msg;
  // GetMessageW returns 0 for WM_QUIT and -1 on an error, so testing for more than 0 ends the loop
  // on both.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

}  // namespace vexo::bench
