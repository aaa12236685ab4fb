// Filling the result list: rows on top, ID texts per page, short lists.
#include "search/result_list.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/controls.h"
#include "ui/headless/headless.h"

namespace vexo {
namespace {

namespace hl = ui::headless;

// Puts a real list control on the headless backend, with the four columns FillResultList writes.
// The backend's state is shared, so it is reset both before and after each test.
class ResultList : public ::testing::Test {
 protected:
  void SetUp() override {
    hl::Reset();
    ui::WindowSpec w;
    w.name = "w";
    w.place = {0, 0, 700, 455};
    ASSERT_TRUE(window.Create(w));
    // The window has to exist before the list, which names it as its parent.
    ui::ControlSpec desc;
    desc.name = "list";
    desc.parent = &window;
    desc.place = {0, 0, 537, 241};
    ASSERT_TRUE(list.Create(desc));
    for (const char* title : {"ID", "name", "size", "hash"}) list.AddColumn(title, 10);
  }
  void TearDown() override { hl::Reset(); }

  // Joins the four cells with bars, so an empty cell shows up as two bars side by side or as a bar
  // at the end.
  std::string Row(int row) {
    return list.Cell(row, 0) + "|" + list.Cell(row, 1) + "|" + list.Cell(row, 2) + "|" + list.Cell(row, 3);
  }

  ui::Window window;
  ui::ListView list;
};

// Each item is inserted at row 0 and pushes the earlier ones down. The ID is 10000 plus the item's
// position on the page, counted from one: "a" comes first, gets 10001 and ends at the bottom.
TEST_F(ResultList, RowsGoOnTopSoThePageReadsBackwards) {
  FillResultList(list, {"a", "b", "c"}, {"1 MB", "2 MB", "3 MB"}, {"h1", "h2", "h3"});
  ASSERT_EQ(list.RowCount(), 3);
  EXPECT_EQ(Row(0), "10003|c|3 MB|h3");
  EXPECT_EQ(Row(1), "10002|b|2 MB|h2");
  EXPECT_EQ(Row(2), "10001|a|1 MB|h1");
}

// IDs count within one page, so two rows can both carry 10001 and an ID must not be used to find a
// row.
TEST_F(ResultList, AFurtherPageGoesAboveAndItsIdsStartAgain) {
  FillResultList(list, {"a", "b"}, {"1", "2"}, {"h1", "h2"});
  FillResultList(list, {"x"}, {"9"}, {"hx"});
  ASSERT_EQ(list.RowCount(), 3);
  EXPECT_EQ(Row(0), "10001|x|9|hx");
  EXPECT_EQ(Row(1), "10002|b|2|h2");
  EXPECT_EQ(Row(2), "10001|a|1|h1");
}

// The names alone decide how many rows there are. "b" has no second size and gets an empty cell,
// while "h4" has no fourth name and is dropped.
TEST_F(ResultList, MissingSizesAndHashesLeaveEmptyCellsAndSurplusIsIgnored) {
  FillResultList(list, {"a", "b", "c"}, {"1 MB"}, {"h1", "h2", "h3", "h4"});
  ASSERT_EQ(list.RowCount(), 3);
  EXPECT_EQ(Row(2), "10001|a|1 MB|h1");
  EXPECT_EQ(Row(1), "10002|b||h2");
  EXPECT_EQ(Row(0), "10003|c||h3");
  list.Clear();
  FillResultList(list, {"a"}, {}, {});
  EXPECT_EQ(Row(0), "10001|a||");
}

TEST_F(ResultList, NoNamesNoRowsWhateverElseWasFound) {
  FillResultList(list, {}, {"1 MB", "2 MB"}, {"h1"});
  EXPECT_EQ(list.RowCount(), 0);
}

// The ID is a sum, not a prefix joined to a count: item 1500 gives 10000 + 1500 = 11500, where
// joined text would grow longer.
TEST_F(ResultList, IdsCountPastTheFirstThousandWithoutGaps) {
  TextList names(1500, "n");
  FillResultList(list, names, {}, {});
  ASSERT_EQ(list.RowCount(), 1500);
  EXPECT_EQ(list.Cell(0, 0), "11500");
  EXPECT_EQ(list.Cell(1499, 0), "10001");
}

}  // namespace
}  // namespace vexo
