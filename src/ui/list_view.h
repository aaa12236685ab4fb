// A report-style list view without sorting. Columns of width 0 are hidden
// and carry data. Rows and columns are numbered from 0; reading a cell of a
// row or column that does not exist (selection -1 included) gives "".
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "ui/control.h"

namespace vexo::ui {

class ListView : public Control {
 public:
  static constexpr Kind kKind = Kind::ListView;
  bool Create(const ControlSpec& desc) { return CreateAs(kKind, desc); }

  void AddColumn(std::string_view title, int width, Align align = Align::Left);
  int ColumnCount() const;
  std::string ColumnTitle(int column) const;
  int ColumnWidth(int column) const;

  // Inserts a row at `index` (clamped to 0..RowCount()) with `firstCell` in
  // column 0 and empty cells elsewhere; returns the new row's index.
  int InsertRow(int index, std::string_view firstCell);
  // Inserts a block of rows at `index` (clamped), in the order given; each
  // row's texts fill its cells from column 0 (missing ones stay empty, ones
  // past the last column are dropped). Returns how many went in. The same as
  // InsertRow and SetCell row by row, but the list repaints once.
  int InsertRows(int index, const std::vector<std::vector<std::string_view>>& rows);
  void SetCell(int row, int column, std::string_view text);
  std::string Cell(int row, int column) const;
  int RowCount() const;
  void DeleteRow(int row);
  void Clear();

  // Selected row, -1 when none.
  int Selection() const;
  void SetSelection(int row);

  // Every row becomes `pixels` high, also while the list is empty: an empty
  // small-image list of images 1 pixel wide and `pixels` high.
  void SetRowHeight(int pixels);
  int RowHeight() const;

  // Raised after the selection has moved to the row under the pointer.
  std::function<void()> onRightClick;
  std::function<void()> onDoubleClick;
};

}  // namespace vexo::ui
