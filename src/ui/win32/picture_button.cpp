// Picture buttons: normal, mouse-over and disabled pictures, and the ticked
// pair of a checkable button. Painted by us; the mouse is tracked to leave.
#include "ui/picture_button.h"

#include "ui/win32/kinds.h"
#include "ui/win32/paint.h"

namespace vexo::ui {
namespace win32 {
// Disabled wins over the tick, and the tick over hover. Each choice falls back to a plainer
// picture: ticked under the mouse without checkedHover gives checkedNormal, and with neither,
// hover, then normal. Null when even the last fallback is missing; PaintButton then draws the
// caption.
const Bitmap* ButtonPictureToShow(const Node& n, bool enabled) {
  auto pick = [](const LazyBitmap& wanted, const LazyBitmap& fallback) {
    const Bitmap* shown = wanted.get();
    return shown ? shown : fallback.get();
  };
  if (!enabled) return pick(n.disabled, n.normal);
  if (n.checked) {
    const Bitmap* ticked = n.mouseOver ? pick(n.checkedHover, n.checkedNormal) : n.checkedNormal.get();
    if (ticked) return ticked;
  }
  return n.mouseOver ? pick(n.hover, n.normal) : n.normal.get();
}

namespace {

void PaintButton(HWND hwnd, Node& n, HDC dc) {
  const Bitmap* picture = ButtonPictureToShow(n, IsWindowEnabled(hwnd) != FALSE);
  if (picture) {
    picture->Draw(dc, 0, 0);
    return;
  }
  // No picture: what lies behind, and the caption.
  PaintBehind(hwnd, dc);
  RECT rc;
  GetClientRect(hwnd, &rc);
  DrawCaption(dc, n, WindowTextOf(hwnd), rc,
              IsWindowEnabled(hwnd) ? n.textColor : GetSysColor(COLOR_GRAYTEXT),
              DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

}  // namespace

LRESULT CALLBACK PictureButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Node* n = NodeOf(hwnd);
  if (!n) return DefWindowProcW(hwnd, msg, wp, lp);
  if (LRESULT painted = 0; AnswerPaintMessage(hwnd, *n, msg, wp, PaintButton, painted)) return painted;
  switch (msg) {
    case WM_GETOBJECT:
      return AnswerAccessibleObject(hwnd, *n, wp, lp);
    case WM_MOUSEMOVE:
      if (!n->mouseOver) {
        n->mouseOver = true;
        // TME_LEAVE is a one-time request that ends with its WM_MOUSELEAVE, so each new entry asks
        // again; the mouseOver test keeps further moves from repeating it and repainting.
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd, 0};
        TrackMouseEvent(&track);
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_MOUSELEAVE:
      n->mouseOver = false;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_ENABLE:
      // Hover starts afresh when the enabled state changes: the next WM_MOUSEMOVE sets it and asks
      // for tracking again.
      n->mouseOver = false;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_LBUTTONUP:
      // A click toggles a checkable button before the click handler runs.
      if (n->pressed && (n->style & kCheckable) && PointerInside(hwnd, lp)) {
        n->checked = !n->checked;
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      // Not a return: CommonMouseEvent below must still see the release, with the new tick already
      // in place.
      break;
    case WM_NCDESTROY:
      // The node outlives the window; with hwnd null, SetPictures and SetChecked still store their
      // values but skip the repaint.
      n->hwnd = nullptr;
      UnbindNode(hwnd);
      return DefWindowProcW(hwnd, msg, wp, lp);
    default:
      break;
  }
  if (CommonMouseEvent(*n, hwnd, msg, wp, lp)) return msg == WM_SETCURSOR ? TRUE : 0;
  return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND CreatePictureButtonWindow(Node& node, const ControlSpec& desc) {
  return CreateChild(kButtonClass, 0, 0, desc, &node);
}

}  // namespace win32

void PictureButton::SetPictures(const ButtonPictures& pictures) {
  if (!node()) return;
  win32::OnUi([&] {
    win32::Node& n = *node();
    // Stored before the load, since LoadNodePictures is given nothing but the node.
    n.buttonSources = pictures;
    win32::LoadNodePictures(n);
    if (n.hwnd) InvalidateRect(n.hwnd, nullptr, FALSE);
  });
}

bool PictureButton::Checked() const {
  return node() && win32::OnUi([&] { return node()->checked; });
}

// Sets the tick whatever the style: kCheckable governs only the toggling by click.
void PictureButton::SetChecked(bool checked) {
  if (!node()) return;
  win32::OnUi([&] {
    node()->checked = checked;
    if (node()->hwnd) InvalidateRect(node()->hwnd, nullptr, FALSE);
  });
}

}  // namespace vexo::ui
