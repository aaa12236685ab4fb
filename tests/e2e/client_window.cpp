/*
 * Finds the client's windows from outside by enumerating them, then reads and drives them with
 * messages. Find must succeed first: it stores the main window handle that each lookup of a
 * control by name starts from. Questions are sent with a time limit and wait for an answer, while
 * clicks and keys are posted and return before the client has acted, so a caller has to wait for
 * their effect. List-view cells and row bounds go through memory allocated inside the client's
 * process.
 */
#include "e2e/client_window.h"

#include <commctrl.h>

#include <algorithm>
#include <chrono>

#include "app/main_window.h"
#include "platform/codepage.h"
#include "windows/screen/screen_capture.h"

namespace vexo::e2e {
namespace {

constexpr UINT kSendTimeoutMs = 10000;  // a client that hangs fails the step instead of the whole run

// Copying char16_t units one by one into a wstring works because wchar_t is 16 bits on Windows;
// surrogate pairs pass through unchanged.
std::wstring FromGbk(std::string_view gbk) {
  const std::u16string wide = platform::MultiByteToWide(platform::kCodePageGbk, gbk);
  return std::wstring(wide.begin(), wide.end());
}

std::string ToGbk(std::wstring_view wide) {
  return platform::WideToMultiByte(platform::kCodePageGbk, std::u16string(wide.begin(), wide.end()));
}

// SendMessage with a time limit; false when the client did not answer.
bool Send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result = nullptr) {
  DWORD_PTR answer = 0;
  // A zero return means a timeout or a hung window, so `result` is left untouched and callers keep
  // the value they started with.
  if (!SendMessageTimeoutW(hwnd, msg, wp, lp, SMTO_ABORTIFHUNG, kSendTimeoutMs, &answer)) return false;
  if (result) *result = static_cast<LRESULT>(answer);
  return true;
}

// Memory inside the client for the list-view messages that carry pointers:
// those are not carried across processes, the pointer is used as it is.
class RemoteBlock {
 public:
  // The process handle is borrowed and must stay open until the destructor has freed the block. A
  // failed allocation leaves `at_` null, so callers test the object before using At or Param.
  RemoteBlock(HANDLE process, size_t size) : process_(process) {
    at_ = VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  }
  ~RemoteBlock() {
    if (at_) VirtualFreeEx(process_, at_, 0, MEM_RELEASE);
  }
  RemoteBlock(const RemoteBlock&) = delete;
  RemoteBlock& operator=(const RemoteBlock&) = delete;

  explicit operator bool() const { return at_ != nullptr; }
  void* At(size_t offset = 0) const { return static_cast<char*>(at_) + offset; }
  LPARAM Param() const { return reinterpret_cast<LPARAM>(at_); }
  bool Write(size_t offset, const void* data, size_t size) const {
    SIZE_T done = 0;
    // A partial copy counts as failure, since the client would otherwise read a half-written
    // structure.
    return WriteProcessMemory(process_, At(offset), data, size, &done) && done == size;
  }
  bool Read(size_t offset, void* data, size_t size) const {
    SIZE_T done = 0;
    return ReadProcessMemory(process_, At(offset), data, size, &done) && done == size;
  }

 private:
  HANDLE process_;
  void* at_ = nullptr;
};

struct FindById {
  int id;
  HWND found;
};

// Returning FALSE ends the enumeration, so the first window with the id wins; TRUE moves on to the
// next.
BOOL CALLBACK MatchId(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<FindById*>(param);
  if (GetDlgCtrlID(hwnd) != search->id) return TRUE;
  search->found = hwnd;
  return FALSE;
}

struct FindTopLevel {
  DWORD process;
  std::wstring className;  // empty: any
  std::wstring caption;    // empty: any
  HWND found;
};

// Class and caption must match exactly and in full. Hidden windows are passed over, so a caller
// that polls with this also waits for the window to be shown.
BOOL CALLBACK MatchTopLevel(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<FindTopLevel*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  if (owner != search->process || !IsWindowVisible(hwnd)) return TRUE;
  wchar_t text[256] = {};
  if (!search->className.empty()) {
    GetClassNameW(hwnd, text, 256);
    if (search->className != text) return TRUE;
  }
  if (!search->caption.empty()) {
    GetWindowTextW(hwnd, text, 256);
    if (search->caption != text) return TRUE;
  }
  search->found = hwnd;
  return FALSE;
}

POINT Centre(HWND hwnd) {
  RECT rc{};
  GetClientRect(hwnd, &rc);
  return {(rc.right - rc.left) / 2, (rc.bottom - rc.top) / 2};
}

// The low word of lParam is the repeat count, 1. Key-up also sets bit 30 (the key was down) and
// bit 31 (it is being released), which gives 0xC0000001.
void PostKey(HWND hwnd, WPARAM key) {
  PostMessageW(hwnd, WM_KEYDOWN, key, 1);
  PostMessageW(hwnd, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}

}  // namespace

bool ClientWindow::Find(std::string_view caption, int milliseconds) {
  const auto start = std::chrono::steady_clock::now();
  FindTopLevel search{process_.Id(), L"", FromGbk(caption), nullptr};
  WaitUntil(
      [&] {
        search.found = nullptr;
        EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
      },
      milliseconds);
  // Stored before the idle wait, so the handle stays set even when that wait fails and Find
  // returns false.
  main_ = search.found;
  if (!main_) return false;
  const auto spent =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  // Both waits share one limit: 12000 ms spent of 30000 leaves 18000. The floor at 0 matters
  // because -1 as a DWORD would be INFINITE.
  const DWORD left = static_cast<DWORD>(std::max<long long>(milliseconds - spent, 0));
  return WaitForInputIdle(process_.Handle(), left) == 0;
}

HWND ClientWindow::Control(std::string_view name) const {
  const int id = MainWindowControlId(name);
  // Id 0 stands for a name without a control, so it must not reach the search, where it could
  // match a child whose own id is 0.
  if (!main_ || id == 0) return nullptr;
  FindById search{id, nullptr};
  EnumChildWindows(main_, MatchId, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool ClientWindow::Shown(std::string_view name) const {
  HWND hwnd = Control(name);
  return hwnd && IsWindowVisible(hwnd);
}

bool ClientWindow::Enabled(std::string_view name) const {
  HWND hwnd = Control(name);
  return hwnd && IsWindowEnabled(hwnd);
}

RECT ClientWindow::Place(std::string_view name) const {
  RECT rc{};
  HWND hwnd = Control(name);
  if (!hwnd) return rc;
  GetWindowRect(hwnd, &rc);
  // The RECT is treated as two points, its top-left and bottom-right corners, and moved from
  // screen to parent coordinates in one call.
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

std::string ClientWindow::Text(std::string_view name) const {
  HWND hwnd = Control(name);
  LRESULT length = 0;
  if (!hwnd || !Send(hwnd, WM_GETTEXTLENGTH, 0, 0, &length) || length <= 0) return {};
  // One extra place for the terminator that WM_GETTEXT writes: "abc" has length 3 and needs 4. The
  // system carries this message's buffer across processes, so no RemoteBlock is needed.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  LRESULT got = 0;
  if (!Send(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), &got)) return {};
  // The text may have changed between the two messages, so the count actually copied decides the
  // final length.
  text.resize(static_cast<size_t>(std::clamp<LRESULT>(got, 0, length)));
  return ToGbk(text);
}

bool ClientWindow::Click(std::string_view name) {
  HWND hwnd = Control(name);
  if (!hwnd || !IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd)) return false;
  const POINT at = Centre(hwnd);
  const LPARAM where = MAKELPARAM(at.x, at.y);
  // Posted, so a handler that opens a modal box cannot hold up the caller. True means only that
  // both messages were queued.
  return PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, where) && PostMessageW(hwnd, WM_LBUTTONUP, 0, where);
}

bool ClientWindow::SetText(std::string_view name, std::string_view text) {
  HWND hwnd = Control(name);
  if (!hwnd || !IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd)) return false;
  const std::wstring wide = FromGbk(text);
  LRESULT done = 0;
  return Send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()), &done) && done;
}

bool ClientWindow::PressEnter(std::string_view name) {
  HWND hwnd = Control(name);
  if (!hwnd || !IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd)) return false;
  PostMessageW(hwnd, WM_KEYDOWN, VK_RETURN, 1);
  PostMessageW(hwnd, WM_CHAR, L'\r', 1);
  return PostMessageW(hwnd, WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC0000001u));
}

int ClientWindow::RowCount(std::string_view list) const {
  HWND hwnd = Control(list);
  LRESULT count = 0;
  // -1 means no such control or no answer, which keeps it apart from an empty list's 0.
  return hwnd && Send(hwnd, LVM_GETITEMCOUNT, 0, 0, &count) ? static_cast<int>(count) : -1;
}

std::string ClientWindow::Cell(std::string_view list, int row, int column) const {
  HWND hwnd = Control(list);
  constexpr size_t kChars = 2048;
  // One block holds the LVITEMW at offset 0 and the text buffer right behind it. The structure is
  // laid out as in this program, so the client must have the same pointer size.
  RemoteBlock block(process_.Handle(), sizeof(LVITEMW) + kChars * sizeof(wchar_t));
  if (!hwnd || !block) return {};
  LVITEMW item{};
  item.iSubItem = column;
  item.cchTextMax = static_cast<int>(kChars);
  // This address is valid only inside the client; here it may be used solely through the block's
  // Read and Write.
  item.pszText = static_cast<wchar_t*>(block.At(sizeof(LVITEMW)));
  const wchar_t none = L'\0';
  LRESULT length = 0;
  if (!block.Write(0, &item, sizeof item) || !block.Write(sizeof(LVITEMW), &none, sizeof none) ||
      !Send(hwnd, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), block.Param(), &length))
    return {};
  std::wstring text(static_cast<size_t>(std::clamp<LRESULT>(length, 0, kChars - 1)), L'\0');
  if (!text.empty() && !block.Read(sizeof(LVITEMW), text.data(), text.size() * sizeof(wchar_t))) return {};
  return ToGbk(text);
}

// Each cell is a separate exchange with the client, so a list that changes meanwhile can give
// mixed rows. A failed count of -1 skips the loop and gives no rows.
std::vector<std::vector<std::string>> ClientWindow::Rows(std::string_view list, int columns) const {
  std::vector<std::vector<std::string>> rows;
  const int count = RowCount(list);
  for (int r = 0; r < count; ++r) {
    std::vector<std::string> cells;
    for (int c = 0; c < columns; ++c) cells.push_back(Cell(list, r, c));
    rows.push_back(std::move(cells));
  }
  return rows;
}

bool ClientWindow::RightClickAt(HWND list, POINT at) {
  if (!list || !IsWindowVisible(list) || !IsWindowEnabled(list)) return false;
  const LPARAM where = MAKELPARAM(at.x, at.y);
  return PostMessageW(list, WM_RBUTTONDOWN, MK_RBUTTON, where) && PostMessageW(list, WM_RBUTTONUP, 0, where);
}

bool ClientWindow::PickFromRowMenu(std::string_view list, int row, const std::vector<std::string>& items,
                                   std::string_view item) {
  HWND hwnd = Control(list);
  RemoteBlock block(process_.Handle(), sizeof(RECT));
  if (!hwnd || !block) return false;
  // LVM_GETITEMRECT takes the wanted part in `left` and overwrites it with the coordinate, so the
  // block must be written before the message and read after it.
  RECT bounds{LVIR_BOUNDS, 0, 0, 0};
  LRESULT ok = 0;
  if (!block.Write(0, &bounds, sizeof bounds) ||
      !Send(hwnd, LVM_GETITEMRECT, static_cast<WPARAM>(row), block.Param(), &ok) || !ok ||
      !block.Read(0, &bounds, sizeof bounds))
    return false;
  // Left in the row, where the name column is: the row's hidden cells lie at its two ends.
  const POINT at{std::min<LONG>(bounds.left + 40, bounds.right - 1), (bounds.top + bounds.bottom) / 2};
  // For a row from 0 to 300 across and 20 to 40 down the click lands at (40, 30); with a right
  // edge of 25 it moves in to x = 24.
  return RightClickAt(hwnd, at) && PickOpenMenu(items, item);
}

bool ClientWindow::PickFromListMenu(std::string_view list, const std::vector<std::string>& items,
                                    std::string_view item) {
  HWND hwnd = Control(list);
  return hwnd && RightClickAt(hwnd, Centre(hwnd)) && PickOpenMenu(items, item);
}

HWND ClientWindow::OpenMenu() const {
  // "#32768" is the system's window class for pop-up menus. They are top-level windows, so the
  // search does not start from the main window.
  FindTopLevel search{process_.Id(), L"#32768", L"", nullptr};
  EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool ClientWindow::PickOpenMenu(const std::vector<std::string>& items, std::string_view item) {
  // Each Down moves to the next item that is not a separator; the first selects the first item.
  int downs = 0;
  // With items "Play", "-", "Delete", picking "Delete" takes two Downs. When a caption occurs
  // twice, the first one is picked.
  bool found = false;
  for (const std::string& caption : items) {
    if (caption == "-") continue;
    ++downs;
    if (caption == item) {
      found = true;
      break;
    }
  }
  // An unknown caption fails before any key is posted, so nothing is chosen by accident.
  if (!found) return false;
  HWND menu = nullptr;
  if (!WaitUntil([&] { return (menu = OpenMenu()) != nullptr; }, 10000)) return false;
  // The menu's own loop reads every key that reaches the client's window thread.
  for (int i = 0; i < downs; ++i) PostKey(menu, VK_DOWN);
  PostKey(menu, VK_RETURN);
  // The menu closing is the only sign checked here; what the chosen command does must be awaited
  // by the caller.
  return WaitUntil([&] { return OpenMenu() == nullptr; }, 10000);
}

HWND ClientWindow::WaitForMessageBox(std::string_view caption, int milliseconds) const {
  // "#32770" is the system's dialog class; asking for it keeps another window with the same
  // caption from matching.
  FindTopLevel search{process_.Id(), L"#32770", FromGbk(caption), nullptr};
  WaitUntil(
      [&] {
        EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
      },
      milliseconds);
  return search.found;
}

std::vector<std::string> ClientWindow::BoxTexts(HWND box) {
  std::vector<std::string> texts;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM p) -> BOOL {
        // Texts are cut at 511 characters, and controls without text add an empty string, so the
        // result has one entry per child window.
        wchar_t text[512] = {};
        GetWindowTextW(child, text, 512);
        reinterpret_cast<std::vector<std::string>*>(p)->push_back(ToGbk(text));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}

int ClientWindow::DefaultButton(HWND box) {
  // The button drawn as the default, which Enter presses (Wine's message box
  // answers DM_GETDEFID with IDOK whatever its buttons).
  for (int id : {IDOK, IDCANCEL, IDYES, IDNO}) {
    HWND button = GetDlgItem(box, id);
    // The button type sits in the low four bits of the style; the mask drops the rest, so
    // 0x50010001 gives 1, BS_DEFPUSHBUTTON.
    if (button && (GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) return id;
  }
  return 0;
}

bool ClientWindow::Screenshot(const std::string& path) const {
  return main_ && test::SavePng(test::ScreenPixels(main_), FromGbk(path));
}

}  // namespace vexo::e2e
