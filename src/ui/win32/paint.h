// Painting shared by our own control classes (labels, picture buttons): the
// paint messages, and a caption drawn over what is already painted.
#pragma once

#include <windows.h>

#include <string>

#include "ui/win32/node.h"

namespace vexo::ui::win32 {

// Paints the whole client area of `hwnd` into `dc`.
using PaintFunction = void (*)(HWND hwnd, Node& node, HDC dc);

// Answers WM_ERASEBKGND (nothing to erase: `paint` covers every pixel, and an
// erase first would flicker), WM_PAINT and WM_PRINTCLIENT through `paint`.
// False, with `result` untouched, for every other message.
bool AnswerPaintMessage(HWND hwnd, Node& node, UINT msg, WPARAM wp, PaintFunction paint, LRESULT& result);

// The window's whole text.
std::wstring WindowTextOf(HWND hwnd);

// Draws `text` into `rc` in the node's font (or the default one) and `color`,
// leaving the background as it is.
void DrawCaption(HDC dc, const Node& node, const std::wstring& text, RECT rc, COLORREF color, UINT format);

}  // namespace vexo::ui::win32
