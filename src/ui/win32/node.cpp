// What every control kind shares: the node record, parents, creation, the
// event subclass of standard controls, fonts and painting what lies behind.
#include "ui/win32/node.h"

#include <windows.h>
// after windows.h
#include <commctrl.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <unordered_map>

#include "ui/win32/browser_host.h"
#include "ui/win32/dpi.h"
#include "ui/win32/kinds.h"
#include "ui/win32/wide.h"

namespace vexo::ui::detail {

Node::Node() = default;

Node::~Node() = default;

}  // namespace vexo::ui::detail

namespace vexo::ui::win32 {
namespace {

// The node of every control window. Kept here rather than as a window
// property: under Wine every property read is a round trip to the window
// server, and the window procedures read it for every message. Each window
// leaves the table when it is destroyed (WM_NCDESTROY), before its handle
// can be given to another window.
// Never destroyed: the forms' controls, static themselves, let go of their
// windows while the runtime ends.
std::mutex& NodesLock() {
  static auto& lock = *new std::mutex;
  return lock;
}
std::unordered_map<HWND, Node*>& Nodes() {
  static auto& nodes = *new std::unordered_map<HWND, Node*>;
  return nodes;
}
// The text of the controls, in logical pixels.
constexpr int kDefaultFontPixels = 12;

WNDPROC BaseProcOf(HWND hwnd, const Node* node) {
  if (node && node->baseProc) return node->baseProc;
  return reinterpret_cast<WNDPROC>(GetClassLongPtrW(hwnd, GCLP_WNDPROC));
}

// The rest of the chain after the events: the kind's subclass, or the system's procedure.
LRESULT CallNext(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  const Node* node = NodeOf(hwnd);
  if (node && node->kindProc) return node->kindProc(hwnd, msg, wp, lp);
  return CallWindowProcW(BaseProcOf(hwnd, node), hwnd, msg, wp, lp);
}

LRESULT CALLBACK EventProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Node* node = NodeOf(hwnd);
  if (msg == WM_NCDESTROY) {
    const WNDPROC base = BaseProcOf(hwnd, node);
    if (node) node->hwnd = nullptr;
    UnbindNode(hwnd);
    return CallWindowProcW(base, hwnd, msg, wp, lp);
  }
  if (!node || !node->owner) return CallNext(hwnd, msg, wp, lp);
  Control* owner = node->owner;
  switch (msg) {
    case WM_LBUTTONDOWN:
      // Before the control's own handling, so a handler that empties a box leaves the caret in it.
      Raise(owner->onMouseDown);
      break;
    case WM_LBUTTONUP: {
      LRESULT r = CallNext(hwnd, msg, wp, lp);
      Raise(owner->onClick);
      return r;
    }
    case WM_KILLFOCUS: {
      LRESULT r = CallNext(hwnd, msg, wp, lp);
      Raise(owner->onFocusLost);
      return r;
    }
    case WM_KEYDOWN:
      if (owner->onKeyDown) {
        auto handler = owner->onKeyDown;
        handler(static_cast<int>(wp));
      }
      break;
    case WM_CHAR:
      // A single-line box has nothing to do with Return but beep.
      if (wp == '\r' && node->kind == Kind::TextBox) return 0;
      break;
    default:
      break;
  }
  return CallNext(hwnd, msg, wp, lp);
}

int CALLBACK FontExists(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

}  // namespace

Node* NodeOf(HWND hwnd) {
  if (!hwnd) return nullptr;
  std::lock_guard<std::mutex> guard(NodesLock());
  const auto found = Nodes().find(hwnd);
  return found == Nodes().end() ? nullptr : found->second;
}

void BindNode(HWND hwnd, Node* node) {
  if (!hwnd) return;
  std::lock_guard<std::mutex> guard(NodesLock());
  Nodes()[hwnd] = node;
}

void UnbindNode(HWND hwnd) {
  if (!hwnd) return;
  std::lock_guard<std::mutex> guard(NodesLock());
  Nodes().erase(hwnd);
}

HWND ParentWindowFor(const ControlSpec& desc) {
  if (!desc.parent || !desc.parent->node()) return nullptr;
  Node* parent = desc.parent->node();
  if (parent->kind == Kind::TabControl && desc.page >= 0)
    return PagePanel(*parent, static_cast<size_t>(desc.page));
  return parent->hwnd;
}

int DpiForChild(const ControlSpec& desc) {
  const Node* parent = desc.parent ? desc.parent->node() : nullptr;
  return parent ? parent->dpi : kLogicalDpi;
}

HWND InsertAfterFor(const ControlSpec& desc) {
  const Node* under = desc.under ? desc.under->node() : nullptr;
  return under && under->hwnd ? under->hwnd : HWND_TOP;
}

HWND CreateChild(const wchar_t* cls, DWORD style, DWORD exStyle, const ControlSpec& desc, Node* node) {
  HWND parent = ParentWindowFor(desc);
  if (!parent) return nullptr;
  style |= WS_CHILD | WS_CLIPSIBLINGS | (desc.hidden ? 0 : WS_VISIBLE);
  std::wstring text = ToWide(desc.text);
  node->dpi = DpiForChild(desc);
  node->spokenName = desc.spokenName;
  const RECT r = DeviceRect(desc.place, node->dpi);
  HWND hwnd = CreateWindowExW(
      exStyle, cls, text.c_str(), style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(desc.id)), GetModuleHandleW(nullptr), nullptr);
  if (!hwnd) return nullptr;
  BindNode(hwnd, node);
  node->hwnd = hwnd;
  // Later controls lie in front of earlier ones, as the form lists them. A
  // new child already lies behind all its siblings.
  if (!desc.behindSiblings)
    SetWindowPos(hwnd, InsertAfterFor(desc), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(DefaultFont(node->dpi)), FALSE);
  return hwnd;
}

void SubclassForEvents(HWND hwnd, WNDPROC kindProc) {
  Node* node = NodeOf(hwnd);
  if (!node) return;
  node->kindProc = kindProc;
  node->baseProc =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EventProc)));
}

LRESULT CallBaseProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return CallWindowProcW(BaseProcOf(hwnd, NodeOf(hwnd)), hwnd, msg, wp, lp);
}

HFONT DefaultFont(int dpi) {
  // The first face that exists and holds Chinese; Wine finds the Linux fonts through fontconfig.
  static const std::wstring face = [] {
    const wchar_t* faces[] = {L"Microsoft YaHei", L"WenQuanYi Micro Hei", L"Noto Sans CJK SC", L"SimSun"};
    const wchar_t* chosen = L"SimSun";
    HDC dc = GetDC(nullptr);
    for (const wchar_t* candidate : faces) {
      LOGFONTW probe{};
      probe.lfCharSet = DEFAULT_CHARSET;
      lstrcpynW(probe.lfFaceName, candidate, LF_FACESIZE);
      bool found = false;
      EnumFontFamiliesExW(dc, &probe, FontExists, reinterpret_cast<LPARAM>(&found), 0);
      if (found) {
        chosen = candidate;
        break;
      }
    }
    ReleaseDC(nullptr, dc);
    return std::wstring(chosen);
  }();
  // One font per DPI, kept for the process: windows still hold the ones of an earlier DPI.
  static std::mutex lock;
  static std::map<int, OwnedFont> fonts;
  std::lock_guard<std::mutex> guard(lock);
  OwnedFont& font = fonts[dpi];
  if (!font) {
    font.Reset(CreateFontW(-ToDevice(kDefaultFontPixels, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, face.c_str()));
  }
  return font.Get();
}

void LoadDefaultFont(int dpi) {
  HFONT font = DefaultFont(dpi);
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return;
  // Selecting it and reading its metrics makes the system open the face and
  // build its cache, which outlives this device context.
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metrics;
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  DeleteDC(dc);
}

HFONT MakeFont(const Font& font, int dpi) {
  LOGFONTW lf{};
  GetObjectW(DefaultFont(dpi), sizeof lf, &lf);
  if (!font.face.empty()) lstrcpynW(lf.lfFaceName, ToWide(font.face).c_str(), LF_FACESIZE);
  lf.lfHeight = -MulDiv(font.pointSize > 0 ? font.pointSize : 9, dpi, 72);
  lf.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
  return CreateFontIndirectW(&lf);
}

HFONT FontOf(const Node& node) {
  return node.font ? node.font.Get() : DefaultFont(node.dpi);
}

void FillColor(HDC dc, const RECT& rc, COLORREF color) {
  OwnedBrush fill(CreateSolidBrush(color));
  if (fill) FillRect(dc, &rc, fill.Get());
}

void PaintBehind(HWND hwnd, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  for (HWND p = GetParent(hwnd); p; p = GetParent(p)) {
    Node* n = NodeOf(p);
    if (n) {
      POINT at{0, 0};
      MapWindowPoints(hwnd, p, &at, 1);
      if (n->backColor != kDefaultColor || n->kind == Kind::Window || n->picture) {
        FillColor(dc, rc, n->backColor != kDefaultColor ? n->backColor : RGB(255, 255, 255));
      }
      if (n->picture) {
        int w = std::min<int>(rc.right, n->picture->Width() - at.x);
        int h = std::min<int>(rc.bottom, n->picture->Height() - at.y);
        if (w > 0 && h > 0 && at.x >= 0 && at.y >= 0) n->picture->DrawPart(dc, at.x, at.y, w, h);
        return;
      }
      if (n->backColor != kDefaultColor || n->kind == Kind::Window) return;
    }
    if (!(GetWindowLongW(p, GWL_STYLE) & WS_CHILD)) break;
  }
  FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
}

void Raise(const std::function<void()>& slot) {
  // A copy: the handler may rebind the slot or destroy the control.
  std::function<void()> handler = slot;
  if (handler) handler();
}

bool PointerInside(HWND hwnd, LPARAM lp) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  POINT at{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  return PtInRect(&rc, at) != FALSE;
}

bool CommonMouseEvent(Node& node, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Control* owner = node.owner;
  switch (msg) {
    case WM_SETCURSOR:
      if (node.style & kHandCursor) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return true;
      }
      return false;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      SetCapture(hwnd);
      node.pressed = true;
      if (owner) Raise(owner->onMouseDown);
      return true;
    case WM_LBUTTONUP:
      if (node.pressed) {
        node.pressed = false;
        ReleaseCapture();
        // Released elsewhere: the press is taken back, as with any button.
        if (owner && PointerInside(hwnd, lp)) Raise(owner->onClick);
      }
      return true;
    case WM_KILLFOCUS:
      if (owner) Raise(owner->onFocusLost);
      return false;
    case WM_KEYDOWN:
      if (owner && owner->onKeyDown) {
        auto handler = owner->onKeyDown;
        handler(static_cast<int>(wp));
      }
      return false;
    default:
      return false;
  }
}

std::wstring ToWideText(std::string_view gbk) {
  return ToWide(gbk);
}
std::string FromWideText(const std::wstring& wide) {
  return FromWide(wide);
}

}  // namespace vexo::ui::win32
