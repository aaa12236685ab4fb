// Per-monitor DPI: the layout is in logical pixels at 96 DPI, and the backend
// turns it into the device pixels of the monitor a window is on. Nothing above
// the backend sees device pixels.
#pragma once

#include <windows.h>

#include "ui/types.h"

namespace vexo::ui::win32 {

inline constexpr int kLogicalDpi = 96;

void EnableDpiAwareness();

// The DPI of the monitor that holds the screen point (a window not yet made).
int DpiAtPoint(POINT at);
// The DPI the system gives a window now (its monitor's, for an aware process).
int SystemDpiOf(HWND hwnd);

// Logical to device pixels and back, rounded half away from zero.
int ToDevice(int logical, int dpi);
int ToLogical(int device, int dpi);
// A place inside its parent, in device pixels: its corner and its size each
// scaled, so that a control is exactly as big as its pictures at that DPI.
RECT DeviceRect(const Rect& place, int dpi);

// A top-level window's outer rectangle for a client place (a framed window
// grows by its frame at that DPI).
RECT OuterRect(const Rect& client, DWORD style, int dpi);

}  // namespace vexo::ui::win32
