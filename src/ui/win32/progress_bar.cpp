// Progress bars: the common control.
#include "ui/progress_bar.h"

#include <windows.h>
// after windows.h
#include <commctrl.h>

#include "ui/win32/kinds.h"

namespace vexo::ui {
namespace win32 {

HWND CreateProgressBarWindow(Node& node, const ControlSpec& desc) {
  HWND hwnd = CreateChild(PROGRESS_CLASSW, 0, 0, desc, &node);
  if (!hwnd) return nullptr;
  // As every standard control: the subclass also lets go of the node when the window goes.
  SubclassForEvents(hwnd);
  SendMessageW(hwnd, PBM_SETRANGE32, 0, 100);
  return hwnd;
}

}  // namespace win32

using win32::OnUi;

void ProgressBar::SetRange(int minimum, int maximum) {
  if (!node()) return;
  OnUi([&] {
    // A reversed range is dropped and the old one stays; equal ends are let through.
    if (node()->hwnd && minimum <= maximum) SendMessageW(node()->hwnd, PBM_SETRANGE32, minimum, maximum);
  });
}

int ProgressBar::Minimum() const {
  if (!node()) return 0;
  // With TRUE as wParam the message returns the low limit, with FALSE, as in Maximum, the high
  // one.
  return OnUi(
      [&] { return node()->hwnd ? static_cast<int>(SendMessageW(node()->hwnd, PBM_GETRANGE, TRUE, 0)) : 0; });
}

int ProgressBar::Maximum() const {
  if (!node()) return 0;
  return OnUi([&] {
    return node()->hwnd ? static_cast<int>(SendMessageW(node()->hwnd, PBM_GETRANGE, FALSE, 0)) : 0;
  });
}

void ProgressBar::SetPosition(int position) {
  if (!node()) return;
  OnUi([&] {
    if (!node()->hwnd) return;
    // Both getters go through OnUi again, but this already runs on the window thread, so they are
    // called directly. The position is held to the range as it is now: in 0 to 100, 130 becomes
    // 100 and -5 becomes 0.
    int low = Minimum(), high = Maximum();
    position = position < low ? low : position > high ? high : position;
    SendMessageW(node()->hwnd, PBM_SETPOS, static_cast<WPARAM>(position), 0);
  });
}

int ProgressBar::Position() const {
  if (!node()) return 0;
  return OnUi(
      [&] { return node()->hwnd ? static_cast<int>(SendMessageW(node()->hwnd, PBM_GETPOS, 0, 0)) : 0; });
}

}  // namespace vexo::ui
