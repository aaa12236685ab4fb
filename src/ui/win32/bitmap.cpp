// Decoding goes through GDI+, which reads GIF, PNG and JPEG on every Windows
// and under Wine; the decoded picture becomes a plain GDI bitmap.
#include "ui/win32/bitmap.h"

#include <objidl.h>
#include <shlwapi.h>
// GDI+ headers want the classic min/max in scope.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include <map>
#include <mutex>

namespace vexo::ui::win32 {
namespace {

bool StartGdiplus() {
  static const bool started = [] {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    // Left running until the process ends: bitmaps may be decoded until then.
    return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
  }();
  return started;
}

}  // namespace

void Bitmap::Draw(HDC dc, int x, int y) const {
  DrawPart(dc, x, y, width_, height_);
}

void Bitmap::DrawPart(HDC dc, int x, int y, int w, int h) const {
  HDC mem = CreateCompatibleDC(dc);
  if (!mem) return;
  HGDIOBJ old = SelectObject(mem, handle_);
  // The part at (x, y) of the picture goes to (0, 0) of the target.
  BitBlt(dc, 0, 0, w, h, mem, x, y, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
}

std::shared_ptr<Bitmap> DecodePicture(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > 64u * 1024 * 1024 || !StartGdiplus()) return nullptr;
  IStream* stream =
      SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
  if (!stream) return nullptr;
  Gdiplus::GpBitmap* image = nullptr;
  Gdiplus::Status status = Gdiplus::DllExports::GdipCreateBitmapFromStream(stream, &image);
  stream->Release();
  if (status != Gdiplus::Ok || !image) return nullptr;
  UINT width = 0, height = 0;
  HBITMAP handle = nullptr;
  Gdiplus::DllExports::GdipGetImageWidth(image, &width);
  Gdiplus::DllExports::GdipGetImageHeight(image, &height);
  // Transparent parts become white, the colour of our pages.
  status = Gdiplus::DllExports::GdipCreateHBITMAPFromBitmap(image, &handle, 0xFFFFFFFF);
  Gdiplus::DllExports::GdipDisposeImage(image);
  if (status != Gdiplus::Ok || !handle || width == 0 || height == 0) {
    if (handle) DeleteObject(handle);
    return nullptr;
  }
  return std::make_shared<Bitmap>(handle, static_cast<int>(width), static_cast<int>(height));
}

std::string_view PictureResourceBytes(PictureId id) {
  std::string name = PictureResourceName(id);
  if (name.empty()) return {};
  std::wstring wide(name.begin(), name.end());  // ASCII
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, wide.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (!found) return {};
  HGLOBAL loaded = LoadResource(module, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return {};
  return {static_cast<const char*>(data), SizeofResource(module, found)};
}

std::shared_ptr<Bitmap> LoadPicture(const Picture& picture) {
  if (!picture.bytes.empty()) return DecodePicture(picture.bytes);
  if (picture.id == PictureId::None) return nullptr;
  // Window thread only, like every control operation; the lock guards against tests that load directly.
  static std::mutex lock;
  static std::map<PictureId, std::shared_ptr<Bitmap>> cache;
  std::lock_guard<std::mutex> guard(lock);
  auto it = cache.find(picture.id);
  if (it != cache.end()) return it->second;
  std::shared_ptr<Bitmap> bitmap = DecodePicture(PictureResourceBytes(picture.id));
  if (bitmap) cache[picture.id] = bitmap;
  return bitmap;
}

}  // namespace vexo::ui::win32
