/*
 * Copies pixels out of GDI and into PNG files. A window's screen area is blitted into a Canvas32,
 * whose Take turns the bitmap memory into plain Pixels, and SavePng hands such pixels to GDI+.
 * Take clears the top byte, so pictures compare by colour alone; SavePng sets it again in a copy.
 */
#include "windows/screen/screen_capture.h"

#include <objidl.h>

#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

namespace vexo::test {

Canvas32::Canvas32(int width, int height) : width_(width), height_(height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height makes the rows run from the top down, the order Pixels keeps.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  dc_ = CreateCompatibleDC(nullptr);
  bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
  old_ = SelectObject(dc_, bitmap_);
}

Canvas32::~Canvas32() {
  // A bitmap must not be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(dc_, old_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

Pixels Canvas32::Take() const {
  // GDI may batch drawing calls; without the flush the memory could lack the latest ones.
  GdiFlush();
  Pixels p;
  if (!bits_) return p;
  p.width = width_;
  p.height = height_;
  const auto* src = static_cast<const std::uint32_t*>(bits_);
  p.data.assign(src, src + static_cast<size_t>(width_) * static_cast<size_t>(height_));
  for (auto& v : p.data) v &= 0x00FFFFFFu;
  return p;
}

Pixels ScreenPixels(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  Canvas32 canvas(r.right - r.left, r.bottom - r.top);
  HDC screen = GetDC(nullptr);
  BitBlt(canvas.Dc(), 0, 0, canvas.Width(), canvas.Height(), screen, r.left, r.top, SRCCOPY);
  ReleaseDC(nullptr, screen);
  return canvas.Take();
}

bool SavePng(const Pixels& pixels, const std::wstring& path) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
  std::vector<std::uint32_t> opaque(pixels.data);
  // Full alpha: with this byte at 0 the ARGB image would be wholly transparent.
  for (auto& v : opaque) v |= 0xFF000000u;
  Gdiplus::GpBitmap* image = nullptr;
  bool ok = !opaque.empty() && Gdiplus::DllExports::GdipCreateBitmapFromScan0(
                                   pixels.width, pixels.height, pixels.width * 4, PixelFormat32bppARGB,
                                   reinterpret_cast<BYTE*>(opaque.data()), &image) == Gdiplus::Ok;
  // The PNG encoder of GDI+.
  const CLSID png = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
  if (ok) ok = Gdiplus::DllExports::GdipSaveImageToFile(image, path.c_str(), &png, nullptr) == Gdiplus::Ok;
  // The image refers to the memory of opaque and needs GDI+ running, so it is disposed of before
  // either goes.
  if (image) Gdiplus::DllExports::GdipDisposeImage(image);
  Gdiplus::GdiplusShutdown(token);
  return ok;
}

}  // namespace vexo::test
