#include "win32_test_support.h"

#include "ui/win32/bitmap.h"
#include "ui/win32/node.h"
#include "ui/window_thread.h"

namespace vexo::test {

HWND HwndOf(const ui::Control& control) {
  return control.node() ? control.node()->hwnd : nullptr;
}

ui::Rect SystemPlace(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  HWND parent = GetParent(hwnd);
  MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

Pixels PrintClient(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  Canvas32 canvas(rc.right, rc.bottom);
  SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Dc()), PRF_CLIENT);
  return canvas.Take();
}

Pixels PicturePixels(ui::PictureId id) {
  auto bitmap = ui::win32::LoadPicture(id);
  if (!bitmap) return {};
  Canvas32 canvas(bitmap->Width(), bitmap->Height());
  bitmap->Draw(canvas.Dc(), 0, 0);
  return canvas.Take();
}

void Settle(int milliseconds) {
  ui::DelayWithEvents(milliseconds);
}

}  // namespace vexo::test
