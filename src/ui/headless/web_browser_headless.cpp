/*
 * Records a browser's address without loading anything, and can create a browser from another
 * one's placement.
 */
#include "ui/headless/backend.h"
#include "ui/web_browser.h"

namespace vexo::ui {

namespace in = headless::internal;
using detail::Node;

bool WebBrowser::CreateCopyOf(WebBrowser& source) {
  bool made = false;
  in::OnWindow([&] {
    Node* from = source.node();
    // The result stays false for a source that is gone or is this same object.
    if (from == nullptr || !from->alive || &source == this) return;
    ControlSpec desc;
    // Only name, parent, page, place, visibility and style are taken over; the address is not.
    desc.name = from->name;
    desc.parent = from->parent != nullptr ? from->parent->owner : nullptr;
    desc.page = from->page;
    desc.place = from->place;
    desc.hidden = !from->visible;
    desc.style = from->style;
    made = desc.parent != nullptr && Create(desc);
  });
  return made;
}

void WebBrowser::Navigate(std::string_view url) {
  in::With(*this, [&](Node& n) { n.address = std::string(url); });
}

std::string WebBrowser::Address() const {
  return in::Read(*this, std::string(), [](const Node& n) { return n.address; });
}

}  // namespace vexo::ui
