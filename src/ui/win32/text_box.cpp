// Text boxes: the system's single-line edit control; its colours come from
// the parent's WM_CTLCOLOREDIT, its events from the shared subclass. A box
// taller than its text keeps the text in the middle: the edit's client area
// is the text line, and the box paints the band around it, with a thin frame.
#include "ui/text_box.h"

#include <windows.h>
// after windows.h
#include <commctrl.h>

#include "ui/win32/dpi.h"
#include "ui/win32/kinds.h"
#include "ui/win32/wide.h"

namespace vexo::ui::win32 {
namespace {

constexpr COLORREF kFrameColor = RGB(0xC5, 0xCD, 0xDA);

int TextHeight(HWND hwnd) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return tm.tmHeight;
}

void PaintBand(HWND hwnd) {
  Node* n = NodeOf(hwnd);
  RECT window;
  GetWindowRect(hwnd, &window);
  RECT client;
  GetClientRect(hwnd, &client);
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
  OffsetRect(&client, -window.left, -window.top);
  OffsetRect(&window, -window.left, -window.top);
  HDC dc = GetWindowDC(hwnd);
  ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
  FillColor(dc, window, n && n->backColor != kDefaultColor ? n->backColor : RGB(255, 255, 255));
  OwnedBrush frame(CreateSolidBrush(kFrameColor));
  if (frame) FrameRect(dc, &window, frame.Get());
  ReleaseDC(hwnd, dc);
}

LRESULT CALLBACK CenteredProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCCALCSIZE: {
      // The frame is ours (one pixel all round), not the edit's: Wine's edit
      // draws a WS_BORDER frame inside its client area.
      LRESULT r = CallBaseProc(hwnd, msg, wp, lp);
      const Node* n = NodeOf(hwnd);
      RECT* rc = wp ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lp)->rgrc[0] : reinterpret_cast<RECT*>(lp);
      InflateRect(rc, -1, -1);
      const int spare = (rc->bottom - rc->top) - TextHeight(hwnd);
      if (spare > 1) {
        rc->top += spare / 2;
        rc->bottom -= spare - spare / 2;
      }
      // A little air before the first character.
      const int air = n ? ToDevice(4, n->dpi) : 4;
      if (rc->right - rc->left > 3 * air) rc->left += air;
      return r;
    }
    case WM_NCPAINT:
      PaintBand(hwnd);
      return 0;
    case WM_NCHITTEST:
      // The band belongs to the box: a press there is a press in the box.
      return HTCLIENT;
    case WM_SETFONT: {
      LRESULT r = CallBaseProc(hwnd, msg, wp, lp);
      SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
      return r;
    }
    default:
      break;
  }
  return CallBaseProc(hwnd, msg, wp, lp);
}

}  // namespace

HWND CreateTextBoxWindow(Node& node, const ControlSpec& desc) {
  DWORD style = WS_TABSTOP | ES_AUTOHSCROLL;
  if (desc.style & kPassword) style |= ES_PASSWORD;
  if (desc.style & kCentered) style |= ES_CENTER;
  // Made empty and given its text once it has its font: the edit lays out
  // the text it is made with in the system font, which holds no Chinese, and
  // looks for other fonts run by run; with its own font that is quick.
  ControlSpec empty = desc;
  empty.text.clear();
  HWND hwnd = CreateChild(L"EDIT", style, 0, empty, &node);
  if (!hwnd) return nullptr;
  if (!desc.text.empty()) SetWindowTextW(hwnd, ToWide(desc.text).c_str());
  if (desc.style & kPassword) SendMessageW(hwnd, EM_SETPASSWORDCHAR, L'*', 0);
  SubclassForEvents(hwnd, CenteredProc);
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return hwnd;
}

}  // namespace vexo::ui::win32
