// Canvases: a panel whose background is a picture decoded from bytes that
// arrived at run time (a captcha image).
#include "ui/canvas.h"

#include <string>

#include "ui/win32/kinds.h"

namespace vexo::ui {
namespace win32 {

HWND CreateCanvasWindow(Node& node, const ControlSpec& desc) {
  return CreateChild(kPanelClass, WS_CLIPCHILDREN, 0, desc, &node);
}

}  // namespace win32

bool Canvas::SetBackgroundImage(std::string_view imageBytes) {
  if (!node()) return false;
  return win32::OnUi([&] {
    // Bytes from the network: anything that does not decode leaves an empty
    // canvas. At another DPI they are scaled smoothly, like every picture.
    node()->pictureSource = Picture::FromBytes(std::string(imageBytes));
    win32::LoadNodePictures(*node());
    if (node()->hwnd) InvalidateRect(node()->hwnd, nullptr, TRUE);
    return node()->picture != nullptr;
  });
}

}  // namespace vexo::ui
