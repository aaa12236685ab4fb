// Helpers of the Win32 control tests: the HWND behind a handle, places read
// back from the system, and pictures captured from what a control paints.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/controls.h"

namespace vexo::test {

HWND HwndOf(const ui::Control& control);
// The place of a window inside its parent window's client area, from Win32.
ui::Rect SystemPlace(HWND hwnd);

// 32-bit pixels, row by row from the top.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> data;
  std::uint32_t At(int x, int y) const { return data[static_cast<size_t>(y * width + x)]; }
  friend bool operator==(const Pixels&, const Pixels&) = default;
};

// What the control paints of itself (WM_PRINTCLIENT into a memory bitmap).
Pixels PrintClient(HWND hwnd);
// A carried picture, as the backend decodes it.
Pixels PicturePixels(ui::PictureId id);
// The screen area of a window, as it is shown.
Pixels ScreenPixels(HWND hwnd);
// Writes pixels as a PNG file; false on failure.
bool SavePng(const Pixels& pixels, const std::wstring& path);
// Dispatches pending messages for a while, so that windows have painted.
void Settle(int milliseconds = 200);

}  // namespace vexo::test
