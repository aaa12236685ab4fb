/*
 * Answers a control's paint messages through a callback, for a window procedure to try first and
 * return when told true; the callback can fetch the window's text and draw it as a caption.
 */
#include "ui/win32/paint.h"

namespace vexo::ui::win32 {

bool AnswerPaintMessage(HWND hwnd, Node& node, UINT msg, WPARAM wp, PaintFunction paint, LRESULT& result) {
  switch (msg) {
    case WM_ERASEBKGND:
      result = 1;
      return true;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      paint(hwnd, node, dc);
      EndPaint(hwnd, &ps);
      result = 0;
      return true;
    }
    case WM_PRINTCLIENT:
      paint(hwnd, node, reinterpret_cast<HDC>(wp));
      result = 0;
      return true;
    default:
      return false;
  }
}

std::wstring WindowTextOf(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  if (length <= 0) return {};
  // One more than the length, for the terminating null; the length may be an overestimate, so the
  // text is cut to what was copied: "OK" needs 3 and ends as 2.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

void DrawCaption(HDC dc, const Node& node, const std::wstring& text, RECT rc, COLORREF color, UINT format) {
  if (text.empty()) return;
  HGDIOBJ oldFont = SelectObject(dc, FontOf(node));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, color);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rc, format);
  SelectObject(dc, oldFont);
}

}  // namespace vexo::ui::win32
