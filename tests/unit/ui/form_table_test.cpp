// The form loader's order: parents before their children, siblings from
// front to back, a tabbed container behind its siblings; and which new
// control belongs behind every sibling made so far.
#include "app/form/form_table.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/headless/headless.h"

namespace vexo {
namespace {

namespace hl = ui::headless;

struct SmallForm {
  ui::Window window;
  ui::PictureBox back;
  ui::Label first;
  ui::Label second;
  ui::TabControl tabs;
  ui::Label onPage;
  ui::Label front;
};

using R = form::Row<SmallForm>;

// Table order, as a form lists its rows: back to front among siblings.
std::vector<R> Rows() {
  std::vector<R> rows;
  rows.push_back(R::Of<&SmallForm::back, &SmallForm::window>("back", -1, {0, 0, 100, 100}));
  rows.push_back(R::Of<&SmallForm::first, &SmallForm::back>("first", -1, {0, 0, 10, 10}));
  rows.push_back(R::Of<&SmallForm::second, &SmallForm::back>("second", -1, {5, 5, 10, 10}));
  rows.push_back(R::Of<&SmallForm::tabs, &SmallForm::window>("tabs", -1, {0, 0, 100, 100}).Pages({"a", "b"}));
  rows.push_back(R::Of<&SmallForm::onPage, &SmallForm::tabs>("onPage", 0, {0, 0, 10, 10}));
  rows.push_back(R::Of<&SmallForm::front, &SmallForm::window>("front", -1, {0, 0, 10, 10}));
  return rows;
}

class FormTable : public ::testing::Test {
 protected:
  void SetUp() override {
    hl::Reset();
    ASSERT_TRUE(ui::InitWindowThread());
    ui::WindowSpec small;
    small.name = "small";
    small.place = {0, 0, 200, 200};
    ASSERT_TRUE(form.window.Create(small));
  }
  void TearDown() override { hl::Reset(); }

  SmallForm form;
  const std::vector<R> rows = Rows();
};

TEST_F(FormTable, MakesParentsFirstAndSiblingsFromFrontToBack) {
  const std::vector<size_t> parents = form::detail::ParentRows<SmallForm>(form, rows);
  EXPECT_EQ(parents,
            (std::vector<size_t>{form::detail::kNoRow, 0, 0, form::detail::kNoRow, 3, form::detail::kNoRow}));
  // front, back with its children front to back, then the container and its page.
  EXPECT_EQ(form::detail::CreationOrder<SmallForm>(rows, parents), (std::vector<size_t>{5, 0, 2, 1, 3, 4}));
}

TEST_F(FormTable, KnowsWhenANewControlBelongsBehindAllItsSiblings) {
  // All but the second row; it comes in a call of its own, as the hidden controls do.
  ASSERT_TRUE(form::CreateRows<SmallForm>(form, rows, {true, true, false, true, true, true}));
  EXPECT_TRUE(form::detail::BehindAllMade<SmallForm>(form, rows, 1)) << "no sibling is made";
  EXPECT_FALSE(form::detail::BehindAllMade<SmallForm>(form, rows, 2)) << "the first row lies behind it";
  EXPECT_EQ(form::detail::SiblingInFront<SmallForm>(form, rows, 2), nullptr) << "nothing lies in front of it";
  EXPECT_FALSE(form::detail::BehindAllMade<SmallForm>(form, rows, 0)) << "the container lies behind it";
  EXPECT_FALSE(form::detail::BehindAllMade<SmallForm>(form, rows, 5)) << "rows before it lie behind it";
  EXPECT_TRUE(form::detail::BehindAllMade<SmallForm>(form, rows, 3)) << "a container lies behind all";
  EXPECT_TRUE(form::detail::BehindAllMade<SmallForm>(form, rows, 4)) << "alone on its page";

  ASSERT_TRUE(form::CreateRows<SmallForm>(form, rows, {false, false, true, false, false, false}));
  EXPECT_TRUE(form.second.Exists());
  EXPECT_EQ(form::detail::SiblingInFront<SmallForm>(form, rows, 1), &form.second);
  EXPECT_EQ(form::detail::SiblingInFront<SmallForm>(form, rows, 0), &form.front) << "not the container";
}

}  // namespace
}  // namespace vexo
