// Test actions and the driven clock of the headless backend. Everything here
// is called on the window thread (the thread that called InitWindowThread),
// which is the test's or the driver's own thread.
//
// The clock starts at 0 ms and moves only when a test advances it, or when
// DelayWithEvents runs on the window thread (the wait is simulated: time
// jumps forward while timers and pending worker calls are processed in
// order). Timers fire when the clock passes their due time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/controls.h"

namespace vexo::ui::headless {

// --- user actions; each does nothing and returns false when the control
// does not exist, is hidden or disabled (itself or a parent), or lies on a
// page of a tabbed container that is not current.

// Left press and release: onMouseDown, focus moves to the control (the
// control that had it gets onFocusLost), a checkable button toggles, onClick.
bool Click(Control& control);
// The user types into a text box: focus moves to it (without a mouse press)
// and `text` is appended to its content.
bool Type(TextBox& box, std::string_view text);
// A key press in the control that then has the focus: onKeyDown(key).
bool PressKey(Control& control, int key);
// Moves the focus away from whatever has it (onFocusLost), as a click on the
// window's background does.
void ClearFocus();
// Right click on a row (-1: the empty area): the selection becomes that row
// (none for -1), then onRightClick.
bool RightClickRow(ListView& list, int row);
bool DoubleClickRow(ListView& list, int row);
bool SelectRow(ListView& list, int row);

// The menu most recently opened with Popup() and not yet picked from or
// dismissed; nullptr when none is open.
PopupMenu* OpenMenu();
// Picks an item of the open menu by caption; the menu closes first.
bool PickMenuItem(std::string_view caption);
void DismissMenu();

// The browser reports a status text / asks for a new window / asks for a
// context menu (returns what the handler answered; true without a handler).
// Status texts go through the engine's status-text rules (ui/browser_status.h)
// with the engine idle or not as its reported events tell.
bool ReportStatusText(WebBrowser& browser, std::string_view text);
// The WebBrowser control's navigation events, for the top-level document
// unless said otherwise, in the order an engine raises them.
enum class EngineEvent {
  BeforeNavigate,    // BeforeNavigate2 of the control: a new load starts
  DownloadBegin,     // DownloadBegin
  DownloadComplete,  // DownloadComplete
  NavigateComplete,  // NavigateComplete2
  FrameComplete,     // DocumentComplete of a frame's document
  DocumentComplete,  // DocumentComplete of the control's own document
};
bool ReportEngineEvent(WebBrowser& browser, EngineEvent event);
// The browser's engine as new: nothing loaded, nothing learned of its texts.
void RestartEngine(WebBrowser& browser);
// The display language the engines speak: Chinese (at start) or another.
void SetChineseDisplay(bool chinese);
struct NewWindowOutcome {
  bool handled = false;          // the event was raised
  bool cancelled = false;        // the handler cancelled the request
  WebBrowser* target = nullptr;  // the browser the handler gave, which navigated to the url
  bool defaultCourse = false;    // no target and not cancelled: an ordinary browser window opened
  bool shownBeforeGiven = false;  // the handler showed the given browser before the engine had it
};
NewWindowOutcome ReportNewWindow(WebBrowser& browser, std::string_view url);
bool ReportContextMenu(WebBrowser& browser);
// Ordinary browser windows opened by requests left to their default course.
int DefaultBrowserWindowsOpened();

// --- the driven clock
std::int64_t Now();
// Moves the clock forward, firing due timers in time order and waking
// workers whose DelayWithEvents has run out; pending worker calls are
// processed before and after each step.
void Advance(std::int64_t milliseconds);

// Workers now sleeping in DelayWithEvents on the driven clock.
int SleepingWorkers();

// Processes pending worker calls until `done` is true or `realLimitMs` has
// passed in real time; returns `done()`. While nothing is pending and some
// worker sleeps in DelayWithEvents, the clock moves to the earliest wake-up,
// so that jobs that end with a delay can finish.
bool RunUntil(const std::function<bool()>& done, int realLimitMs);

// --- reading the state back
// Every existing control, windows included, in creation order.
std::vector<Control*> AllControls();
// The existing control with this GBK name; inside `window` when given.
Control* Find(std::string_view name, const Window* window = nullptr);
// The existing control that has the focus, or nullptr.
Control* Focused();
// The picture a control shows now: the stem of its role, "bytes:<n>" for
// image bytes, or "none". A disabled picture button shows its disabled
// picture, a ticked one its ticked picture, otherwise the normal one.
std::string ShownPicture(const Control& control);

// One control's state as GBK text, one line, then one line per list row:
//   <name> <kind> <left>,<top> <w>x<h>[ hidden][ disabled] text="<text>"
//   followed by what the kind adds:
//     text box: color=0xRRGGBB (as stored, 0x00BBGGRR printed in hex)
//     picture button: picture=<stem of the picture shown now>[ checked]
//     picture box, window: picture=<stem or bytes:<n> or none>
//     canvas: image=<bytes:<n> or none>
//     tab control: page=<current> of <count>
//     web browser: address="<address>"
//     timer: interval=<ms>
//     progress bar: position=<p> range=<min>..<max>
//     list view: rows=<n> selection=<i>, then for each row "  [<i>] <cell0>|<cell1>|..."
//   A window adds " minimized" while minimised.
std::string Describe(const Control& control);
// Kind as written by Describe: window, button, label, textbox, list, tabs,
// picturebox, canvas, browser, timer, progress.
const char* KindName(Kind kind);

// Destroys every window and control and resets the clock, the focus, the open
// menu and the counters: a fresh start for the next test.
void Reset();

}  // namespace vexo::ui::headless
