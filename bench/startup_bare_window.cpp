// The yardstick of the start-up benchmark: the barest window a program of
// this toolchain can show, of the client's size, place and styles, drawn
// from its class brush. It runs until it is closed. Like the client, it
// notes the time of its few steps in the file named by VEXO_STARTUP_TRACE.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Note {
  long long ns;
  const char* step;
};
Note notes[4];
int noted = 0;

void NoteStep(const char* step) {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  if (noted < 4) notes[noted++] = {std::chrono::duration_cast<std::chrono::nanoseconds>(now).count(), step};
}

// Written beside the file and renamed, as the client does.
void WriteTrace() {
  const char* file = std::getenv("VEXO_STARTUP_TRACE");
  if (!file) return;
  const std::string part = std::string(file) + ".part";
  std::FILE* out = std::fopen(part.c_str(), "w");
  if (!out) return;
  for (int i = 0; i < noted; ++i) std::fprintf(out, "%lld %s\n", notes[i].ns, notes[i].step);
  const bool written = std::fclose(out) == 0;
  std::remove(file);
  if (!written || std::rename(part.c_str(), file) != 0) std::remove(part.c_str());
}

LRESULT CALLBACK BareProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  NoteStep("program entered");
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
  NoteStep("main window made");
  ShowWindow(hwnd, SW_SHOW);
  NoteStep("window shown");
  WriteTrace();
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
