// What a user does, for tests and the headless driver.
#include "ui/headless/backend.h"
#include "ui/headless/headless.h"

namespace vexo::ui::headless {

using detail::Node;
using internal::Keep;
using internal::Raise;

namespace {

// Asked by Click alone: clicking any other kind leaves the focus where it was. Typing, key presses
// and row selection move the focus without asking.
bool TakesFocus(Kind kind) {
  return kind == Kind::TextBox || kind == Kind::PictureButton || kind == Kind::ListView;
}

// The node when the user can reach the control, else empty.
std::shared_ptr<Node> Reach(const Control& control) {
  std::shared_ptr<Node> node = Keep(control);
  if (!node || !internal::Reachable(*node)) return {};
  return node;
}

}  // namespace

// Runs in a fixed order: focus, mouse down, check state, click. False means only that the control
// could not be reached.
bool Click(Control& control) {
  std::shared_ptr<Node> node = Reach(control);
  if (!node) return false;
  if (TakesFocus(node->kind)) internal::MoveFocus(node.get());
  Raise(node, &Control::onMouseDown);
  // The handler may destroy the control. The shared pointer keeps its record readable, so the
  // check below can end the click there, which still counts as made.
  if (!node->alive) return true;
  // Flipped before onClick, so that the handler reads the new state.
  if (node->kind == Kind::PictureButton && (node->style & kCheckable) != 0) node->checked = !node->checked;
  Raise(node, &Control::onClick);
  return true;
}

// Adds to the end of what the box holds and raises no key events; a test that needs onKeyDown
// calls PressKey.
bool Type(TextBox& box, std::string_view text) {
  std::shared_ptr<Node> node = Reach(box);
  if (!node || node->kind != Kind::TextBox) return false;
  internal::MoveFocus(node.get());
  if (node->alive) node->text += text;
  return true;
}

bool PressKey(Control& control, int key) {
  std::shared_ptr<Node> node = Reach(control);
  if (!node) return false;
  internal::MoveFocus(node.get());
  Raise(node, &Control::onKeyDown, key);
  return true;
}

void ClearFocus() {
  internal::MoveFocus(nullptr);
}

// A row outside the list clears the selection and still succeeds: with 3 rows, row 2 is selected,
// while 3 or -1 leaves -1.
bool SelectRow(ListView& list, int row) {
  std::shared_ptr<Node> node = Reach(list);
  if (!node || node->kind != Kind::ListView) return false;
  internal::MoveFocus(node.get());
  node->selection = row >= 0 && row < static_cast<int>(node->rows.size()) ? row : -1;
  return true;
}

bool RightClickRow(ListView& list, int row) {
  if (!SelectRow(list, row)) return false;
  Raise(Keep(list), &ListView::onRightClick);
  return true;
}

// The row is selected first, so the handler finds it as the selection. A row outside the list
// still raises the event, with nothing selected.
bool DoubleClickRow(ListView& list, int row) {
  if (!SelectRow(list, row)) return false;
  std::shared_ptr<Node> node = Keep(list);
  if (node) Raise(node, &ListView::onDoubleClick);
  return true;
}

PopupMenu* OpenMenu() {
  return internal::OpenMenuPointer();
}

bool PickMenuItem(std::string_view caption) {
  PopupMenu* menu = internal::OpenMenuPointer();
  if (menu == nullptr) return false;
  // Cleared before the pick, so that a menu opened while Pick runs is not wiped out afterwards.
  internal::OpenMenuPointer() = nullptr;
  return menu->Pick(caption);
}

void DismissMenu() {
  internal::OpenMenuPointer() = nullptr;
}

namespace {

// The browser's status-text rules, made afresh when the display language changed.
EngineStatusTexts& StatusTextsOf(Node& node) {
  const bool chinese = internal::ChineseDisplay();
  if (!node.statusTexts || node.statusTextsChinese != chinese) {
    // The replaced object takes its learned end text and its waiting texts with it; those are not
    // handed on.
    node.statusTexts = std::make_shared<EngineStatusTexts>(chinese);
    node.statusTextsChinese = chinese;
  }
  return *node.statusTexts;
}

// The sink holds the node by shared pointer, so the record lasts as long as the sink does.
EngineStatusTexts::Sink HandlerOf(const std::shared_ptr<Node>& node) {
  return [node](const std::string& text) { Raise(node, &WebBrowser::onStatusTextChange, text); };
}

}  // namespace

// Idleness comes from the events given to ReportEngineEvent. On a fresh non-Chinese engine,
// BeforeNavigate, DownloadBegin, DownloadComplete and DocumentComplete leave it complete with 0
// downloads, so a following "Done" is learned and heard as "完成".
bool ReportStatusText(WebBrowser& browser, std::string_view text) {
  std::shared_ptr<Node> node = Keep(browser);
  if (!node || node->kind != Kind::WebBrowser) return false;
  StatusTextsOf(*node).StatusText(std::string(text), node->engine.Idle(), HandlerOf(node));
  return true;
}

bool ReportEngineEvent(WebBrowser& browser, EngineEvent event) {
  std::shared_ptr<Node> node = Keep(browser);
  if (!node || node->kind != Kind::WebBrowser) return false;
  EngineStatusTexts& texts = StatusTextsOf(*node);
  switch (event) {
    case EngineEvent::BeforeNavigate:
      node->engine.NavigationStarted();
      texts.NavigationStarted(HandlerOf(node));
      break;
    case EngineEvent::DownloadBegin:
      node->engine.DownloadBegin();
      break;
    case EngineEvent::DownloadComplete:
      node->engine.DownloadComplete();
      break;
    case EngineEvent::NavigateComplete:
      break;
    // A frame passes false here, which changes neither the readiness nor the wait for the end
    // text; only the top-level document can.
    case EngineEvent::FrameComplete:
    case EngineEvent::DocumentComplete:
      node->engine.DocumentComplete(event == EngineEvent::DocumentComplete);
      texts.DocumentComplete(event == EngineEvent::DocumentComplete);
      break;
  }
  return true;
}

// Download count, readiness and learned end text are all dropped; the next report makes new
// status-text rules.
void RestartEngine(WebBrowser& browser) {
  std::shared_ptr<Node> node = Keep(browser);
  if (!node || node->kind != Kind::WebBrowser) return;
  node->engine = EngineReadiness();
  node->statusTexts.reset();
}

void SetChineseDisplay(bool chinese) {
  internal::ChineseDisplay() = chinese;
}

NewWindowOutcome ReportNewWindow(WebBrowser& browser, std::string_view url) {
  NewWindowOutcome outcome;
  std::shared_ptr<Node> node = Keep(browser);
  if (!node || node->kind != Kind::WebBrowser) return outcome;
  NewWindowRequest request;
  request.url = std::string(url);
  // Holds outcome by reference, so it may be called only while this function runs. It notes
  // whether the target had been shown by the time it was given.
  request.giveToEngine = [&outcome](WebBrowser& given) {
    std::shared_ptr<Node> target = Keep(given);
    if (!target || !target->alive) return false;
    outcome.shownBeforeGiven = target->shows > 0;
    return true;
  };
  outcome.handled = true;
  Raise(node, &WebBrowser::onNewWindow, request);
  // Cancelling wins over a target, and a target counts only if its control exists; otherwise the
  // default window is counted.
  if (request.cancel) {
    outcome.cancelled = true;
  } else if (request.target != nullptr && request.target->Exists()) {
    request.target->Navigate(url);
    outcome.target = request.target;
  } else {
    outcome.defaultCourse = true;
    ++internal::DefaultWindows();
  }
  return outcome;
}

bool ReportContextMenu(WebBrowser& browser) {
  std::shared_ptr<Node> node = Keep(browser);
  if (!node || node->kind != Kind::WebBrowser) return true;
  std::optional<bool> answer = Raise(node, &WebBrowser::onDocumentContextMenu);
  // Without an answer from a handler the result is true, as it is for a handle with no browser.
  return answer.value_or(true);
}

int DefaultBrowserWindowsOpened() {
  return internal::DefaultWindows();
}

std::int64_t Now() {
  return internal::ClockNow();
}

void Advance(std::int64_t milliseconds) {
  // The test clock never goes backwards: a negative step counts as 0.
  if (milliseconds < 0) milliseconds = 0;
  internal::AdvanceTo(internal::ClockNow() + milliseconds);
}

int SleepingWorkers() {
  return internal::SleeperCount();
}

// The limit is real time, while workers' delays run on the test clock, so a long delay can pass in
// a few idle rounds. Any activity sets the idle count back to 0.
bool RunUntil(const std::function<bool()>& done, int realLimitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realLimitMs);
  int idleRounds = 0;
  for (;;) {
    internal::ProcessQueue();
    if (done()) return true;
    // Asked once more at the limit, as a worker may have met the condition since the check above.
    if (std::chrono::steady_clock::now() >= end) return done();
    if (internal::WaitForActivity(5)) {
      idleRounds = 0;
      continue;
    }
    // Nothing asked for the window thread for a while: let sleeping workers'
    // delays run out, as the clock would in a real wait.
    if (++idleRounds >= 4 && internal::HasSleepers()) {
      // Goes just as far as the nearest wake-up, so that later sleepers stay asleep until their
      // own turn.
      internal::AdvanceTo(internal::NextWakeUp());
      idleRounds = 0;
    }
  }
}

void Reset() {
  // Collected first, so that destroying trees cannot disturb the walk over the registry.
  // Parentless nodes are enough, as children go with their root.
  std::vector<std::shared_ptr<Node>> roots;
  for (const auto& node : internal::Registry()) {
    if (node->parent == nullptr) roots.push_back(node);
  }
  for (auto& root : roots) internal::DestroyTree(*root);
  internal::Registry().clear();
  internal::FocusNode() = nullptr;
  internal::OpenMenuPointer() = nullptr;
  internal::DefaultWindows() = 0;
  internal::ChineseDisplay() = true;
  internal::ResetThreads();
}

}  // namespace vexo::ui::headless
