// A single-line edit box. Its content is Text(); TextColor() its text colour
// (black unless set); style kPassword masks what it shows.
#pragma once

#include "ui/control.h"

namespace vexo::ui {

class TextBox : public Control {
 public:
  static constexpr Kind kKind = Kind::TextBox;
  bool Create(const ControlSpec& desc) { return CreateAs(kKind, desc); }
};

}  // namespace vexo::ui
