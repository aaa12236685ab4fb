// A horizontal progress bar.
#pragma once

#include "ui/control.h"

namespace vexo::ui {

class ProgressBar : public Control {
 public:
  static constexpr Kind kKind = Kind::ProgressBar;
  bool Create(const ControlSpec& desc) { return CreateAs(kKind, desc); }

  void SetRange(int minimum, int maximum);
  int Minimum() const;
  int Maximum() const;
  // Clamped to the range.
  void SetPosition(int position);
  int Position() const;
};

}  // namespace vexo::ui
