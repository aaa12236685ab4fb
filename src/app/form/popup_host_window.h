// The hidden second window that carries the copies of 互联网浏览器2, one per
// caught pop-up request. Loaded on demand; it may be destroyed and loaded
// again any number of times. See main_window.h for the build.
#pragma once

#include "ui/controls.h"

namespace vexo {

class PopupHostWindow {
 public:
  PopupHostWindow() = default;
  PopupHostWindow(const PopupHostWindow&) = delete;
  PopupHostWindow& operator=(const PopupHostWindow&) = delete;

  // Creates the window (100 x 100 at 50, 50, never shown) and its controls
  // and raises window.onCreated. Loading a loaded form does nothing.
  bool Load();
  bool Loaded() const { return window.Exists(); }

  ui::Window window;
  ui::WebBrowser 互联网浏览器2;  // 32 x 32 at 272, 64: the template of every copy
  ui::Timer 时钟1;               // stopped in the form
};

PopupHostWindow& PopupHostForm();

}  // namespace vexo
