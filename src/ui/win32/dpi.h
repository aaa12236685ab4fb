// Per-monitor DPI awareness: the layout is in pixels and the pictures are
// drawn one to one, so the system must not stretch the window into a blur.
#pragma once

namespace vexo::ui::win32 {
void EnableDpiAwareness();
}
