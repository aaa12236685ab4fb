// A timer of a window: onTick runs on the window thread every Interval() ms.
#pragma once

#include <functional>

#include "ui/control.h"

namespace vexo::ui {

class Timer : public Control {
 public:
  static constexpr Kind kKind = Kind::Timer;
  bool Create(const ControlSpec& desc) { return CreateAs(kKind, desc); }

  // 0 stops the timer; any other value (re)starts it with that period.
  void SetInterval(int milliseconds);
  int Interval() const;

  std::function<void()> onTick;
};

}  // namespace vexo::ui
