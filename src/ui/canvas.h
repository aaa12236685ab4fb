// A drawing surface whose background picture is set from image bytes, as a
// captcha image arrives from the network.
#pragma once

#include <string_view>

#include "ui/control.h"

namespace vexo::ui {

class Canvas : public Control {
 public:
  static constexpr Kind kKind = Kind::Canvas;
  bool Create(const ControlSpec& desc) { return CreateAs(kKind, desc); }

  // GIF, PNG or JPEG bytes. False, and the canvas is cleared, when the bytes
  // are not a picture that can be decoded.
  bool SetBackgroundImage(std::string_view imageBytes);
};

}  // namespace vexo::ui
