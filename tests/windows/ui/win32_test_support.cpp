#include "win32_test_support.h"

#include <objidl.h>

#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include "ui/win32/bitmap.h"
#include "ui/win32/node.h"
#include "ui/window_thread.h"

namespace vexo::test {
namespace {

// A top-down 32-bit DIB section with a DC selected into it.
struct Canvas32 {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  void* bits = nullptr;
  int width, height;
  Canvas32(int w, int h) : width(w), height(h) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    old = SelectObject(dc, bitmap);
  }
  ~Canvas32() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  Pixels Take() const {
    GdiFlush();
    Pixels p;
    p.width = width;
    p.height = height;
    const auto* src = static_cast<const std::uint32_t*>(bits);
    p.data.assign(src, src + static_cast<size_t>(width) * static_cast<size_t>(height));
    for (auto& v : p.data) v &= 0x00FFFFFFu;
    return p;
  }
};

}  // namespace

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
  SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc), PRF_CLIENT);
  return canvas.Take();
}

Pixels PicturePixels(ui::PictureId id) {
  auto bitmap = ui::win32::LoadPicture(id);
  if (!bitmap) return {};
  Canvas32 canvas(bitmap->Width(), bitmap->Height());
  bitmap->Draw(canvas.dc, 0, 0);
  return canvas.Take();
}

Pixels ScreenPixels(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  Canvas32 canvas(r.right - r.left, r.bottom - r.top);
  HDC screen = GetDC(nullptr);
  BitBlt(canvas.dc, 0, 0, canvas.width, canvas.height, screen, r.left, r.top, SRCCOPY);
  ReleaseDC(nullptr, screen);
  return canvas.Take();
}

bool SavePng(const Pixels& pixels, const std::wstring& path) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
  std::vector<std::uint32_t> opaque(pixels.data);
  for (auto& v : opaque) v |= 0xFF000000u;
  Gdiplus::GpBitmap* image = nullptr;
  bool ok = Gdiplus::DllExports::GdipCreateBitmapFromScan0(
                pixels.width, pixels.height, pixels.width * 4, PixelFormat32bppARGB,
                reinterpret_cast<BYTE*>(opaque.data()), &image) == Gdiplus::Ok;
  // The PNG encoder of GDI+.
  const CLSID png = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
  if (ok) ok = Gdiplus::DllExports::GdipSaveImageToFile(image, path.c_str(), &png, nullptr) == Gdiplus::Ok;
  if (image) Gdiplus::DllExports::GdipDisposeImage(image);
  Gdiplus::GdiplusShutdown(token);
  return ok;
}

void Settle(int milliseconds) {
  ui::DelayWithEvents(milliseconds);
}

}  // namespace vexo::test
