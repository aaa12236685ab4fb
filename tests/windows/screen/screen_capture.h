// Pictures of windows for the Windows tests: the pixels of a window as the
// screen shows it, drawn into a memory bitmap, and written out as PNG files.
// Plain Win32 and GDI+, so that a test program of any kind can use it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vexo::test {

// 32-bit pixels, row by row from the top.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> data;
  std::uint32_t At(int x, int y) const { return data[static_cast<size_t>(y * width + x)]; }
  friend bool operator==(const Pixels&, const Pixels&) = default;
};

// A top-down 32-bit DIB section with a DC selected into it, to draw into.
class Canvas32 {
 public:
  Canvas32(int width, int height);
  ~Canvas32();
  Canvas32(const Canvas32&) = delete;
  Canvas32& operator=(const Canvas32&) = delete;

  HDC Dc() const { return dc_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // What has been drawn so far, without the alpha byte.
  Pixels Take() const;

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
  int width_, height_;
};

// The screen area of a window, as it is shown.
Pixels ScreenPixels(HWND hwnd);
// Writes pixels as a PNG file; false on failure.
bool SavePng(const Pixels& pixels, const std::wstring& path);

}  // namespace vexo::test
