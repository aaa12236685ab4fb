// The main window's four pop-up menus, opened for real: while the menu's
// modal loop runs, a second thread finds the open menu window, reads its
// items back from the menu handle and drives it with keys, as a user would.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "ui/win32/node.h"
#include "win32_test_support.h"

namespace vexo {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::seconds(10);
// The class name that the system gives every pop-up menu window.
constexpr wchar_t kMenuClass[] = L"#32768";

// What the driving thread saw of the open menu.
struct SeenMenu {
  bool opened = false;
  std::vector<std::wstring> items;  // "-" for a separator
  bool highlighted = false;         // the wanted item became the selected one
};

HWND OpenMenuWindowOf(DWORD thread) {
  HWND found = nullptr;
  EnumThreadWindows(
      thread,
      [](HWND hwnd, LPARAM out) -> BOOL {
        wchar_t cls[16] = {};
        GetClassNameW(hwnd, cls, 16);
        if (std::wstring(cls) != kMenuClass || !IsWindowVisible(hwnd)) return TRUE;
        *reinterpret_cast<HWND*>(out) = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

bool WaitFor(const std::function<bool()>& condition) {
  for (const auto until = Clock::now() + kPatience; Clock::now() < until;) {
    if (condition()) return true;
    Sleep(10);
  }
  return condition();
}

std::vector<std::wstring> ItemsOf(HMENU menu) {
  std::vector<std::wstring> items;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STRING;
    GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
    if (info.fType & MFT_SEPARATOR) {
      items.emplace_back(L"-");
      continue;
    }
    std::wstring text(info.cch + 1, L'\0');
    info.dwTypeData = text.data();
    info.cch += 1;
    GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
    text.resize(info.cch);
    items.push_back(text);
  }
  return items;
}

int HighlightedItem(HMENU menu) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_HILITE) return i;
  }
  return -1;
}

// Runs on the driving thread: waits for the menu of `uiThread` to open, reads
// its items, moves the selection down to item `pick` (none when -1) and ends
// the menu with Enter, or with Escape when nothing is to be picked.
SeenMenu DriveMenu(DWORD uiThread, int pick) {
  SeenMenu seen;
  HWND window = nullptr;
  if (!WaitFor([&] { return (window = OpenMenuWindowOf(uiThread)) != nullptr; })) return seen;
  seen.opened = true;
  auto menu = reinterpret_cast<HMENU>(SendMessageW(window, MN_GETHMENU, 0, 0));
  if (menu) seen.items = ItemsOf(menu);
  if (menu && pick >= 0) {
    // Down moves to the next item that is no separator; it also selects the
    // first item when nothing is selected yet. The menu takes the highlight
    // off the old item before it puts it on the new one, so in between no
    // item is highlighted: wait for the new item itself, or a second Down
    // would go out for a move that is already under way.
    for (size_t step = 0; step <= seen.items.size() && HighlightedItem(menu) != pick; ++step) {
      const int before = HighlightedItem(menu);
      PostMessageW(window, WM_KEYDOWN, VK_DOWN, 0);
      WaitFor([&] {
        const int now = HighlightedItem(menu);
        return now >= 0 && now != before;
      });
    }
    seen.highlighted = HighlightedItem(menu) == pick;
  }
  PostMessageW(window, WM_KEYDOWN, seen.highlighted ? VK_RETURN : VK_ESCAPE, 0);
  // Should the menu outlive its keys, it must still end, or the test would hang.
  if (!WaitFor([&] { return !IsWindow(window) || !IsWindowVisible(window); })) {
    PostThreadMessageW(uiThread, WM_CANCELMODE, 0, 0);
    PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
  }
  return seen;
}

struct MenuCase {
  const char* title;
  ui::PopupMenu MainWindow::*menu;
  std::vector<std::wstring> items;
};

const std::vector<MenuCase>& Menus() {
  static const std::vector<MenuCase> menus = {
      {"右键菜单",
       &MainWindow::右键菜单,
       {L"加入百度云", L"破解迅雷", L"-", L"加入收藏", L"复制地址", L"-", L"退出软件"}},
      {"视频列表菜单", &MainWindow::视频列表菜单, {L"双击播放", L"刷新列表", L"-", L"删除文件", L"清空所有"}},
      {"离线列表菜单",
       &MainWindow::离线列表菜单,
       {L"刷新列表", L"-", L"删除此文件", L"删除已完成", L"删除未完成"}},
      {"收藏右键", &MainWindow::收藏右键, {L"加入百度云", L"破解迅雷", L"-", L"删除文件", L"复制地址"}},
  };
  return menus;
}

class Win32PopupMenus : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(ui::InitWindowThread());
    ASSERT_TRUE(MainForm().Load());
    test::Settle();
  }

  // Binds a recording handler to every item of `menu` for the test's length;
  // the bound handlers come back afterwards.
  void Record(ui::PopupMenu& menu) {
    Restore();
    recorded_ = &menu;
    for (const ui::MenuItem& item : menu.Items()) {
      if (item.caption == "-") continue;
      saved_.push_back(item);
      const std::string caption = item.caption;
      menu.OnPick(caption, [this, caption] { picks_.push_back(ui::win32::ToWideText(caption)); });
    }
  }
  void Restore() {
    if (recorded_) {
      for (ui::MenuItem& item : saved_) recorded_->OnPick(item.caption, std::move(item.onPick));
    }
    recorded_ = nullptr;
    saved_.clear();
  }
  void TearDown() override { Restore(); }

  // Opens `menu` at the pointer, with the driving thread picking item `pick`.
  SeenMenu Open(ui::PopupMenu& menu, int pick) {
    const DWORD uiThread = GetCurrentThreadId();
    SeenMenu seen;
    std::thread driver([&] { seen = DriveMenu(uiThread, pick); });
    SetCursorPos(200, 200);
    menu.Popup();
    driver.join();
    test::Settle(50);
    return seen;
  }

  MainWindow& form = MainForm();
  std::vector<std::wstring> picks_;

 private:
  ui::PopupMenu* recorded_ = nullptr;
  std::vector<ui::MenuItem> saved_;
};

TEST_F(Win32PopupMenus, EachItemOfEachMenuIsShownInOrderAndRunsItsOwnHandler) {
  for (const MenuCase& c : Menus()) {
    SCOPED_TRACE(c.title);
    ui::PopupMenu& menu = form.*c.menu;
    Record(menu);
    for (size_t i = 0; i < c.items.size(); ++i) {
      if (c.items[i] == L"-") continue;
      SCOPED_TRACE(testing::Message() << "item " << i);
      picks_.clear();
      const SeenMenu seen = Open(menu, static_cast<int>(i));
      ASSERT_TRUE(seen.opened) << "no menu window came up";
      EXPECT_EQ(seen.items, c.items);
      ASSERT_TRUE(seen.highlighted);
      EXPECT_EQ(picks_, std::vector<std::wstring>{c.items[i]});
    }
  }
}

TEST_F(Win32PopupMenus, EscapeClosesAMenuWithoutRunningAnything) {
  for (const MenuCase& c : Menus()) {
    SCOPED_TRACE(c.title);
    ui::PopupMenu& menu = form.*c.menu;
    Record(menu);
    picks_.clear();
    const SeenMenu seen = Open(menu, -1);
    ASSERT_TRUE(seen.opened) << "no menu window came up";
    EXPECT_EQ(seen.items, c.items);
    EXPECT_TRUE(picks_.empty());
  }
}

}  // namespace
}  // namespace vexo
