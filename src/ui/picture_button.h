// A button drawn from pictures: normal, mouse-over and disabled, and for a
// checkable button (style kCheckable) the ticked pictures as well.
#pragma once

#include "ui/control.h"
#include "ui/pictures.h"

namespace vexo::ui {

class PictureButton : public Control {
 public:
  static constexpr Kind kKind = Kind::PictureButton;
  bool Create(const ControlSpec& desc) { return CreateAs(kKind, desc); }

  void SetPictures(const ButtonPictures& pictures);
  // Ticked state of a checkable button; a click toggles it before onClick runs.
  bool Checked() const;
  void SetChecked(bool checked);
};

}  // namespace vexo::ui
