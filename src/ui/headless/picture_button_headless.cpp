/*
 * Stores the pictures and the ticked state of picture buttons and picture boxes in their nodes,
 * where nothing is drawn.
 */
#include "ui/headless/backend.h"
#include "ui/picture_box.h"
#include "ui/picture_button.h"

namespace vexo::ui {

namespace in = headless::internal;
using detail::Node;

void PictureButton::SetPictures(const ButtonPictures& pictures) {
  // Replaces the whole set, so a picture left empty here also empties the earlier one.
  in::With(*this, [&](Node& n) { n.pictures = pictures; });
}

bool PictureButton::Checked() const {
  return in::Read(*this, false, [](const Node& n) { return n.checked; });
}

void PictureButton::SetChecked(bool checked) {
  in::With(*this, [&](Node& n) { n.checked = checked; });
}

void PictureBox::SetPicture(const Picture& picture) {
  in::With(*this, [&](Node& n) { n.picture = picture; });
}

}  // namespace vexo::ui
