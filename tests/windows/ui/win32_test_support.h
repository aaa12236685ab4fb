// Helpers of the Win32 control tests: the HWND behind a handle, places read
// back from the system, and pictures captured from what a control paints.
#pragma once

#include <windows.h>

#include <filesystem>

#include "ui/controls.h"
#include "ui/win32/bitmap.h"
#include "windows/screen/screen_capture.h"

namespace vexo::test {

HWND HwndOf(const ui::Control& control);
// The place of a window inside its parent window's client area, from Win32.
ui::Rect SystemPlace(HWND hwnd);

// What the control paints of itself (WM_PRINTCLIENT into a memory bitmap).
Pixels PrintClient(HWND hwnd);
// A decoded picture's pixels.
Pixels BitmapPixels(const ui::win32::Bitmap& bitmap);
// A carried picture, as the backend decodes it for a DPI.
Pixels PicturePixels(ui::PictureId id, int dpi = 96);
// Puts a top-level window in front of all others, so that screenshots show it whole.
void PutInFront(HWND window);
// build/screenshots/ of the source tree, made when missing.
std::filesystem::path ScreenshotFolder();
// Dispatches pending messages for a while, so that windows have painted.
void Settle(int milliseconds = 200);

}  // namespace vexo::test
