#include <cstring>

#include "ui/canvas.h"
#include "ui/headless/backend.h"

namespace vexo::ui {

namespace in = headless::internal;
using detail::Node;

namespace {

// The headless canvas decodes nothing; it accepts what carries the
// signature of a GIF, PNG or JPEG file, as a decoder would at its start.
bool LooksLikePicture(std::string_view bytes) {
  auto starts = [&](const char* magic, std::size_t n) {
    return bytes.size() >= n && std::memcmp(bytes.data(), magic, n) == 0;
  };
  return starts("GIF87a", 6) || starts("GIF89a", 6) || starts("\x89PNG\r\n\x1a\n", 8) ||
         starts("\xFF\xD8\xFF", 3);
}

}  // namespace

bool Canvas::SetBackgroundImage(std::string_view imageBytes) {
  return in::Read(*this, false, [&](const Node& cn) {
    Node& n = const_cast<Node&>(cn);
    if (!LooksLikePicture(imageBytes)) {
      n.image.clear();
      return false;
    }
    n.image = std::string(imageBytes);
    return true;
  });
}

}  // namespace vexo::ui
