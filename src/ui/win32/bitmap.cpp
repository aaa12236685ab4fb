// The carried pictures are read by our own GIF reader where the drawing has
// the size to show: the first window then loads no image library. Everything
// else (pictures from the network, drawings scaled to another DPI) goes
// through GDI+, which reads GIF, PNG and JPEG on every Windows and under Wine
// and is loaded when first called. Either way the picture becomes a plain GDI
// bitmap.
#include "ui/win32/bitmap.h"

#include <objidl.h>
#include <shlwapi.h>

#include "platform/startup_trace.h"
#include "ui/gif_reader.h"
#include "ui/win32/dpi.h"
#include "ui/win32/node.h"
// GDI+ headers want the classic min/max in scope.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "ui/window_thread.h"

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
  HGDIOBJ old = SelectObject(mem, handle_.Get());
  // The part at (x, y) of the picture goes to (0, 0) of the target.
  BitBlt(dc, 0, 0, w, h, mem, x, y, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
}

namespace {

// Owns a GDI+ object through its flat-API disposer.
template <typename T, Gdiplus::GpStatus(WINGDIPAPI* Dispose)(T*)>
struct GdipHandle {
  T* p = nullptr;
  GdipHandle() = default;
  GdipHandle(const GdipHandle&) = delete;
  GdipHandle& operator=(const GdipHandle&) = delete;
  ~GdipHandle() {
    if (p) Dispose(p);
  }
};
using GdipImage = GdipHandle<Gdiplus::GpImage, Gdiplus::DllExports::GdipDisposeImage>;
using GdipGraphics = GdipHandle<Gdiplus::GpGraphics, Gdiplus::DllExports::GdipDeleteGraphics>;
using GdipAttributes =
    GdipHandle<Gdiplus::GpImageAttributes, Gdiplus::DllExports::GdipDisposeImageAttributes>;

// `source` drawn into a new picture of width x height with high-quality
// bicubic filtering; nullptr when GDI+ cannot.
Gdiplus::GpBitmap* SmoothlyScaled(Gdiplus::GpBitmap* source, UINT from_w, UINT from_h, int width,
                                  int height) {
  using namespace Gdiplus::DllExports;
  Gdiplus::GpBitmap* target = nullptr;
  if (GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &target) != Gdiplus::Ok)
    return nullptr;
  GdipImage owned;
  owned.p = target;
  GdipGraphics graphics;
  if (GdipGetImageGraphicsContext(target, &graphics.p) != Gdiplus::Ok) return nullptr;
  GdipSetInterpolationMode(graphics.p, Gdiplus::InterpolationModeHighQualityBicubic);
  GdipSetPixelOffsetMode(graphics.p, Gdiplus::PixelOffsetModeHighQuality);
  GdipSetCompositingMode(graphics.p, Gdiplus::CompositingModeSourceCopy);
  // Mirrored edges: the filter would otherwise blend the picture's border with nothing.
  GdipAttributes attributes;
  if (GdipCreateImageAttributes(&attributes.p) == Gdiplus::Ok)
    GdipSetImageAttributesWrapMode(attributes.p, Gdiplus::WrapModeTileFlipXY, 0, FALSE);
  if (GdipDrawImageRectRectI(graphics.p, source, 0, 0, width, height, 0, 0, static_cast<INT>(from_w),
                             static_cast<INT>(from_h), Gdiplus::UnitPixel, attributes.p, nullptr,
                             nullptr) != Gdiplus::Ok)
    return nullptr;
  owned.p = nullptr;
  return target;
}

}  // namespace

std::shared_ptr<Bitmap> DecodePicture(std::string_view bytes, int width, int height) {
  using namespace Gdiplus::DllExports;
  if (bytes.empty() || bytes.size() > 64u * 1024 * 1024 || !StartGdiplus()) return nullptr;
  if (width < 0 || height < 0 || width > 16384 || height > 16384) return nullptr;
  IStream* stream =
      SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
  if (!stream) return nullptr;
  GdipImage image;
  Gdiplus::GpBitmap* decoded = nullptr;
  Gdiplus::Status status = GdipCreateBitmapFromStream(stream, &decoded);
  stream->Release();
  image.p = decoded;
  if (status != Gdiplus::Ok || !decoded) return nullptr;
  UINT ownWidth = 0, ownHeight = 0;
  GdipGetImageWidth(decoded, &ownWidth);
  GdipGetImageHeight(decoded, &ownHeight);
  if (ownWidth == 0 || ownHeight == 0) return nullptr;
  if (width == 0 || height == 0) {
    width = static_cast<int>(ownWidth);
    height = static_cast<int>(ownHeight);
  }
  Gdiplus::GpBitmap* shown = decoded;
  GdipImage scaled;
  if (static_cast<UINT>(width) != ownWidth || static_cast<UINT>(height) != ownHeight) {
    scaled.p = SmoothlyScaled(decoded, ownWidth, ownHeight, width, height);
    // Where GDI+ cannot scale, the picture is shown at its own size.
    if (scaled.p) {
      shown = static_cast<Gdiplus::GpBitmap*>(scaled.p);
    } else {
      width = static_cast<int>(ownWidth);
      height = static_cast<int>(ownHeight);
    }
  }
  HBITMAP handle = nullptr;
  // Transparent parts become white, the colour of our pages.
  status = GdipCreateHBITMAPFromBitmap(shown, &handle, 0xFFFFFFFF);
  if (status != Gdiplus::Ok || !handle) {
    if (handle) DeleteObject(handle);
    return nullptr;
  }
  return std::make_shared<Bitmap>(handle, width, height);
}

std::shared_ptr<Bitmap> ReadPlainPicture(std::string_view bytes, int width, int height) {
  const std::optional<GifPixels> gif = ReadPlainGif(bytes);
  if (!gif || gif->width != width || gif->height != height) return nullptr;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // the top row first, as the reader gives them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP handle = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!handle || !bits) {
    if (handle) DeleteObject(handle);
    return nullptr;
  }
  std::memcpy(bits, gif->pixels.data(), gif->pixels.size() * sizeof(gif->pixels[0]));
  return std::make_shared<Bitmap>(handle, width, height);
}

std::string_view PictureResourceBytes(PictureId id, int scalePercent) {
  std::string name = PictureResourceName(id, scalePercent);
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

LazyBitmap::LazyBitmap(const Picture& picture, int dpi) {
  if (picture.empty()) return;
  source_ = std::make_shared<Source>();
  source_->picture = picture;
  source_->dpi = dpi;
}

const Bitmap* LazyBitmap::get() const {
  if (!source_) return nullptr;
  if (!source_->decoded) {
    source_->decoded = true;
    source_->bitmap = LoadPicture(source_->picture, source_->dpi);
  }
  return source_->bitmap.get();
}

std::shared_ptr<Bitmap> LoadPicture(const Picture& picture, int dpi) {
  if (dpi <= 0) dpi = kLogicalDpi;
  if (!picture.bytes.empty()) {
    // Bytes from the network: their own size is their size at 96 DPI.
    std::shared_ptr<Bitmap> natural = DecodePicture(picture.bytes);
    if (!natural || dpi == kLogicalDpi) return natural;
    return DecodePicture(picture.bytes, ToDevice(natural->Width(), dpi), ToDevice(natural->Height(), dpi));
  }
  const PictureInfo* info = FindPicture(picture.id);
  if (!info) return nullptr;
  // The window thread and the thread of PreparePictures share the cache. Never
  // destroyed: that thread may still be decoding when the runtime exits.
  static auto& lock = *new std::mutex;
  static auto& cache = *new std::map<std::pair<PictureId, int>, std::shared_ptr<Bitmap>>;
  std::lock_guard<std::mutex> guard(lock);
  auto it = cache.find({picture.id, dpi});
  if (it != cache.end()) return it->second;
  const int width = ToDevice(info->width, dpi), height = ToDevice(info->height, dpi);
  int scale = PictureScaleFor(dpi);
  std::string_view bytes = PictureResourceBytes(picture.id, scale);
  // A program carrying only the 100 % drawings still shows every picture, stretched.
  if (bytes.empty()) {
    scale = 100;
    bytes = PictureResourceBytes(picture.id);
  }
  std::shared_ptr<Bitmap> bitmap;
  if (ScaledPictureSize(info->width, scale) == width && ScaledPictureSize(info->height, scale) == height)
    bitmap = ReadPlainPicture(bytes, width, height);
  if (!bitmap) bitmap = DecodePicture(bytes, width, height);
  if (bitmap) cache[{picture.id, dpi}] = bitmap;
  // Decoding is a large part of the start: the start-up trace names each picture.
  platform::NoteStartupStep(info->stem);
  return bitmap;
}

namespace {

struct PreparedPictures {
  std::vector<PictureId> pictures;
  Rect place;
};

// Asked for by PreparePictures, taken by StartPreparedPictures: both on the window thread.
std::optional<PreparedPictures>& Prepared() {
  static auto& prepared = *new std::optional<PreparedPictures>;
  return prepared;
}

}  // namespace

void StartPreparedPictures() {
  std::optional<PreparedPictures> request;
  request.swap(Prepared());
  if (!request) return;
  std::thread([request = std::move(*request)] {
    const int dpi = DpiAtPoint({request.place.left, request.place.top});
    LoadDefaultFont(dpi);
    // The picture cache is shared: the window thread takes what is done, and waits for one under way.
    for (PictureId id : request.pictures) LoadPicture(id, dpi);
  }).detach();
}

}  // namespace vexo::ui::win32

namespace vexo::ui {

void PreparePictures(std::span<const PictureId> pictures, const Rect& place) {
  win32::Prepared() = win32::PreparedPictures{{pictures.begin(), pictures.end()}, place};
}

}  // namespace vexo::ui
