// The window thread: its message loop, and the door through which workers
// reach the controls (a message sent to a hidden message-only window).
#include "ui/window_thread.h"

#include <windows.h>
// after windows.h
#include <commctrl.h>
#include <ole2.h>

#include <atomic>

#include "ui/win32/dpi.h"
#include "ui/win32/node.h"

namespace vexo::ui {
namespace {

std::atomic<DWORD> windowThreadId{0};
std::atomic<HWND> callWindow{nullptr};
constexpr wchar_t kCallClass[] = L"VexoWindowThreadCalls";

LRESULT CALLBACK CallProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == win32::kRunCallMessage) {
    const auto* call = reinterpret_cast<const std::function<void()>*>(lp);
    if (call && *call) (*call)();
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

bool InitWindowThread() {
  windowThreadId = GetCurrentThreadId();
  win32::EnableDpiAwareness();
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  // The browser control needs a single-threaded apartment on this thread.
  HRESULT ole = OleInitialize(nullptr);
  win32::RegisterClasses();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = CallProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kCallClass;
  RegisterClassExW(&wc);
  if (!callWindow.load()) {
    callWindow =
        CreateWindowExW(0, kCallClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  }
  return SUCCEEDED(ole) && callWindow.load() != nullptr;
}

bool OnWindowThread() {
  return GetCurrentThreadId() == windowThreadId.load();
}

void RunOnWindowThread(const std::function<void()>& call) {
  if (OnWindowThread()) {
    if (call) call();
    return;
  }
  HWND target = callWindow.load();
  // A destroyed call window (the loop has ended) makes SendMessage return at once: the call is dropped.
  if (target) SendMessageW(target, win32::kRunCallMessage, 0, reinterpret_cast<LPARAM>(&call));
}

int RunMessageLoop() {
  MSG msg;
  int code = 0;
  for (;;) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      code = static_cast<int>(msg.wParam);
      break;
    }
    if (got == -1) break;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // From now on workers' calls are dropped instead of waiting for a loop that is gone.
  HWND target = callWindow.exchange(nullptr);
  if (target) DestroyWindow(target);
  return code;
}

void QuitMessageLoop(int exitCode) {
  // A worker's PostQuitMessage would end its own (absent) loop, not the window thread's.
  if (OnWindowThread()) {
    PostQuitMessage(exitCode);
  } else if (DWORD id = windowThreadId.load()) {
    PostThreadMessageW(id, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
  }
}

void ProcessPendingEvents() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Leave the quit for the message loop that is to end.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace vexo::ui
