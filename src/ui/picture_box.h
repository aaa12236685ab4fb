// A panel that holds controls and shows a picture or a plain colour.
#pragma once

#include "ui/control.h"
#include "ui/pictures.h"

namespace vexo::ui {

class PictureBox : public Control {
 public:
  static constexpr Kind kKind = Kind::PictureBox;
  bool Create(const ControlSpec& desc) { return CreateAs(kKind, desc); }

  void SetPicture(const Picture& picture);
};

}  // namespace vexo::ui
