// Picture boxes: panels that hold controls and show a carried picture, or
// what lies behind them when they have none.
#include "ui/picture_box.h"

#include "ui/win32/kinds.h"

namespace vexo::ui {
namespace win32 {

HWND CreatePictureBoxWindow(Node& node, const ControlSpec& desc) {
  return CreateChild(kPanelClass, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, desc, &node);
}

}  // namespace win32

void PictureBox::SetPicture(const Picture& picture) {
  if (!node()) return;
  win32::OnUi([&] {
    node()->pictureSource = picture;
    win32::LoadNodePictures(*node());
    if (node()->hwnd) InvalidateRect(node()->hwnd, nullptr, TRUE);
  });
}

}  // namespace vexo::ui
