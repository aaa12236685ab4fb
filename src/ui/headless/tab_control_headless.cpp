/*
 * Keeps the page titles and the current page index in the node, and raises onPageChanged when
 * SetCurrentPage really switches pages.
 */
#include "ui/headless/backend.h"
#include "ui/tab_control.h"

namespace vexo::ui {

namespace in = headless::internal;
using detail::Node;

void TabControl::AddPage(std::string_view title) {
  in::With(*this, [&](Node& n) { n.pages.emplace_back(title); });
}

int TabControl::PageCount() const {
  return in::Read(*this, 0, [](const Node& n) { return static_cast<int>(n.pages.size()); });
}

std::string TabControl::PageTitle(int page) const {
  return in::Read(*this, std::string(), [&](const Node& n) {
    return page >= 0 && page < static_cast<int>(n.pages.size()) ? n.pages[page] : std::string();
  });
}

int TabControl::CurrentPage() const {
  return in::Read(*this, -1, [](const Node& n) { return n.currentPage; });
}

void TabControl::SetCurrentPage(int page) {
  in::OnWindow([&] {
    // The shared pointer keeps the node in memory while the handler runs, even if that handler
    // destroys the control.
    std::shared_ptr<Node> node = in::Keep(*this);
    if (!node || page < 0 || page >= static_cast<int>(node->pages.size())) return;
    if (node->currentPage == page) return;
    // Stored before the event, so a handler that calls CurrentPage sees the new page.
    node->currentPage = page;
    in::Raise(node, &TabControl::onPageChanged);
  });
}

}  // namespace vexo::ui
