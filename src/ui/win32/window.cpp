// Top-level windows: without a system frame unless the form asks for one; the
// background picture is painted by the window itself.
#include "ui/window.h"

#include "ui/win32/bitmap.h"
#include "ui/win32/dpi.h"
#include "ui/win32/kinds.h"
#include "ui/win32/wide.h"

namespace vexo::ui {

using win32::OnUi;

bool Window::Create(const WindowSpec& desc) {
  return OnUi([&] {
    if (Exists()) return true;
    win32::RegisterClasses();
    auto node = std::make_shared<detail::Node>();
    node->owner = this;
    node->kind = Kind::Window;
    node->name = desc.name;
    node->place = desc.place;
    node->visible = false;
    DWORD style = WS_CLIPCHILDREN | WS_MINIMIZEBOX | WS_SYSMENU;
    style |= desc.framed ? (WS_CAPTION | WS_OVERLAPPED) : WS_POPUP;
    // The place is the client area in logical pixels, on the monitor that
    // holds its corner; a framed window grows by its frame.
    node->dpi = win32::DpiAtPoint({desc.place.left, desc.place.top});
    const RECT outer = win32::OuterRect(desc.place, style, node->dpi);
    HWND hwnd =
        CreateWindowExW(WS_EX_APPWINDOW, win32::kWindowClass, win32::ToWide(desc.caption).c_str(), style,
                        outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top, nullptr,
                        nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!hwnd) return false;
    win32::BindNode(hwnd, node.get());
    node->hwnd = hwnd;
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(win32::DefaultFont(node->dpi)), FALSE);
    // The system may have put the window on a monitor of another DPI.
    if (const int actual = win32::SystemDpiOf(hwnd); actual != node->dpi)
      win32::ApplyDpi(hwnd, actual, nullptr);
    Attach(Kind::Window, std::move(node));
    // Only now: running alongside the making of the window, the decoding
    // slowed it (it keeps the window server and the display busy).
    win32::StartPreparedPictures();
    return true;
  });
}

namespace win32 {

void SetClassIcons(HWND window) {
  if (SendMessageW(window, WM_GETICON, ICON_BIG, 0)) return;
  SendMessageW(window, WM_SETICON, ICON_BIG, GetClassLongPtrW(window, GCLP_HICON));
  SendMessageW(window, WM_SETICON, ICON_SMALL, GetClassLongPtrW(window, GCLP_HICONSM));
}

}  // namespace win32

void Window::SetBackground(const Picture& picture) {
  if (!node()) return;
  OnUi([&] {
    node()->pictureSource = picture;
    win32::LoadNodePictures(*node());
    if (node()->hwnd) InvalidateRect(node()->hwnd, nullptr, TRUE);
  });
}

void Window::Minimize() {
  if (!node()) return;
  OnUi([&] {
    if (node()->hwnd) ShowWindow(node()->hwnd, SW_MINIMIZE);
  });
}

bool Window::Minimized() const {
  return node() && OnUi([&] { return node()->hwnd != nullptr && IsIconic(node()->hwnd) != FALSE; });
}

void Window::Close() {
  Destroy();
}

}  // namespace vexo::ui
