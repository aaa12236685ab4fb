// The Win32 backend's record of one control, and the helpers that every
// control kind shares. A node lives as long as its handle; its HWND goes
// when the window is destroyed, and the node then reads as not existing.
#pragma once

#include <windows.h>
// after windows.h
#include <commctrl.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "ui/control.h"
#include "ui/win32/bitmap.h"
#include "ui/win32/owned.h"
#include "ui/window_thread.h"

namespace vexo::ui::win32 {
class BrowserHost;
}

namespace vexo::ui::detail {

struct TabPage {
  std::string title;
  HWND panel = nullptr;
};

struct Node {
  Control* owner = nullptr;
  Kind kind = Kind::Label;
  std::string name;
  Control* parent = nullptr;
  int page = -1;
  unsigned style = kStyleNone;
  HWND hwnd = nullptr;
  Rect place;    // logical pixels, as the form gives them
  int dpi = 96;  // the DPI its window, font and pictures are made for
  bool visible = true;
  Color textColor = kBlack;
  Color backColor = kDefaultColor;
  win32::OwnedFont font;         // empty: the shared default
  std::optional<Font> fontSpec;  // set by SetFont: made again at another DPI
  std::string spokenName;        // what a screen reader says for a control acting as a button
  win32::OwnedBrush backBrush;

  // Pictures at the node's DPI, and what they were made from, for another DPI:
  // a window's or picture box's background, a canvas image.
  win32::LazyBitmap picture;
  Picture pictureSource;
  // Picture buttons.
  win32::LazyBitmap normal, hover, disabled, checkedNormal, checkedHover;
  ButtonPictures buttonSources;
  bool mouseOver = false;
  bool pressed = false;
  bool checked = false;
  // Tabbed containers.
  std::vector<TabPage> pages;
  int currentPage = 0;
  // List views.
  int rowHeight = 0;
  win32::OwnedImageList rowImages;
  // Timers (no window of their own: they tick on their window).
  HWND timerWindow = nullptr;
  int interval = 0;
  bool timerAlive = false;
  // Web browsers.
  std::unique_ptr<win32::BrowserHost> browser;
  // Standard controls (SubclassForEvents): the system's window procedure,
  // and the kind's own subclass behind the events, if any.
  WNDPROC baseProc = nullptr;
  WNDPROC kindProc = nullptr;

  Node();
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
};

}  // namespace vexo::ui::detail

namespace vexo::ui::win32 {

using detail::Node;

// Runs `f` on the window thread and hands back its result.
template <typename F>
auto OnUi(F&& f) -> decltype(f()) {
  using R = decltype(f());
  if (OnWindowThread()) return f();
  if constexpr (std::is_void_v<R>) {
    RunOnWindowThread([&] { f(); });
  } else {
    R result{};
    RunOnWindowThread([&] { result = f(); });
    return result;
  }
}

// The node behind a control window, set at creation; a window procedure
// unbinds it when its window is destroyed (WM_NCDESTROY).
Node* NodeOf(HWND hwnd);
void BindNode(HWND hwnd, Node* node);
void UnbindNode(HWND hwnd);
// The HWND a child of `desc` is created in: the parent's window, or the page panel of a tabbed container.
HWND ParentWindowFor(const ControlSpec& desc);
// Where a new child goes among its siblings, as SetWindowPos's insert-after:
// right behind `desc.under`, or in front of all.
HWND InsertAfterFor(const ControlSpec& desc);
// Common child styles and its place among its siblings (InsertAfterFor).
HWND CreateChild(const wchar_t* cls, DWORD style, DWORD exStyle, const ControlSpec& desc, Node* node);
// Standard controls get our mouse, key and focus events through a subclass,
// which also unbinds the node when the window is destroyed; `kindProc`, when
// given, gets every message after it and hands on through CallBaseProc. The
// window procedure is replaced, the node keeping the system's: the common
// controls' subclasses look themselves up in a window property for every
// message, which under Wine is a round trip to the window server each.
void SubclassForEvents(HWND hwnd, WNDPROC kindProc = nullptr);
// The control's own (the system's) window procedure, past our subclass.
LRESULT CallBaseProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// The default user-interface font at a DPI, one that holds Chinese.
HFONT DefaultFont(int dpi);
// Has the system load the controls' font at `dpi` and keep it: the first
// control that measures its text then finds it loaded. Any thread.
void LoadDefaultFont(int dpi);
// A font of the given face, size and weight at a DPI (the caller owns it).
HFONT MakeFont(const Font& font, int dpi);
// The font a node draws with: its own, or the default one at its DPI.
HFONT FontOf(const Node& node);
// The DPI a new child of `desc` is made for: its parent's.
int DpiForChild(const ControlSpec& desc);
// Paints what lies behind `hwnd` (the nearest ancestor's picture or colour) into `dc`.
void PaintBehind(HWND hwnd, HDC dc);
// Fills the rectangle with one colour.
void FillColor(HDC dc, const RECT& rc, COLORREF color);
// Registers our window classes once.
void RegisterClasses();
inline constexpr wchar_t kWindowClass[] = L"VexoWindow";
inline constexpr wchar_t kPanelClass[] = L"VexoPanel";
inline constexpr wchar_t kButtonClass[] = L"VexoPictureButton";
inline constexpr wchar_t kLabelClass[] = L"VexoLabel";

// Raises an event slot of the node's handle, if bound. The handler may
// destroy the control: nothing of the node is touched afterwards.
void Raise(const std::function<void()>& slot);

// Windows marks for our own window messages.
inline constexpr UINT kRunCallMessage = WM_APP + 0x51;

std::wstring ToWideText(std::string_view gbk);
std::string FromWideText(const std::wstring& wide);

}  // namespace vexo::ui::win32
