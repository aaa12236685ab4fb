// Pictures for the Win32 controls: GIF/PNG/JPEG bytes, or a carried
// resource by role, decoded once into a GDI bitmap.
#pragma once

#include <windows.h>

#include <memory>
#include <string_view>

#include "ui/pictures.h"

namespace vexo::ui::win32 {

class Bitmap {
 public:
  explicit Bitmap(HBITMAP handle, int width, int height) : handle_(handle), width_(width), height_(height) {}
  ~Bitmap() {
    if (handle_) DeleteObject(handle_);
  }
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  HBITMAP Handle() const { return handle_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Draws the picture with its top-left corner at (x, y); no scaling.
  void Draw(HDC dc, int x, int y) const;
  // Draws the part of the picture that lies under the rectangle (x, y, w, h) of the picture.
  void DrawPart(HDC dc, int x, int y, int w, int h) const;

 private:
  HBITMAP handle_;
  int width_;
  int height_;
};

// nullptr when the bytes are no picture that can be decoded.
std::shared_ptr<Bitmap> DecodePicture(std::string_view bytes);
// The carried picture of a role; cached, so every control shares one bitmap.
std::shared_ptr<Bitmap> LoadPicture(const Picture& picture);
// The raw bytes of a carried picture (empty when missing).
std::string_view PictureResourceBytes(PictureId id);

}  // namespace vexo::ui::win32
