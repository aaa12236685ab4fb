// Our window classes, and the procedure of windows and panels: they paint
// their picture or colour and pass their children's notifications on.
#include <windows.h>
// after windows.h
#include <commctrl.h>

#include "platform/live_objects.h"
#include "ui/list_view.h"
#include "ui/win32/kinds.h"
#include "ui/win32/test_queries.h"
#include "ui/window.h"

namespace vexo::ui::win32 {
namespace {

void PaintContainer(HWND hwnd, Node* node, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  if (node && node->kind != Kind::Window && node->backColor == kDefaultColor) {
    PaintBehind(hwnd, dc);  // a panel without its own colour shows what lies behind it
  } else {
    FillColor(dc, rc, node && node->backColor != kDefaultColor ? node->backColor : RGB(255, 255, 255));
  }
  if (node && node->picture) node->picture->Draw(dc, 0, 0);
}

// The tests' question for a live count (test_queries.h).
LRESULT AnswerLiveCount(WPARAM kind) {
  if (kind == static_cast<WPARAM>(platform::kLiveKinds)) return kQueriesAnswered;
  if (kind > static_cast<WPARAM>(platform::kLiveKinds)) return 0;
  return platform::LiveCount(static_cast<platform::LiveKind>(kind));
}

bool IsClickNotification(LPARAM lp) {
  const auto* header = reinterpret_cast<const NMHDR*>(lp);
  return header && (header->code == NM_RCLICK || header->code == NM_DBLCLK);
}

HBRUSH ChildColors(HWND child, HDC dc) {
  Node* n = NodeOf(child);
  if (!n) return nullptr;
  SetTextColor(dc, n->textColor);
  Color back = n->backColor != kDefaultColor ? n->backColor : RGB(255, 255, 255);
  SetBkColor(dc, back);
  if (!n->backBrush) n->backBrush.Reset(CreateSolidBrush(back));
  return n->backBrush.Get();
}

}  // namespace

LRESULT CALLBACK ContainerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // A list view notifies its parent of every row it inserts or deletes; only
  // clicks matter here. Passed on before any node look-up: that is a window
  // property each (under Wine a server round trip), for thousands of rows.
  if (msg == WM_NOTIFY && !IsClickNotification(lp)) return DefWindowProcW(hwnd, msg, wp, lp);
  Node* node = NodeOf(hwnd);
  if (TestQueriesAnswered() && msg == LiveCountMessage() && node && node->kind == Kind::Window)
    return AnswerLiveCount(wp);
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      PaintContainer(hwnd, node, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintContainer(hwnd, node, reinterpret_cast<HDC>(wp));
      return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      if (HBRUSH brush = ChildColors(reinterpret_cast<HWND>(lp), reinterpret_cast<HDC>(wp))) {
        return reinterpret_cast<LRESULT>(brush);
      }
      break;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lp);
      if (Node* child = header ? NodeOf(header->hwndFrom) : nullptr) {
        if (child->kind == Kind::ListView) ListViewNotify(*child, *header);
      }
      break;
    }
    case WM_TIMER:
      TimerTick(hwnd, wp);
      return 0;
    case WM_SIZE:
      if (node && node->kind == Kind::TabControl) {
        for (const detail::TabPage& page : node->pages) {
          MoveWindow(page.panel, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
        }
      }
      break;
    case WM_DPICHANGED:
      // The window moved to a monitor of another DPI, or its scale changed.
      if (node && node->kind == Kind::Window) {
        ApplyDpi(hwnd, HIWORD(wp), reinterpret_cast<const RECT*>(lp));
        return 0;
      }
      break;
    case WM_NCHITTEST:
      // A window without a system frame is moved by dragging its own background.
      if (node && node->kind == Kind::Window && !(GetWindowLongW(hwnd, GWL_STYLE) & WS_CAPTION)) {
        LRESULT hit = DefWindowProcW(hwnd, msg, wp, lp);
        return hit == HTCLIENT ? HTCAPTION : hit;
      }
      break;
    case WM_DESTROY:
      if (node && node->kind == Kind::Window) {
        StopTimersOf(hwnd);
        if (node->owner) Raise(static_cast<Window*>(node->owner)->onDestroyed);
      }
      break;
    case WM_NCDESTROY:
      if (node) node->hwnd = nullptr;
      UnbindNode(hwnd);
      break;
    default:
      if (node && node->kind != Kind::Window && node->kind != Kind::TabControl &&
          CommonMouseEvent(*node, hwnd, msg, wp, lp)) {
        return msg == WM_SETCURSOR ? TRUE : 0;
      }
      break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

void RegisterClasses() {
  static const bool registered = [] {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    auto ProgramIcon = [instance](int width, int height) {
      return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(width),
                                           GetSystemMetrics(height), 0));
    };
    struct ClassInfo {
      const wchar_t* name;
      WNDPROC proc;
      UINT style;
      bool icon;  // top-level windows only: child windows never show one
    };
    const ClassInfo classes[] = {
        {kWindowClass, ContainerProc, 0, true},
        {kPanelClass, ContainerProc, 0, false},
        {kButtonClass, PictureButtonProc, 0, false},
        {kLabelClass, LabelProc, 0, false},
    };
    for (const ClassInfo& c : classes) {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.style = c.style;
      wc.lpfnWndProc = c.proc;
      wc.hInstance = instance;
      wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
      // The program's icon (resource 1) at the shell's large and small sizes:
      // the title bar, Alt+Tab and the taskbar take them from the class.
      if (c.icon) {
        wc.hIcon = ProgramIcon(SM_CXICON, SM_CYICON);
        wc.hIconSm = ProgramIcon(SM_CXSMICON, SM_CYSMICON);
      }
      wc.lpszClassName = c.name;
      RegisterClassExW(&wc);
    }
    return true;
  }();
  (void)registered;
}

}  // namespace vexo::ui::win32
