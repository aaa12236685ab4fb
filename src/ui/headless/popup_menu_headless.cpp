#include "ui/headless/backend.h"
#include "ui/popup_menu.h"
#include "ui/window.h"

namespace vexo::ui {

namespace in = headless::internal;

PopupMenu::~PopupMenu() {
  if (in::OpenMenuPointer() == this) in::OpenMenuPointer() = nullptr;
}

void PopupMenu::Popup() {
  in::OnWindow([&] {
    if (owner_ == nullptr || !owner_->Exists()) return;
    // One menu is open at a time; opening another dismisses the first.
    in::OpenMenuPointer() = this;
  });
}

}  // namespace vexo::ui
