// A window that moves to a monitor of another DPI, or whose monitor the user
// gives another scale, is made again at the new DPI: the system suggests the
// window's new outer rectangle, and every control follows from its logical
// place, font and pictures.
#include "ui/win32/dpi.h"
#include "ui/win32/kinds.h"

namespace vexo::ui::win32 {
namespace {

void SetFontAtDpi(Node& node) {
  HFONT font = DefaultFont(node.dpi);
  if (node.fontSpec) {
    HFONT made = MakeFont(*node.fontSpec, node.dpi);
    if (made) node.font.Reset(made);
  }
  if (node.font) font = node.font.Get();
  SendMessageW(node.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

void RescaleNode(Node& node, int dpi) {
  const int oldDpi = node.dpi;
  node.dpi = dpi;
  if (node.kind != Kind::Window) MoveToPlace(node);
  SetFontAtDpi(node);
  LoadNodePictures(node);
  if (node.kind == Kind::ListView) RescaleListView(node, oldDpi);
}

// Shows once its top-level window `top` does.
bool ShowsWith(HWND hwnd, HWND top) {
  for (HWND h = hwnd; h && h != top; h = GetParent(h)) {
    if (!(GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE)) return false;
  }
  return true;
}

BOOL CALLBACK DecodeIfShown(HWND child, LPARAM top) {
  Node* node = NodeOf(child);
  if (!node || node->hwnd != child || !ShowsWith(child, reinterpret_cast<HWND>(top))) return TRUE;
  if (node->kind == Kind::PictureButton) {
    ButtonPictureToShow(*node, IsWindowEnabled(child) != FALSE);
  } else {
    node->picture.get();
  }
  return TRUE;
}

BOOL CALLBACK RescaleChild(HWND child, LPARAM dpi) {
  Node* node = NodeOf(child);
  // Page panels and a browser's own windows have no node: their parents size them.
  if (node && node->hwnd == child) RescaleNode(*node, static_cast<int>(dpi));
  return TRUE;
}

}  // namespace

void MoveToPlace(Node& node) {
  if (!node.hwnd) return;
  if (node.kind == Kind::Window) {
    const RECT r = OuterRect(node.place, static_cast<DWORD>(GetWindowLongW(node.hwnd, GWL_STYLE)), node.dpi);
    SetWindowPos(node.hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  const RECT r = DeviceRect(node.place, node.dpi);
  MoveWindow(node.hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void LoadNodePictures(Node& node) {
  if (node.kind != Kind::PictureButton) {
    node.picture = LazyBitmap(node.pictureSource, node.dpi);  // none for an empty source
    return;
  }
  const ButtonPictures& from = node.buttonSources;
  node.normal = LazyBitmap(from.normal, node.dpi);
  node.hover = LazyBitmap(from.hover, node.dpi);
  node.disabled = LazyBitmap(from.disabled, node.dpi);
  node.checkedNormal = LazyBitmap(from.checkedNormal, node.dpi);
  node.checkedHover = LazyBitmap(from.checkedHover, node.dpi);
}

void DecodeShownPictures(HWND window) {
  if (Node* node = NodeOf(window)) node->picture.get();
  EnumChildWindows(window, DecodeIfShown, reinterpret_cast<LPARAM>(window));
}

void ApplyDpi(HWND window, int dpi, const RECT* suggested) {
  Node* node = NodeOf(window);
  if (!node || node->hwnd != window || dpi <= 0) return;
  RescaleNode(*node, dpi);
  if (suggested) {
    SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    MoveToPlace(*node);
  }
  EnumChildWindows(window, RescaleChild, dpi);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

}  // namespace vexo::ui::win32
