// A top-level window of fixed size. Its caption is Text().
#pragma once

#include <functional>
#include <string>

#include "ui/control.h"
#include "ui/pictures.h"

namespace vexo::ui {

struct WindowSpec {
  std::string name;     // the form's name, GBK
  std::string caption;  // GBK
  Rect place;           // on the screen
  bool framed = false;  // false: no system frame or caption bar; the form draws its own
};

class Window : public Control {
 public:
  static constexpr Kind kKind = Kind::Window;

  // Creates the window hidden and without owner. The form creates its
  // controls, raises onCreated and then shows the window if it is to be seen,
  // and raises onShown.
  bool Create(const WindowSpec& desc);

  void SetBackground(const Picture& picture);
  void Minimize();
  bool Minimized() const;
  // Destroys the window with all its controls; onDestroyed runs first.
  void Close();

  // Raised by the form once the window and the controls it shows first exist
  // (a form that makes all its controls at once: all of them).
  std::function<void()> onCreated;
  // Raised by the form once the window has been shown and drawn and all its
  // controls exist, before the message loop handles any input: start-up work
  // that nothing on screen waits for.
  std::function<void()> onShown;
  // Raised just before the window is destroyed, however that comes about.
  std::function<void()> onDestroyed;
};

}  // namespace vexo::ui
