// Text boxes: the system's single-line edit control; its colours come from
// the parent's WM_CTLCOLOREDIT, its events from the shared subclass.
#include "ui/text_box.h"

#include "ui/win32/kinds.h"

namespace vexo::ui::win32 {

HWND CreateTextBoxWindow(Node& node, const ControlSpec& spec) {
  DWORD style = WS_TABSTOP | ES_AUTOHSCROLL;
  if (spec.style & kPassword) style |= ES_PASSWORD;
  if (spec.style & kCentered) style |= ES_CENTER;
  HWND hwnd = CreateChild(L"EDIT", style, WS_EX_CLIENTEDGE, spec, &node);
  if (!hwnd) return nullptr;
  if (spec.style & kPassword) SendMessageW(hwnd, EM_SETPASSWORDCHAR, L'*', 0);
  SubclassForEvents(hwnd);
  return hwnd;
}

}  // namespace vexo::ui::win32
