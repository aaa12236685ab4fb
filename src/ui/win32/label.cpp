// Labels: our own class, so that a transparent one can paint what lies
// behind it (its parents' picture) and any label can take mouse presses.
#include "ui/label.h"

#include "ui/win32/kinds.h"
#include "ui/win32/paint.h"

namespace vexo::ui::win32 {
namespace {

void PaintLabel(HWND hwnd, Node& n, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  // A label left at the default colour counts as transparent, and the transparent style wins over
  // a set colour.
  if ((n.style & kTransparent) || n.backColor == kDefaultColor) {
    PaintBehind(hwnd, dc);
  } else {
    FillColor(dc, rc, n.backColor);
  }
  UINT format = DT_NOPREFIX;
  format |= (n.style & kCentered) ? DT_CENTER : DT_LEFT;
  // DT_VCENTER works only together with DT_SINGLELINE, so a vertically centred label does not
  // wrap.
  format |= (n.style & kVCentered) ? (DT_VCENTER | DT_SINGLELINE) : DT_WORDBREAK;
  DrawCaption(dc, n, WindowTextOf(hwnd), rc, n.textColor, format);
}

}  // namespace

LRESULT CALLBACK LabelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Node* n = NodeOf(hwnd);
  // Messages sent during CreateWindowExW arrive before CreateChild binds the node, so they get the
  // default handling.
  if (!n) return DefWindowProcW(hwnd, msg, wp, lp);
  if (LRESULT painted = 0; AnswerPaintMessage(hwnd, *n, msg, wp, PaintLabel, painted)) return painted;
  switch (msg) {
    case WM_SETTEXT: {
      LRESULT r = DefWindowProcW(hwnd, msg, wp, lp);
      // No erase: PaintLabel covers the whole client area before it draws the caption.
      InvalidateRect(hwnd, nullptr, FALSE);
      return r;
    }
    case WM_GETOBJECT:
      return AnswerAccessibleObject(hwnd, *n, wp, lp);
    case WM_NCDESTROY:
      n->hwnd = nullptr;
      UnbindNode(hwnd);
      return DefWindowProcW(hwnd, msg, wp, lp);
    default:
      break;
  }
  // TRUE for WM_SETCURSOR keeps the hand cursor just set; focus loss and key presses return false
  // and still reach the default procedure.
  if (CommonMouseEvent(*n, hwnd, msg, wp, lp)) return msg == WM_SETCURSOR ? TRUE : 0;
  return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND CreateLabelWindow(Node& node, const ControlSpec& desc) {
  return CreateChild(kLabelClass, 0, 0, desc, &node);
}

}  // namespace vexo::ui::win32
