// A pop-up menu of a window, opened at the mouse pointer. Items are known by
// their captions; "-" is a separator. The items and their handlers are kept
// here; the backend only shows the menu and reports the pick.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vexo::ui {

class Window;

struct MenuItem {
  std::string caption;  // GBK
  std::function<void()> onPick;
};

class PopupMenu {
 public:
  PopupMenu() = default;
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;
  ~PopupMenu();

  // Handlers may be bound (OnPick) before or after Create; Create keeps them.
  void Create(Window& owner, std::string_view title, const std::vector<std::string>& captions);
  bool Exists() const { return owner_ != nullptr; }

  const std::string& Title() const { return title_; }
  const std::vector<MenuItem>& Items() const { return items_; }
  // The item with this caption, or nullptr.
  MenuItem* Item(std::string_view caption);
  // Binds the handler of an item; false when the menu has no such item.
  bool OnPick(std::string_view caption, std::function<void()> handler);

  // Opens the menu at the mouse pointer (window thread). On Windows it
  // returns after the user has picked an item or dismissed the menu; the
  // headless backend leaves it open until a test picks an item.
  void Popup();
  // Runs the handler of the item with this caption, as a pick does; false
  // when there is no such item or it is a separator.
  bool Pick(std::string_view caption);

  Window* Owner() const { return owner_; }

 private:
  Window* owner_ = nullptr;
  std::string title_;
  std::vector<MenuItem> items_;
};

}  // namespace vexo::ui
