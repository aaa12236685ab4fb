// A static text; with style kTransparent it draws no background. The caption
// is Text(); a label can take clicks (onMouseDown) like any control.
#pragma once

#include "ui/control.h"

namespace vexo::ui {

class Label : public Control {
 public:
  static constexpr Kind kKind = Kind::Label;
  bool Create(const ControlSpec& desc) { return CreateAs(kKind, desc); }
};

}  // namespace vexo::ui
