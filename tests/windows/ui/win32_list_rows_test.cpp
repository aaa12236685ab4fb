// A block of rows inserted into a real list view at once ends up exactly as
// the same rows inserted one by one, and the list keeps being shown (or
// hidden) as it was.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "ui/controls.h"
#include "win32_test_support.h"

namespace vexo {
namespace {

using Cells = std::vector<std::string_view>;

// Holds two lists with the same columns and row height in one shown window, so a difference
// between their contents can only come from how the rows were put in.
struct TwoLists {
  ui::Window window;
  ui::ListView single, block;
  TwoLists() {
    window.Create({"列表", "列表", {0, 0, 600, 400}, false});
    int top = 0;
    // Each list is 180 high and starts 190 below the one before, at 0 and 190, so neither covers
    // the other.
    for (ui::ListView* list : {&single, &block}) {
      ui::ControlSpec desc;
      desc.name = list == &single ? "逐行" : "整块";
      desc.parent = &window;
      desc.place = {0, top, 560, 180};
      list->Create(desc);
      list->AddColumn("ID", 0);
      list->AddColumn("文件名称", 300);
      list->AddColumn("文件尺寸", 80, ui::Align::Center);
      list->SetRowHeight(28);
      top += 190;
    }
    window.Show();
  }
  // The body runs before the members are destroyed, so the window closes while both list objects
  // still exist.
  ~TwoLists() { window.Close(); }
};

// Joins each row's cells with "|". Column 3 is one past the last column added, read as well so
// that an extra cell kept by just one of the lists shows up as a difference.
std::vector<std::string> Contents(const ui::ListView& list) {
  std::vector<std::string> rows;
  for (int r = 0; r < list.RowCount(); ++r) {
    rows.push_back(list.Cell(r, 0) + "|" + list.Cell(r, 1) + "|" + list.Cell(r, 2) + "|" + list.Cell(r, 3));
  }
  return rows;
}

// What InsertRows promises, done with InsertRow and SetCell.
void InsertOneByOne(ui::ListView& list, int index, const std::vector<Cells>& rows) {
  // Clamps to the rows present: with two rows, 99 becomes 2 and -3 becomes 0.
  int at = index < 0 ? 0 : index > list.RowCount() ? list.RowCount() : index;
  for (const Cells& cells : rows) {
    // Counting `at` up keeps the block in its given order. A row without cells still goes in, with
    // an empty first cell, so the row counts stay comparable.
    const int row = list.InsertRow(at++, cells.empty() ? std::string_view() : cells[0]);
    for (size_t c = 1; c < cells.size(); ++c) list.SetCell(row, static_cast<int>(c), cells[c]);
  }
}

TEST(Win32ListRows, ABlockGoesInAsTheSameRowsOneByOne) {
  ASSERT_TRUE(ui::InitWindowThread());
  TwoLists lists;
  const std::vector<Cells> start = {{"10001", "甲", "1 GB"}, {"10002", "乙", "2 GB"}};
  struct Case {
    const char* what;
    int index;
    std::vector<Cells> rows;
  };
  const Case cases[] = {
      {"at the top", 0, {{"10003", "流浪地球 1080p", "3.5 GB"}, {"10004", "Earth", "700 MB"}}},
      {"in the middle", 1, {{"10005", "中间", "1 MB"}}},
      {"past the end is the end", 99, {{"10006", "尾", "2 MB"}}},
      {"before the start is the top", -3, {{"10007", "首", "3 MB"}}},
      {"missing cells stay empty", 0, {{"10008"}, {}}},
      {"cells past the last column are dropped", 2, {{"10009", "多", "4 MB", "ABCDEF"}}},
      {"no rows change nothing", 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lists.single.Clear();
    lists.block.Clear();
    InsertOneByOne(lists.single, 0, start);
    EXPECT_EQ(lists.block.InsertRows(0, start), 2);
    // Both lists hold the two start rows again here, so index 1 means between 10001 and 10002.
    InsertOneByOne(lists.single, c.index, c.rows);
    EXPECT_EQ(lists.block.InsertRows(c.index, c.rows), static_cast<int>(c.rows.size()));
    EXPECT_EQ(Contents(lists.block), Contents(lists.single));
    // Equal contents alone would also pass if both lists lost the same rows, so the count is
    // checked against the input.
    EXPECT_EQ(lists.block.RowCount(), static_cast<int>(start.size() + c.rows.size()));
  }
}

TEST(Win32ListRows, TheSelectionFollowsItsRowAsWithSingleInserts) {
  ASSERT_TRUE(ui::InitWindowThread());
  TwoLists lists;
  lists.block.InsertRows(0, {{"10001", "a"}, {"10002", "b"}});
  lists.block.SetSelection(1);
  lists.block.InsertRows(0, {{"10003", "c"}, {"10004", "d"}, {"10005", "e"}});
  // Three rows went in above selected row 1, so it is now row 4.
  EXPECT_EQ(lists.block.Selection(), 4);
  EXPECT_EQ(lists.block.Cell(lists.block.Selection(), 1), "b");
}

TEST(Win32ListRows, AShownListStaysShownAndPaintsItsRowsAHiddenOneStaysHidden) {
  ASSERT_TRUE(ui::InitWindowThread());
  TwoLists lists;
  lists.single.SetVisible(false);
  test::Settle(100);
  // Taken before any row goes in, as the picture that the filled list must differ from.
  const test::Pixels empty = test::PrintClient(test::HwndOf(lists.block));
  lists.single.InsertRows(0, {{"10001", "隐藏"}});
  lists.block.InsertRows(0, {{"10001", "显示的行", "1 GB"}, {"10002", "第二行", "2 GB"}});
  test::Settle(100);
  auto shown = [](const ui::ListView& list) {
    // Reads the list's own style bit, whereas IsWindowVisible also depends on its parent windows.
    return (GetWindowLongW(test::HwndOf(list), GWL_STYLE) & WS_VISIBLE) != 0;
  };
  EXPECT_FALSE(shown(lists.single));
  EXPECT_TRUE(shown(lists.block));
  EXPECT_TRUE(IsWindowVisible(test::HwndOf(lists.block)));
  EXPECT_EQ(lists.single.RowCount(), 1);
  // The rows' texts are drawn: the list no longer looks empty.
  EXPECT_NE(test::PrintClient(test::HwndOf(lists.block)), empty);
}

}  // namespace
}  // namespace vexo
