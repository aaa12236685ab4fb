/*
 * Creates, minimizes and closes a window as a node record, using the same node type as other
 * controls.
 */
#include "ui/headless/backend.h"
#include "ui/window.h"

namespace vexo::ui {

namespace in = headless::internal;
using detail::Node;

bool Window::Create(const WindowSpec& desc) {
  ControlSpec control;
  control.name = desc.name;
  control.place = desc.place;
  control.text = desc.caption;
  // A new window starts hidden whatever the spec says, so it has to be shown separately.
  control.hidden = true;
  if (!CreateAs(kKind, control)) return false;
  // The frame flag is set after CreateAs because there is no node to hold it before.
  in::With(*this, [&](Node& n) { n.framed = desc.framed; });
  return true;
}

void Window::SetBackground(const Picture& picture) {
  in::With(*this, [&](Node& n) { n.picture = picture; });
}

void Window::Minimize() {
  in::With(*this, [](Node& n) { n.minimized = true; });
}

bool Window::Minimized() const {
  return in::Read(*this, false, [](const Node& n) { return n.minimized; });
}

void Window::Close() {
  in::OnWindow([&] {
    std::shared_ptr<Node> keep = in::Keep(*this);
    if (!keep) return;
    // Raised before the tree is destroyed, so the handler can still read the window's controls.
    in::Raise(keep, &Window::onDestroyed);
    // The handler may have closed the window itself.
    if (keep->alive) in::DestroyTree(*keep);
  });
}

}  // namespace vexo::ui
