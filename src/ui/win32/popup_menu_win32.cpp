// Pop-up menus: built when shown, at the mouse pointer; the pick runs the
// item's handler after the menu has closed.
#include <string>

#include "ui/popup_menu.h"
#include "ui/win32/kinds.h"
#include "ui/win32/wide.h"
#include "ui/window.h"

namespace vexo::ui {

PopupMenu::~PopupMenu() = default;

void PopupMenu::Popup() {
  if (!owner_ || !owner_->node() || !OnWindowThread()) return;
  HWND window = owner_->node()->hwnd;
  if (!window) return;
  win32::OwnedMenu owned(CreatePopupMenu());
  HMENU menu = owned.Get();
  if (!menu) return;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].caption == "-") {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(i + 1), win32::ToWide(items_[i].caption).c_str());
    }
  }
  POINT at;
  GetCursorPos(&at);
  SetForegroundWindow(window);  // so that a click elsewhere dismisses the menu
  UINT picked = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, window, nullptr));
  owned.Reset();
  PostMessageW(window, WM_NULL, 0, 0);
  if (picked >= 1 && picked <= items_.size()) {
    std::string caption = items_[picked - 1].caption;  // a copy: the handler may rebuild the menu
    Pick(caption);
  }
}

}  // namespace vexo::ui
