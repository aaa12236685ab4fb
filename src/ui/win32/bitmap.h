// Pictures for the Win32 controls: GIF/PNG/JPEG bytes, or a carried
// resource by role, decoded once per DPI into a GDI bitmap of device pixels.
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <string_view>

#include "ui/pictures.h"
#include "ui/win32/owned.h"

namespace vexo::ui::win32 {

class Bitmap {
 public:
  explicit Bitmap(HBITMAP handle, int width, int height) : handle_(handle), width_(width), height_(height) {}
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  HBITMAP Handle() const { return handle_.Get(); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Draws the picture with its top-left corner at (x, y); no scaling.
  void Draw(HDC dc, int x, int y) const;
  // Draws the part of the picture that lies under the rectangle (x, y, w, h) of the picture.
  void DrawPart(HDC dc, int x, int y, int w, int h) const;

 private:
  OwnedBitmap handle_;
  int width_;
  int height_;
};

// A control's picture at its DPI, decoded when it is first drawn or asked for:
// a window shows few of its pictures at a time (one page, one state of each
// button), and decoding them all would hold up the start. Copies share the
// decoded bitmap; an empty picture is none.
class LazyBitmap {
 public:
  LazyBitmap() = default;
  LazyBitmap(const Picture& picture, int dpi);

  // Decodes the picture the first time; nullptr when it cannot be.
  const Bitmap* get() const;
  const Bitmap* operator->() const { return get(); }
  const Bitmap& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  friend bool operator==(const LazyBitmap& lazy, std::nullptr_t) { return lazy.get() == nullptr; }

 private:
  struct Source {
    Picture picture;
    int dpi = 0;
    bool decoded = false;
    std::shared_ptr<Bitmap> bitmap;
  };
  std::shared_ptr<Source> source_;
};

// nullptr when the bytes are no picture that can be decoded. With a size,
// the picture is scaled smoothly to it where its own size differs. GDI+.
std::shared_ptr<Bitmap> DecodePicture(std::string_view bytes, int width = 0, int height = 0);
// A GIF as the artwork script writes them (ui/gif_reader.h), of exactly this
// size, read without GDI+; nullptr for any other bytes. The same pixels as
// DecodePicture gives.
std::shared_ptr<Bitmap> ReadPlainPicture(std::string_view bytes, int width, int height);
// A picture at a DPI: a carried one from the drawing nearest at or above the
// DPI's scale, cached, so every control shares one bitmap; image bytes
// (a captcha) scaled smoothly from their own size.
std::shared_ptr<Bitmap> LoadPicture(const Picture& picture, int dpi = 96);
// Starts the thread that PreparePictures asked for, if it asked and the
// thread has not been started yet. Window thread only.
void StartPreparedPictures();
// The raw bytes of a carried picture at a drawn scale (empty when missing).
std::string_view PictureResourceBytes(PictureId id, int scalePercent = 100);

}  // namespace vexo::ui::win32
