#include "ui/popup_menu.h"

namespace vexo::ui {

void PopupMenu::Create(Window& owner, std::string_view title, const std::vector<std::string>& captions) {
  std::vector<MenuItem> items;
  items.reserve(captions.size());
  for (const std::string& caption : captions) {
    MenuItem item{caption, {}};
    // Keep a handler bound before creation.
    if (MenuItem* old = Item(caption)) item.onPick = std::move(old->onPick);
    items.push_back(std::move(item));
  }
  owner_ = &owner;
  title_ = std::string(title);
  items_ = std::move(items);
}

MenuItem* PopupMenu::Item(std::string_view caption) {
  for (MenuItem& item : items_) {
    if (item.caption == caption) return &item;
  }
  return nullptr;
}

bool PopupMenu::OnPick(std::string_view caption, std::function<void()> handler) {
  if (caption == "-") return false;
  MenuItem* item = Item(caption);
  if (item == nullptr) {
    // Bound before Create: remembered under its caption until Create keeps it.
    if (owner_ != nullptr) return false;
    items_.push_back(MenuItem{std::string(caption), std::move(handler)});
    return true;
  }
  item->onPick = std::move(handler);
  return true;
}

bool PopupMenu::Pick(std::string_view caption) {
  if (owner_ == nullptr || caption == "-") return false;
  MenuItem* item = Item(caption);
  if (item == nullptr) return false;
  // Copy first: the handler may rebind or recreate the menu.
  std::function<void()> handler = item->onPick;
  if (handler) handler();
  return true;
}

}  // namespace vexo::ui
