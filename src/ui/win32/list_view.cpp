// Report list views: zero-width columns carry hidden data, rows are made
// high with an empty small-image list, right and double clicks are reported.
#include "ui/list_view.h"

#include <windows.h>
// after windows.h
#include <commctrl.h>

#include "ui/win32/dpi.h"
#include "ui/win32/kinds.h"
#include "ui/win32/wide.h"

namespace vexo::ui {
namespace win32 {

HWND CreateListViewWindow(Node& node, const ControlSpec& desc) {
  // The row image list belongs to the node, which destroys it: the list view
  // must not destroy it a second time with itself.
  constexpr DWORD kStyle =
      LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | LVS_SHAREIMAGELISTS;
  HWND hwnd = CreateChild(WC_LISTVIEWW, kStyle, WS_EX_CLIENTEDGE, desc, &node);
  if (!hwnd) return nullptr;
  SendMessageW(hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  SubclassForEvents(hwnd);
  return hwnd;
}

int MeasureRowHeight(HWND hwnd) {
  // An empty list has no row to measure: a probe row comes and goes, unseen by any handler.
  bool probe = SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0) == 0;
  if (probe) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.pszText = const_cast<wchar_t*>(L"");
    if (SendMessageW(hwnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)) < 0) return 0;
  }
  RECT row{LVIR_BOUNDS, 0, 0, 0};
  int height =
      SendMessageW(hwnd, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)) ? row.bottom - row.top : 0;
  if (probe) SendMessageW(hwnd, LVM_DELETEALLITEMS, 0, 0);
  return height;
}

// The list view's own procedure, past the event subclass, which has nothing
// to do with row messages: a page of results sends thousands of them, and
// each would take its node look-ups on the way.
LRESULT SendPastSubclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  static const auto own = reinterpret_cast<WNDPROC>(GetClassLongPtrW(hwnd, GCLP_WNDPROC));
  return own ? CallWindowProcW(own, hwnd, msg, wp, lp) : SendMessageW(hwnd, msg, wp, lp);
}

// A new row at `index` with `firstCell` in column 0: its index, -1 when refused.
int InsertItem(HWND hwnd, int index, std::string_view firstCell) {
  std::wstring text = ToWide(firstCell);
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = index;
  item.pszText = text.data();
  return static_cast<int>(SendPastSubclass(hwnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

void SetItemText(HWND hwnd, int row, int column, std::string_view text) {
  std::wstring wide = ToWide(text);
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = wide.data();
  SendPastSubclass(hwnd, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void ApplyRowHeight(Node& n) {
  if (!n.hwnd || n.rowHeight <= 0) return;
  // A report row is as high as the taller of its text and its small image;
  // the list holds no image, so nothing is drawn. Some list views add a
  // padding pixel (Wine's does): measure once and take it off the image.
  const int pixels = ToDevice(n.rowHeight, n.dpi);
  auto setImageHeight = [&](int height) {
    HIMAGELIST images = ImageList_Create(1, height, ILC_COLOR32 | ILC_MASK, 0, 1);
    if (!images) return false;
    SendMessageW(n.hwnd, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    n.rowImages.Reset(images);
    return true;
  };
  if (!setImageHeight(pixels)) return;
  const int measured = MeasureRowHeight(n.hwnd);
  if (measured > 0 && measured != pixels && pixels - (measured - pixels) > 0) {
    setImageHeight(pixels - (measured - pixels));
  }
}

void RescaleListView(Node& n, int oldDpi) {
  if (!n.hwnd || oldDpi <= 0 || oldDpi == n.dpi) return;
  HWND header = reinterpret_cast<HWND>(SendMessageW(n.hwnd, LVM_GETHEADER, 0, 0));
  const int columns = header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  for (int c = 0; c < columns; ++c) {
    const int width = static_cast<int>(SendMessageW(n.hwnd, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0));
    SendMessageW(n.hwnd, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(c),
                 MAKELPARAM(MulDiv(width, n.dpi, oldDpi), 0));
  }
  ApplyRowHeight(n);
}

void ListViewNotify(Node& node, const NMHDR& header) {
  auto* list = static_cast<ListView*>(node.owner);
  if (!list) return;
  // The list view has already moved its selection to the row under the pointer.
  if (header.code == NM_RCLICK) Raise(list->onRightClick);
  if (header.code == NM_DBLCLK) Raise(list->onDoubleClick);
}

}  // namespace win32

using win32::OnUi;

void ListView::AddColumn(std::string_view title, int width, Align align) {
  if (!node()) return;
  OnUi([&] {
    HWND hwnd = node()->hwnd;
    if (!hwnd) return;
    std::wstring text = win32::ToWide(title);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.fmt = align == Align::Center ? LVCFMT_CENTER : align == Align::Right ? LVCFMT_RIGHT : LVCFMT_LEFT;
    column.cx = win32::ToDevice(width, node()->dpi);
    column.pszText = text.data();
    int count = ColumnCount();
    SendMessageW(hwnd, LVM_INSERTCOLUMNW, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(&column));
  });
}

int ListView::ColumnCount() const {
  if (!node()) return 0;
  return OnUi([&] {
    HWND header =
        node()->hwnd ? reinterpret_cast<HWND>(SendMessageW(node()->hwnd, LVM_GETHEADER, 0, 0)) : nullptr;
    return header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  });
}

std::string ListView::ColumnTitle(int column) const {
  if (!node()) return {};
  return OnUi([&] {
    if (!node()->hwnd || column < 0 || column >= ColumnCount()) return std::string();
    wchar_t buffer[260] = {};
    LVCOLUMNW c{};
    c.mask = LVCF_TEXT;
    c.pszText = buffer;
    c.cchTextMax = 260;
    SendMessageW(node()->hwnd, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c));
    return win32::FromWide(buffer);
  });
}

int ListView::ColumnWidth(int column) const {
  if (!node()) return 0;
  return OnUi([&] {
    if (!node()->hwnd || column < 0 || column >= ColumnCount()) return 0;
    const int device =
        static_cast<int>(SendMessageW(node()->hwnd, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
    return win32::ToLogical(device, node()->dpi);
  });
}

int ListView::InsertRow(int index, std::string_view firstCell) {
  if (!node()) return -1;
  return OnUi([&] {
    HWND hwnd = node()->hwnd;
    if (!hwnd) return -1;
    int count = RowCount();
    index = index < 0 ? 0 : index > count ? count : index;
    return win32::InsertItem(hwnd, index, firstCell);
  });
}

int ListView::InsertRows(int index, const std::vector<std::vector<std::string_view>>& rows) {
  if (!node()) return 0;
  return OnUi([&] {
    HWND hwnd = node()->hwnd;
    if (!hwnd || rows.empty()) return 0;
    const int count = static_cast<int>(win32::SendPastSubclass(hwnd, LVM_GETITEMCOUNT, 0, 0));
    const int columns = ColumnCount();
    const int at = index < 0 ? 0 : index > count ? count : index;
    // Without redrawing, a row costs no scroll-bar update and no repaint; a
    // hidden list stays hidden (turning redraw back on would show it).
    const bool shown = (GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
    if (shown) win32::SendPastSubclass(hwnd, WM_SETREDRAW, FALSE, 0);
    int inserted = 0;
    for (const std::vector<std::string_view>& cells : rows) {
      const int row = win32::InsertItem(hwnd, at + inserted, cells.empty() ? std::string_view() : cells[0]);
      if (row < 0) break;
      for (size_t c = 1; c < cells.size() && static_cast<int>(c) < columns; ++c)
        win32::SetItemText(hwnd, row, static_cast<int>(c), cells[c]);
      ++inserted;
    }
    if (shown) {
      win32::SendPastSubclass(hwnd, WM_SETREDRAW, TRUE, 0);
      InvalidateRect(hwnd, nullptr, TRUE);
    }
    return inserted;
  });
}

void ListView::SetCell(int row, int column, std::string_view text) {
  if (!node()) return;
  OnUi([&] {
    HWND hwnd = node()->hwnd;
    if (!hwnd || row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount()) return;
    win32::SetItemText(hwnd, row, column, text);
  });
}

std::string ListView::Cell(int row, int column) const {
  if (!node()) return {};
  return OnUi([&] {
    HWND hwnd = node()->hwnd;
    if (!hwnd || row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount()) return std::string();
    // Grow the buffer until the text fits: the control truncates silently.
    for (size_t size = 256;; size *= 4) {
      std::wstring buffer(size, L'\0');
      LVITEMW item{};
      item.iSubItem = column;
      item.pszText = buffer.data();
      item.cchTextMax = static_cast<int>(size);
      auto got = static_cast<size_t>(
          SendMessageW(hwnd, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
      if (got + 1 < size || size > (1u << 22)) {
        buffer.resize(got < size ? got : size - 1);
        return win32::FromWide(buffer);
      }
    }
  });
}

int ListView::RowCount() const {
  if (!node()) return 0;
  return OnUi([&] {
    return node()->hwnd ? static_cast<int>(SendMessageW(node()->hwnd, LVM_GETITEMCOUNT, 0, 0)) : 0;
  });
}

void ListView::DeleteRow(int row) {
  if (!node()) return;
  OnUi([&] {
    if (node()->hwnd && row >= 0) SendMessageW(node()->hwnd, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
  });
}

void ListView::Clear() {
  if (!node()) return;
  OnUi([&] {
    if (node()->hwnd) SendMessageW(node()->hwnd, LVM_DELETEALLITEMS, 0, 0);
  });
}

int ListView::Selection() const {
  if (!node()) return -1;
  return OnUi([&] {
    if (!node()->hwnd) return -1;
    return static_cast<int>(
        SendMessageW(node()->hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0)));
  });
}

void ListView::SetSelection(int row) {
  if (!node()) return;
  OnUi([&] {
    HWND hwnd = node()->hwnd;
    if (!hwnd) return;
    LVITEMW clear{};
    clear.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(hwnd, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&clear));
    if (row < 0 || row >= RowCount()) return;
    LVITEMW set{};
    set.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    set.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(hwnd, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&set));
  });
}

void ListView::SetRowHeight(int pixels) {
  if (!node() || pixels <= 0) return;
  OnUi([&] {
    if (!node()->hwnd) return;
    node()->rowHeight = pixels;
    win32::ApplyRowHeight(*node());
  });
}

int ListView::RowHeight() const {
  if (!node()) return 0;
  return OnUi([&] { return node()->rowHeight; });
}

}  // namespace vexo::ui
