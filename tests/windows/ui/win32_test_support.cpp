/*
 * Captures what a control paints by drawing into a Canvas32 and taking its pixels, and reads
 * window places back through Win32 for the control tests to compare.
 */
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
  // GetWindowRect answers in screen coordinates. Passing two points maps both corners at once;
  // when GetParent gives null, they stay screen coordinates.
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

Pixels BitmapPixels(const ui::win32::Bitmap& bitmap) {
  Canvas32 canvas(bitmap.Width(), bitmap.Height());
  bitmap.Draw(canvas.Dc(), 0, 0);
  return canvas.Take();
}

Pixels PicturePixels(ui::PictureId id, int dpi) {
  auto bitmap = ui::win32::LoadPicture(id, dpi);
  return bitmap ? BitmapPixels(*bitmap) : Pixels{};
}

void PutInFront(HWND window) {
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(window);
}

std::filesystem::path ScreenshotFolder() {
  const std::filesystem::path folder = std::filesystem::path(VEXO_SOURCE_DIR) / "build" / "screenshots";
  // A failure to create the folder is swallowed, so the caller gets the path even when nothing
  // could be made there.
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  return folder;
}

void Settle(int milliseconds) {
  ui::DelayWithEvents(milliseconds);
}

}  // namespace vexo::test
