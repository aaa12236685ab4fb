// The headless backend's controls: state, events and the user's actions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/headless/headless.h"

namespace vexo::ui {
namespace {

namespace hl = headless;

// Drives the headless backend's controls as a program and its user would, and checks their state
// and the events they raise. The fixture gives each test a shown window, Make puts controls into
// it or into one another, and the hl functions play the user: they click, type, pick and report.
// Handlers write into local variables, so a test can compare the order of events and what a
// handler saw while it ran. A parent must exist before its children, and a tabbed container needs
// its pages before a control can be put on one.
class HeadlessControls : public ::testing::Test {
 protected:
  void SetUp() override {
    // The focus, the open menu and the count of opened browser windows are reached through free
    // functions and belong to no single control, so each test starts from a reset backend instead
    // of what the last one left.
    hl::Reset();
    WindowSpec desc;
    desc.name = "w";
    desc.caption = "caption";
    desc.place = {50, 50, 700, 455};
    ASSERT_TRUE(window.Create(desc));
    window.Show();
  }
  // Runs when the controls local to the test body are already destroyed but the window member
  // still exists.
  void TearDown() override { hl::Reset(); }

  // The assertion inside ends only this helper, not the calling test, so the control's name is
  // added to the message to tell which creation failed. The default page of -1 means no page,
  // which is what a parent other than a tabbed container needs.
  template <class T>
  void Make(T& control, const char* name, Control& parent, int page = -1, Rect place = {0, 0, 10, 10},
            unsigned style = kStyleNone) {
    ControlSpec desc;
    desc.name = name;
    desc.parent = &parent;
    desc.page = page;
    desc.place = place;
    desc.style = style;
    ASSERT_TRUE(control.Create(desc)) << name;
  }

  Window window;
};

// One spec is changed field by field, so each refusal has one cause. A refused Create leaves the
// handle unused, which is why the same label can be tried again until it succeeds on page 1.
TEST_F(HeadlessControls, CreationChecksParentAndPage) {
  TabControl tabs;
  Make(tabs, "tabs", window);
  tabs.AddPage("a");
  tabs.AddPage("b");
  Label label;
  Label child;
  Label onPage;
  ControlSpec desc;
  desc.name = "x";

  desc.parent = nullptr;  // only a window has no parent
  EXPECT_FALSE(label.Create(desc));
  desc.parent = &window;
  desc.page = 0;  // a page only inside a tabbed container
  EXPECT_FALSE(label.Create(desc));
  desc.parent = &tabs;
  desc.page = 2;  // no such page
  EXPECT_FALSE(label.Create(desc));
  desc.page = -1;
  EXPECT_FALSE(label.Create(desc));
  // Pages count from 0: with two pages, 1 is the last valid index and the 2 above is the first one
  // refused.
  desc.page = 1;
  EXPECT_TRUE(label.Create(desc));
  EXPECT_FALSE(label.Create(desc)) << "a handle makes one control";
  desc.parent = &label;  // a label holds no controls
  desc.page = -1;
  // A fresh handle is needed here, because label already has its control and would be refused for
  // that reason alone.
  EXPECT_FALSE(child.Create(desc));
  EXPECT_EQ(label.Parent(), &tabs);
  EXPECT_EQ(label.Page(), 1);
}

// Being reachable depends on the whole chain of parents, not just on the button: inHiddenBox is
// itself shown and enabled but sits in a hidden box, and plain depends on the page that holds its
// box.
TEST_F(HeadlessControls, ClickReachesOnlyWhatTheUserCanReach) {
  TabControl tabs;
  Make(tabs, "tabs", window);
  tabs.AddPage("0");
  tabs.AddPage("1");
  PictureBox box;
  Make(box, "box", tabs, 0);
  PictureButton plain, disabled, hidden, inHiddenBox, onOtherPage;
  Make(plain, "plain", box);
  Make(disabled, "disabled", box);
  Make(hidden, "hidden", box);
  PictureBox hiddenBox;
  Make(hiddenBox, "hiddenBox", box);
  Make(inHiddenBox, "inHiddenBox", hiddenBox);
  Make(onOtherPage, "onOtherPage", tabs, 1);
  disabled.SetEnabled(false);
  hidden.Hide();
  hiddenBox.Hide();

  struct Case {
    PictureButton* button;
    bool reached;
  };
  const Case cases[] = {
      {&plain, true}, {&disabled, false}, {&hidden, false}, {&inHiddenBox, false}, {&onOtherPage, false}};
  for (const Case& c : cases) {
    int clicks = 0;
    c.button->onClick = [&] { ++clicks; };
    EXPECT_EQ(hl::Click(*c.button), c.reached) << c.button->Name();
    EXPECT_EQ(clicks, c.reached ? 1 : 0) << c.button->Name();
    // The handler refers to the counter of this round of the loop, which ends here. The clicks
    // further down run without a handler and still return true, so the result tells whether the
    // button was reached, not whether anything handled it.
    c.button->onClick = nullptr;
  }
  // Changing the page swaps the two results: onOtherPage becomes reachable, and plain is cut off
  // although nothing about the button or its box has changed.
  tabs.SetCurrentPage(1);
  EXPECT_TRUE(hl::Click(onOtherPage));
  EXPECT_FALSE(hl::Click(plain));
  window.Minimize();
  EXPECT_TRUE(window.Minimized());
  EXPECT_FALSE(hl::Click(onOtherPage)) << "a minimised window takes no clicks";
}

// Typing moves the focus as a click does, so the first Type raises "first lost". The label leaves
// the focus in the second box, so typing "d" there raises nothing, and only ClearFocus raises
// "second lost".
TEST_F(HeadlessControls, FocusMovesWithClicksAndTyping) {
  TextBox first, second;
  Label label;
  Make(first, "first", window);
  Make(second, "second", window);
  Make(label, "label", window);
  std::vector<std::string> events;
  first.onFocusLost = [&] { events.push_back("first lost"); };
  second.onFocusLost = [&] { events.push_back("second lost"); };
  first.onMouseDown = [&] { events.push_back("first down"); };

  hl::Click(first);
  hl::Click(first);  // a second press in the same box loses nothing
  hl::Type(second, "abc");
  hl::Click(label);  // a label takes no focus
  hl::Type(second, "d");
  hl::ClearFocus();
  EXPECT_EQ(events, (std::vector<std::string>{"first down", "first down", "first lost", "second lost"}));
  EXPECT_EQ(second.Text(), "abcd");
  EXPECT_EQ(hl::Focused(), nullptr);
}

// The handler stores what Checked gives while it runs. Two clicks give true, then false; toggling
// after the handler would give false, then true. Only kCheckable makes a button toggle, so the
// plain one stays unchecked after its click.
TEST_F(HeadlessControls, CheckableButtonTogglesBeforeItsClickHandler) {
  PictureButton tick;
  Make(tick, "tick", window, -1, {0, 0, 67, 16}, kCheckable);
  PictureButton plain;
  Make(plain, "plain", window);
  std::vector<bool> seen;
  tick.onClick = [&] { seen.push_back(tick.Checked()); };
  hl::Click(tick);
  hl::Click(tick);
  hl::Click(plain);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  EXPECT_FALSE(plain.Checked());
  tick.SetChecked(true);
  EXPECT_TRUE(tick.Checked());
}

TEST_F(HeadlessControls, ListRowsCellsAndSelection) {
  ListView list;
  Make(list, "list", window);
  list.AddColumn("ID", 0);
  list.AddColumn("name", 100, Align::Center);
  EXPECT_EQ(list.ColumnCount(), 2);
  EXPECT_EQ(list.ColumnWidth(0), 0);
  EXPECT_EQ(list.ColumnTitle(1), "name");

  // InsertRow returns the index the row really got, which differs from the one asked for when that
  // lies outside the list.
  EXPECT_EQ(list.InsertRow(0, "10001"), 0);
  list.SetCell(0, 1, "first");
  EXPECT_EQ(list.InsertRow(0, "10002"), 0) << "rows arrive at the top";
  list.SetCell(0, 1, "second");
  EXPECT_EQ(list.InsertRow(99, "10003"), 2) << "an index past the end appends";
  // The rows are now 10004, 10002, 10001, 10003, which is why "second" is found in row 1 and
  // "first" in row 2 below.
  EXPECT_EQ(list.InsertRow(-5, "10004"), 0) << "a negative index inserts at the top";
  EXPECT_EQ(list.RowCount(), 4);
  EXPECT_EQ(list.Cell(1, 1), "second");
  EXPECT_EQ(list.Cell(2, 1), "first");

  list.SetCell(1, 5, "nowhere");  // no such column: ignored
  EXPECT_EQ(list.Cell(1, 5), "");
  EXPECT_EQ(list.Selection(), -1);
  // A handler can therefore read a cell of the selected row without first checking that there is
  // one; it gets an empty string.
  EXPECT_EQ(list.Cell(list.Selection(), 0), "") << "cells of row -1 are empty";

  list.SetSelection(1);
  // The new row goes in above the selected one and pushes it from 1 to 2. Deleting row 0
  // afterwards brings it back to 1.
  list.InsertRow(0, "10005");
  EXPECT_EQ(list.Selection(), 2) << "the selection follows its row";
  EXPECT_EQ(list.Cell(list.Selection(), 1), "second");
  list.DeleteRow(0);
  EXPECT_EQ(list.Selection(), 1);
  list.DeleteRow(1);
  EXPECT_EQ(list.Selection(), -1) << "deleting the selected row leaves no selection";
  // Three rows are left, so 7 is out of range and selects nothing.
  list.SetSelection(7);
  EXPECT_EQ(list.Selection(), -1);
  // A row is selected first so that Clear has a selection to drop.
  list.SetSelection(0);
  list.Clear();
  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_EQ(list.Selection(), -1);

  list.SetRowHeight(28);
  EXPECT_EQ(list.RowHeight(), 28);
}

// The last row inserted is on top, so row 0 is 10002 and row 1 is 10001. The handlers read the key
// through the selection, so the right keys come out only if the row is selected before the event
// is raised.
TEST_F(HeadlessControls, RightAndDoubleClickSelectTheRowFirst) {
  ListView list;
  Make(list, "list", window);
  list.AddColumn("ID", 0);
  list.InsertRow(0, "10001");
  list.InsertRow(0, "10002");
  std::vector<std::string> keys;
  list.onRightClick = [&] { keys.push_back("r" + list.Cell(list.Selection(), 0)); };
  list.onDoubleClick = [&] { keys.push_back("d" + list.Cell(list.Selection(), 0)); };
  hl::RightClickRow(list, 1);
  // A click beside the rows still raises the event, but it drops the selection of row 1, so the
  // handler reads an empty key and stores just "r".
  hl::RightClickRow(list, -1);
  hl::DoubleClickRow(list, 0);
  EXPECT_EQ(keys, (std::vector<std::string>{"r10001", "r", "d10002"}));
}

TEST_F(HeadlessControls, PageChangeFiresAfterAChangeOnly) {
  TabControl tabs;
  Make(tabs, "tabs", window);
  for (const char* title : {"a", "b", "c"}) tabs.AddPage(title);
  EXPECT_EQ(tabs.PageCount(), 3);
  EXPECT_EQ(tabs.PageTitle(2), "c");
  std::vector<int> seen;
  // Reading the page inside the handler shows that the new page is already current when the event
  // comes. Of the five calls below, only the changes from 0 to 2 and from 2 to 1 raise it.
  tabs.onPageChanged = [&] { seen.push_back(tabs.CurrentPage()); };
  EXPECT_EQ(tabs.CurrentPage(), 0);
  tabs.SetCurrentPage(0);   // already current
  tabs.SetCurrentPage(3);   // no such page
  tabs.SetCurrentPage(-1);  // no such page
  tabs.SetCurrentPage(2);
  tabs.SetCurrentPage(2);
  tabs.SetCurrentPage(1);
  EXPECT_EQ(seen, (std::vector<int>{2, 1}));
}

TEST_F(HeadlessControls, PageChangeInsideAHandlerRaisesItsOwnEvent) {
  TabControl tabs;
  Make(tabs, "tabs", window);
  for (const char* title : {"a", "b", "c"}) tabs.AddPage(title);
  std::vector<int> seen;
  // The inner change raises its event while the outer handler is still running, so 2 is stored
  // before 1. The test for page 2 ends the recursion: the inner call finds page 1 and changes
  // nothing.
  tabs.onPageChanged = [&] {
    seen.push_back(tabs.CurrentPage());
    if (tabs.CurrentPage() == 2) tabs.SetCurrentPage(1);
  };
  tabs.SetCurrentPage(2);
  EXPECT_EQ(seen, (std::vector<int>{2, 1}));
  EXPECT_EQ(tabs.CurrentPage(), 1);
}

TEST_F(HeadlessControls, MenuOpensAndRunsThePickedItem) {
  PopupMenu menu;
  std::vector<std::string> picks;
  // Handlers are bound by caption. Before Create the captions are not known, so a binding is
  // accepted and kept; afterwards a caption that matches no item is refused.
  EXPECT_TRUE(menu.OnPick("early", [&] { picks.push_back("early"); })) << "bound before creation";
  menu.Create(window, "menu", {"early", "-", "late"});
  EXPECT_TRUE(menu.OnPick("late", [&] { picks.push_back("late"); }));
  EXPECT_FALSE(menu.OnPick("missing", [] {}));
  // The separator is an item like the others and keeps its place in the list, although it can't be
  // picked.
  ASSERT_EQ(menu.Items().size(), 3u);
  EXPECT_EQ(menu.Items()[1].caption, "-");

  EXPECT_FALSE(hl::PickMenuItem("early")) << "no menu is open";
  menu.Popup();
  EXPECT_EQ(hl::OpenMenu(), &menu);
  EXPECT_FALSE(hl::PickMenuItem("-"));
  // Opened again so that the next pick doesn't depend on whether the refused one left the menu
  // open.
  menu.Popup();
  EXPECT_TRUE(hl::PickMenuItem("late"));
  EXPECT_EQ(hl::OpenMenu(), nullptr) << "a pick closes the menu";
  menu.Popup();
  EXPECT_TRUE(hl::PickMenuItem("early"));
  menu.Popup();
  hl::DismissMenu();
  EXPECT_FALSE(hl::PickMenuItem("early"));
  EXPECT_EQ(picks, (std::vector<std::string>{"late", "early"}));
}

TEST_F(HeadlessControls, BrowserEventsAndCopies) {
  PictureBox box;
  Make(box, "box", window);
  WebBrowser browser, source, copy;
  Make(browser, "browser", window);
  // The source has a parent and place of its own, different from the window and from Make's
  // default, so the checks on the copy show that both were taken from the source.
  Make(source, "source", box, -1, {272, 64, 32, 32});
  EXPECT_EQ(browser.Address(), "") << "never loaded";
  browser.Navigate("about:blank");
  EXPECT_EQ(browser.Address(), "about:blank");

  ASSERT_TRUE(copy.CreateCopyOf(source));
  EXPECT_EQ(copy.Parent(), &box);
  EXPECT_EQ(copy.Place(), (Rect{272, 64, 32, 32}));

  std::vector<std::string> statuses;
  browser.onStatusTextChange = [&](const std::string& text) { statuses.push_back(text); };
  browser.Hide();  // a hidden browser still reports
  EXPECT_TRUE(hl::ReportStatusText(browser, "done"));
  EXPECT_EQ(statuses, (std::vector<std::string>{"done"}));

  // The result says whether the browser's own menu would appear: true without a handler, otherwise
  // what the handler returns.
  EXPECT_TRUE(hl::ReportContextMenu(browser)) << "no handler: the browser's own menu";
  browser.onDocumentContextMenu = [] { return false; };
  EXPECT_FALSE(hl::ReportContextMenu(browser));

  // Without a handler the request takes the default course and counts as one opened browser
  // window. The count is still 1 at the end, so neither the redirected nor the cancelled request
  // opened another.
  hl::NewWindowOutcome left = hl::ReportNewWindow(browser, "http://x/1");
  EXPECT_TRUE(left.defaultCourse);
  EXPECT_EQ(hl::DefaultBrowserWindowsOpened(), 1);

  // Naming a target sends the address there: the copy, which had loaded nothing, now holds it.
  browser.onNewWindow = [&](NewWindowRequest& request) { request.target = &copy; };
  hl::NewWindowOutcome caught = hl::ReportNewWindow(browser, "http://x/2");
  EXPECT_EQ(caught.target, &copy);
  EXPECT_EQ(copy.Address(), "http://x/2");

  browser.onNewWindow = [](NewWindowRequest& request) { request.cancel = true; };
  EXPECT_TRUE(hl::ReportNewWindow(browser, "http://x/3").cancelled);
  EXPECT_EQ(hl::DefaultBrowserWindowsOpened(), 1);
}

TEST_F(HeadlessControls, ClosingAWindowRaisesDestroyedAndRemovesItsControls) {
  Label label;
  Make(label, "label", window);
  Timer timer;
  Make(timer, "timer", window);
  int destroyed = 0;
  bool labelExistedThen = false;
  window.onDestroyed = [&] {
    ++destroyed;
    labelExistedThen = label.Exists();
  };
  window.Close();
  // The window is already gone, so the second Close raises nothing and the count stays 1.
  window.Close();
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(labelExistedThen) << "raised before the window goes";
  EXPECT_FALSE(window.Exists());
  EXPECT_FALSE(label.Exists());
  EXPECT_EQ(label.Text(), "");
  label.SetText("ignored");  // a handle without control does nothing
  EXPECT_EQ(hl::Find("label"), nullptr);

  // The same handles can make the window again.
  WindowSpec desc;
  desc.name = "w";
  ASSERT_TRUE(window.Create(desc));
  Make(label, "label", window);
  EXPECT_EQ(hl::Find("label", &window), &label);
}

TEST_F(HeadlessControls, CanvasTakesOnlyPictureBytes) {
  Canvas canvas;
  Make(canvas, "canvas", window);
  // The length is given because the bytes contain zeros; a string built from the literal alone
  // would end after 7 bytes. Both samples are just the start of a picture file, so being accepted
  // doesn't mean that a picture can be decoded.
  const std::string gif("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 13);
  const std::string png("\x89PNG\r\n\x1a\n rest", 13);
  EXPECT_TRUE(canvas.SetBackgroundImage(gif));
  EXPECT_EQ(hl::Describe(canvas), "canvas canvas 0,0 10x10 text=\"\" image=bytes:13");
  EXPECT_TRUE(canvas.SetBackgroundImage(png));
  EXPECT_FALSE(canvas.SetBackgroundImage("<html>error</html>"));
  EXPECT_FALSE(canvas.SetBackgroundImage(""));
  EXPECT_EQ(hl::Describe(canvas), "canvas canvas 0,0 10x10 text=\"\" image=none")
      << "a failed picture clears";
}

TEST_F(HeadlessControls, DescribeGivesEachKindsState) {
  TextBox box;
  Make(box, "box", window, -1, {28, 19, 400, 32});
  // The line break is written as a backslash and an n in the description, without the carriage
  // return, so the text stays on one line.
  box.SetText("a\r\nb");
  box.SetTextColor(kPlaceholderGrey);
  box.SetEnabled(false);
  box.Hide();
  EXPECT_EQ(hl::Describe(box), "box textbox 28,19 400x32 hidden disabled text=\"a\\nb\" color=0xC0C0C0");

  ListView list;
  Make(list, "list", window);
  list.AddColumn("ID", 0);
  list.AddColumn("name", 10);
  list.InsertRow(0, "10001");
  list.SetCell(0, 1, "x");
  list.SetSelection(0);
  // A list adds one indented line for each row, with the row's index and its cells joined by bars.
  // The column of width 0 is included.
  EXPECT_EQ(hl::Describe(list), "list list 0,0 10x10 text=\"\" rows=1 selection=0\n  [0] 10001|x");

  PictureButton button;
  Make(button, "button", window);
  button.SetPictures({PictureId::SearchNormal, PictureId::SearchHover, {}, {}, {}});
  EXPECT_EQ(hl::ShownPicture(button), "search_normal");
  button.SetEnabled(false);
  EXPECT_EQ(hl::ShownPicture(button), "search_normal") << "no disabled picture: the normal one";
  // The button is still disabled from the step before, so the picture in the third slot is shown
  // at once.
  button.SetPictures(
      {PictureId::MyMoviesNormal, PictureId::MyMoviesHover, PictureId::MyMoviesDisabled, {}, {}});
  EXPECT_EQ(hl::Describe(button), "button button 0,0 10x10 disabled text=\"\" picture=my_movies_disabled");

  TabControl tabs;
  Make(tabs, "tabs", window);
  tabs.AddPage("a");
  tabs.AddPage("b");
  EXPECT_EQ(hl::Describe(tabs), "tabs tabs 0,0 10x10 text=\"\" page=0 of 2");

  ProgressBar bar;
  Make(bar, "bar", window);
  bar.SetRange(0, 100);
  // A position beyond the range is held at its end, so 140 becomes 100.
  bar.SetPosition(140);
  EXPECT_EQ(hl::Describe(bar), "bar progress 0,0 10x10 text=\"\" position=100 range=0..100");

  window.Minimize();
  EXPECT_EQ(hl::Describe(window), "w window 50,50 700x455 text=\"caption\" picture=none minimized");
}

}  // namespace
}  // namespace vexo::ui
