// The hidden pop-up host window and the updater's window.
#include <gtest/gtest.h>

#include "app/form/popup_host_window.h"
#include "app/form/updater_window.h"
#include "ui/headless/headless.h"

namespace vexo {
namespace {

namespace hl = ui::headless;

// Loads two windows on the headless backend and reads back what their controls hold. Each test
// gets its form by reference from an accessor, so handlers set on it can outlast the test body.
// The fixture therefore resets the headless state on both sides of a test, and headless time moves
// only when a test advances it.
class OtherForms : public ::testing::Test {
 protected:
  void SetUp() override {
    hl::Reset();
    ASSERT_TRUE(ui::InitWindowThread());
  }
  void TearDown() override {
    // The handler captures the test's local counter by reference. That local is gone once the test
    // body ends, so the handler must not stay on the form.
    PopupHostForm().window.onCreated = nullptr;
    hl::Reset();
  }
};

TEST_F(OtherForms, PopupHostIsNeverShownAndCanBeLoadedAgain) {
  PopupHostWindow& f = PopupHostForm();
  int created = 0;
  f.window.onCreated = [&] {
    ++created;
    f.时钟1.SetInterval(800);
  };
  ASSERT_TRUE(f.Load());
  // Loading a loaded form succeeds without creating it again, so the counter stays at 1.
  EXPECT_TRUE(f.Load());
  EXPECT_EQ(created, 1);
  EXPECT_FALSE(f.window.Visible());
  EXPECT_EQ(f.window.Place(), (ui::Rect{50, 50, 100, 100}));
  EXPECT_EQ(f.互联网浏览器2.Place(), (ui::Rect{272, 64, 32, 32}));
  EXPECT_EQ(f.互联网浏览器2.Parent(), &f.window);
  EXPECT_EQ(f.时钟1.Interval(), 800);

  // A copy of the template lives and dies with its window.
  ui::WebBrowser copy;
  ASSERT_TRUE(copy.CreateCopyOf(f.互联网浏览器2));
  EXPECT_EQ(hl::Find("互联网浏览器2", &f.window), &f.互联网浏览器2);
  // The window closes from inside its own timer's tick. The interval of 800 was set in onCreated,
  // so advancing by 800 just reaches the first tick.
  f.时钟1.onTick = [&] { f.window.Close(); };
  hl::Advance(800);
  EXPECT_FALSE(f.Loaded());
  EXPECT_FALSE(copy.Exists());

  ASSERT_TRUE(f.Load());
  EXPECT_EQ(created, 2);
  EXPECT_TRUE(f.互联网浏览器2.Exists());
  EXPECT_FALSE(copy.Exists()) << "an old copy stays gone";
}

TEST_F(OtherForms, UpdaterWindowLayout) {
  UpdaterWindow& f = UpdaterForm();
  ASSERT_TRUE(f.Load());
  EXPECT_TRUE(f.window.Visible());
  EXPECT_EQ(f.window.Place(), (ui::Rect{50, 50, 340, 200}));
  struct Expected {
    ui::Control* control;
    ui::Control* parent;
    ui::Rect place;
    const char* text;
  };
  // Places are relative to the parent. The progress bar overhangs its picture box by 3 on every
  // side: -3 + 332 = 326 + 3 across and -3 + 24 = 18 + 3 down.
  const Expected rows[] = {
      {&f.标签1, &f.window, {0, 0, 340, 200}, ""},
      {&f.标签2, &f.window, {1, 1, 338, 28}, "  Vexo云播放影音盒自动更新程序"},
      {&f.标签3, &f.window, {1, 30, 338, 169}, ""},
      {&f.标签7, &f.window, {8, 34, 326, 103}, ""},
      {&f.图片框1, &f.window, {8, 140, 326, 18}, ""},
      {&f.进度条1, &f.图片框1, {-3, -3, 332, 24}, ""},
      {&f.标签4, &f.window, {8, 163, 105, 30}, ""},
      {&f.标签5, &f.window, {118, 163, 105, 30}, ""},
      {&f.标签6, &f.window, {228, 163, 106, 30}, " 无需更新"},
  };
  for (const Expected& e : rows) {
    SCOPED_TRACE(e.control->Name());
    EXPECT_EQ(e.control->Parent(), e.parent);
    EXPECT_EQ(e.control->Place(), e.place);
    EXPECT_EQ(e.control->Text(), e.text);
    EXPECT_TRUE(e.control->Visible());
  }
  EXPECT_EQ(f.进度条1.Minimum(), 0);
  EXPECT_EQ(f.进度条1.Maximum(), 100);
  EXPECT_EQ(f.时钟1.Interval(), 0);
}

}  // namespace
}  // namespace vexo
