#include "ui/headless/backend.h"
#include "ui/web_browser.h"

namespace vexo::ui {

namespace in = headless::internal;
using detail::Node;

bool WebBrowser::CreateCopyOf(WebBrowser& source) {
  bool made = false;
  in::OnWindow([&] {
    Node* from = source.node();
    if (from == nullptr || !from->alive || &source == this) return;
    ControlSpec spec;
    spec.name = from->name;
    spec.parent = from->parent != nullptr ? from->parent->owner : nullptr;
    spec.page = from->page;
    spec.place = from->place;
    spec.hidden = !from->visible;
    spec.style = from->style;
    made = spec.parent != nullptr && Create(spec);
  });
  return made;
}

void WebBrowser::Navigate(std::string_view url) {
  in::With(*this, [&](Node& n) { n.address = std::string(url); });
}

std::string WebBrowser::Address() const {
  return in::Read(*this, std::string(), [](const Node& n) { return n.address; });
}

void ClearBrowserCacheExceptCookies() {}

}  // namespace vexo::ui
