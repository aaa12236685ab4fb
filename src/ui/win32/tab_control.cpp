// Tabbed containers without tabs: one panel per page, only the current one
// shown. Only the program switches pages.
#include "ui/tab_control.h"

#include "ui/win32/kinds.h"

namespace vexo::ui {
namespace win32 {

HWND PagePanel(Node& tabs, size_t page) {
  if (page >= tabs.pages.size() || !tabs.hwnd) return nullptr;
  detail::TabPage& made = tabs.pages[page];
  if (!made.panel) {
    RECT rc;
    GetClientRect(tabs.hwnd, &rc);
    const bool current = page == static_cast<size_t>(tabs.currentPage);
    made.panel =
        CreateWindowExW(WS_EX_CONTROLPARENT, kPanelClass, L"",
                        WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | (current ? WS_VISIBLE : 0), 0, 0,
                        rc.right, rc.bottom, tabs.hwnd, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  return made.panel;
}

HWND CreateTabControlWindow(Node& node, const ControlSpec& desc) {
  HWND hwnd = CreateChild(kPanelClass, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, desc, &node);
  // A container lies behind its siblings: the side buttons stay above the
  // second container that fills the same page. Made after them, it is there.
  if (hwnd && !desc.behindSiblings)
    SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return hwnd;
}

}  // namespace win32

using win32::OnUi;

void TabControl::AddPage(std::string_view title) {
  if (!node()) return;
  OnUi([&] {
    win32::Node& n = *node();
    if (!n.hwnd) return;
    n.pages.push_back({std::string(title), nullptr});
    // The current page's panel now; the others when first needed (a control
    // is made on them, or they become current): the window shows none of them.
    if (n.pages.size() - 1 == static_cast<size_t>(n.currentPage) && !win32::PagePanel(n, n.pages.size() - 1))
      n.pages.pop_back();
  });
}

int TabControl::PageCount() const {
  if (!node()) return 0;
  return OnUi([&] { return static_cast<int>(node()->pages.size()); });
}

std::string TabControl::PageTitle(int page) const {
  if (!node()) return {};
  return OnUi([&] {
    const auto& pages = node()->pages;
    return page >= 0 && page < static_cast<int>(pages.size()) ? pages[static_cast<size_t>(page)].title
                                                              : std::string();
  });
}

int TabControl::CurrentPage() const {
  if (!node()) return 0;
  return OnUi([&] { return node()->currentPage; });
}

void TabControl::SetCurrentPage(int page) {
  if (!node()) return;
  OnUi([&] {
    win32::Node& n = *node();
    if (page < 0 || page >= static_cast<int>(n.pages.size()) || page == n.currentPage) return;
    HWND shown = win32::PagePanel(n, static_cast<size_t>(page));
    if (!shown) return;
    HWND hidden = n.pages[static_cast<size_t>(n.currentPage)].panel;
    n.currentPage = page;
    ShowWindow(shown, SW_SHOWNA);
    ShowWindow(hidden, SW_HIDE);
    // After the change, as the page-change handlers read the new page from the container.
    win32::Raise(onPageChanged);
  });
}

}  // namespace vexo::ui
