/*
 * Keeps a list view's columns, rows, selection and row height in its Node and draws nothing. Most
 * setters change the node inside With, and getters go through Read, which also takes a fallback
 * result. InsertRows builds on InsertRow and SetCell, while inserting and deleting rows shift the
 * selection so that it stays with its row.
 */
#include <algorithm>

#include "ui/headless/backend.h"
#include "ui/list_view.h"

namespace vexo::ui {

namespace in = headless::internal;
using detail::Node;

namespace {

bool ValidRow(const Node& n, int row) {
  return row >= 0 && row < static_cast<int>(n.rows.size());
}

}  // namespace

void ListView::AddColumn(std::string_view title, int width, Align align) {
  in::With(*this, [&](Node& n) {
    n.columns.push_back({std::string(title), width, align});
    // A row inserted before any column exists already has one cell, so the first column added
    // takes over that text; later columns give each row an empty cell.
    for (auto& row : n.rows) row.resize(n.columns.size());
  });
}

int ListView::ColumnCount() const {
  return in::Read(*this, 0, [](const Node& n) { return static_cast<int>(n.columns.size()); });
}

std::string ListView::ColumnTitle(int column) const {
  return in::Read(*this, std::string(), [&](const Node& n) {
    return column >= 0 && column < static_cast<int>(n.columns.size()) ? n.columns[column].title
                                                                      : std::string();
  });
}

int ListView::ColumnWidth(int column) const {
  return in::Read(*this, 0, [&](const Node& n) {
    return column >= 0 && column < static_cast<int>(n.columns.size()) ? n.columns[column].width : 0;
  });
}

int ListView::InsertRow(int index, std::string_view firstCell) {
  return in::Read(*this, -1, [&](const Node& cn) {
    // Read is used because the new index must be returned; its node is const, hence the cast
    // before the insertion.
    Node& n = const_cast<Node&>(cn);
    const int at = std::clamp(index, 0, static_cast<int>(n.rows.size()));
    // At least one cell, so that row[0] exists even in a list without columns.
    std::vector<std::string> row(std::max<std::size_t>(1, n.columns.size()));
    row[0] = std::string(firstCell);
    n.rows.insert(n.rows.begin() + at, std::move(row));
    // The selection follows its row, as the list view's own does.
    if (n.selection >= at) ++n.selection;
    return at;
  });
}

int ListView::InsertRows(int index, const std::vector<std::vector<std::string_view>>& rows) {
  int inserted = 0;
  // One call on the window thread: no handler runs between two of the rows.
  in::OnWindow([&] {
    int at = -1;
    for (const std::vector<std::string_view>& cells : rows) {
      // Only the first row uses the caller's index; the rest follow the clamped position. With 3
      // rows and index 99 the block lands at 3, 4, 5. Counting up from -5 instead would clamp
      // several rows to 0 and reverse them.
      const int row = InsertRow(at < 0 ? index : at + 1, cells.empty() ? std::string_view() : cells[0]);
      // InsertRow gives a negative index only as Read's fallback, so the remaining rows are not
      // tried.
      if (row < 0) break;
      for (size_t c = 1; c < cells.size(); ++c) SetCell(row, static_cast<int>(c), cells[c]);
      at = row;
      ++inserted;
    }
  });
  return inserted;
}

void ListView::SetCell(int row, int column, std::string_view text) {
  in::With(*this, [&](Node& n) {
    if (!ValidRow(n, row) || column < 0 || column >= static_cast<int>(n.rows[row].size())) return;
    n.rows[row][column] = std::string(text);
  });
}

std::string ListView::Cell(int row, int column) const {
  return in::Read(*this, std::string(), [&](const Node& n) {
    if (!ValidRow(n, row) || column < 0 || column >= static_cast<int>(n.rows[row].size()))
      return std::string();
    return n.rows[row][column];
  });
}

int ListView::RowCount() const {
  return in::Read(*this, 0, [](const Node& n) { return static_cast<int>(n.rows.size()); });
}

void ListView::DeleteRow(int row) {
  in::With(*this, [&](Node& n) {
    if (!ValidRow(n, row)) return;
    n.rows.erase(n.rows.begin() + row);
    // With row 4 selected, deleting row 2 moves the selection to 3, and deleting row 4 clears it.
    if (n.selection == row) {
      n.selection = -1;
    } else if (n.selection > row) {
      --n.selection;
    }
  });
}

void ListView::Clear() {
  in::With(*this, [](Node& n) {
    n.rows.clear();
    n.selection = -1;
  });
}

int ListView::Selection() const {
  return in::Read(*this, -1, [](const Node& n) { return n.selection; });
}

void ListView::SetSelection(int row) {
  // A row that does not exist clears the selection instead of leaving the old one.
  in::With(*this, [&](Node& n) { n.selection = ValidRow(n, row) ? row : -1; });
}

void ListView::SetRowHeight(int pixels) {
  in::With(*this, [&](Node& n) { n.rowHeight = pixels; });
}

int ListView::RowHeight() const {
  return in::Read(*this, 0, [](const Node& n) { return n.rowHeight; });
}

}  // namespace vexo::ui
