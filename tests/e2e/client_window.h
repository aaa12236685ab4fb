// Drives the real client's main window from another process, as a user
// would: controls are found by the form's names (their child window numbers
// come from the form table), clicked, typed into and read through Win32
// messages. Texts are GBK, as everywhere in the client.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "e2e/client_process.h"

namespace vexo::e2e {

class ClientWindow {
 public:
  explicit ClientWindow(const ClientProcess& process) : process_(process) {}

  // Waits for the process's visible top-level window with this caption, and
  // then until the client first waits for input: its start-up is over and
  // every control exists (some are made after the window shows).
  bool Find(std::string_view caption, int milliseconds);
  HWND Main() const { return main_; }

  // The control with this form name, or null when the window has none.
  HWND Control(std::string_view name) const;
  // Shown on screen: the control and every window above it are visible.
  bool Shown(std::string_view name) const;
  bool Enabled(std::string_view name) const;
  // The control's place inside its parent window.
  RECT Place(std::string_view name) const;
  std::string Text(std::string_view name) const;

  // What a user can do; each is refused (false) on a control that is not
  // shown or not enabled, since no user could reach it.
  bool Click(std::string_view name);
  bool SetText(std::string_view name, std::string_view text);
  bool PressEnter(std::string_view name);

  // List views.
  int RowCount(std::string_view list) const;
  std::string Cell(std::string_view list, int row, int column) const;
  std::vector<std::vector<std::string>> Rows(std::string_view list, int columns) const;
  // Right-clicks the row, waits for the pop-up menu and picks the item at
  // `item` among `items` (the menu's captions, "-" for a separator) with the
  // keyboard, as a user would; false when no menu came up or it stayed.
  bool PickFromRowMenu(std::string_view list, int row, const std::vector<std::string>& items,
                       std::string_view item);
  // The same on a list without rows (its menus come up anywhere on it).
  bool PickFromListMenu(std::string_view list, const std::vector<std::string>& items, std::string_view item);

  // The message box with this caption that the client shows, once it shows
  // (null when none came within the time), the texts of its controls, and
  // the id of the button drawn as its default (0 when none is).
  HWND WaitForMessageBox(std::string_view caption, int milliseconds) const;
  static std::vector<std::string> BoxTexts(HWND box);
  static int DefaultButton(HWND box);

  // The window as it is on screen, written as a PNG file; false on failure.
  // Read from another process under Wine (8.0), the screen holds what the
  // client paints itself (pictures, buttons, labels, canvases) but not the
  // system's edit and list-view controls, which an X screenshot of the same
  // moment does show.
  bool Screenshot(const std::string& path) const;

 private:
  bool RightClickAt(HWND list, POINT at);
  bool PickOpenMenu(const std::vector<std::string>& items, std::string_view item);
  HWND OpenMenu() const;

  const ClientProcess& process_;
  HWND main_ = nullptr;
};

}  // namespace vexo::e2e
