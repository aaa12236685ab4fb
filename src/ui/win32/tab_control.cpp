// Tabbed containers without tabs: one panel per page, only the current one
// shown. Only the program switches pages.
#include "ui/tab_control.h"

#include "ui/win32/kinds.h"

namespace vexo::ui {
namespace win32 {

HWND CreateTabControlWindow(Node& node, const ControlSpec& desc) {
  HWND hwnd = CreateChild(kPanelClass, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, desc, &node);
  // A container lies behind its siblings: the side buttons stay above the
  // second container that fills the same page.
  if (hwnd) SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return hwnd;
}

}  // namespace win32

using win32::OnUi;

void TabControl::AddPage(std::string_view title) {
  if (!node()) return;
  OnUi([&] {
    win32::Node& n = *node();
    if (!n.hwnd) return;
    RECT rc;
    GetClientRect(n.hwnd, &rc);
    bool current = n.pages.size() == static_cast<size_t>(n.currentPage);
    HWND panel = CreateWindowExW(WS_EX_CONTROLPARENT, win32::kPanelClass, L"",
                                 WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | (current ? WS_VISIBLE : 0), 0,
                                 0, rc.right, rc.bottom, n.hwnd, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!panel) return;
    n.pages.push_back({std::string(title), panel});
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
    HWND shown = n.pages[static_cast<size_t>(page)].panel;
    HWND hidden = n.pages[static_cast<size_t>(n.currentPage)].panel;
    n.currentPage = page;
    ShowWindow(shown, SW_SHOWNA);
    ShowWindow(hidden, SW_HIDE);
    // After the change, as the page-change handlers read the new page from the container.
    win32::Raise(onPageChanged);
  });
}

}  // namespace vexo::ui
