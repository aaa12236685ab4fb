// Shared state of the headless backend: the control tree, the queue of
// calls from workers, the driven clock. Internal to src/ui/headless.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "ui/headless/node.h"
#include "ui/list_view.h"
#include "ui/popup_menu.h"
#include "ui/tab_control.h"
#include "ui/timer.h"
#include "ui/web_browser.h"
#include "ui/window.h"

namespace vexo::ui::headless::internal {

using detail::Node;

// The live controls in creation order (window thread only).
std::vector<std::shared_ptr<Node>>& Registry();
std::shared_ptr<Node> NewNode(Kind kind, Control& owner);
// Marks the node and its children dead and unlinks them; raises nothing.
void DestroyTree(Node& node);
// The window the node lies in.
Node* RootOf(Node& node);
// True when the user could reach the control: it and every parent visible
// and enabled, and on the current page of any tabbed container above it.
bool Reachable(const Node& node);

Node*& FocusNode();
// Gives `node` the focus (nullptr: nobody); the control that had it gets
// onFocusLost. Window thread.
void MoveFocus(Node* node);
// Makes the calling thread the window thread when none has been set yet.
void ClaimWindowThread();
PopupMenu*& OpenMenuPointer();
int& DefaultWindows();
// The display language the browser engines speak (Chinese at start).
bool& ChineseDisplay();

bool IsWindowThreadNow();
// Runs `call` on the window thread (see window_thread.h).
void OnWindow(const std::function<void()>& call);

// The live node of a control, shared so that it outlives a handler that
// destroys it; empty when the control does not exist. Window thread.
std::shared_ptr<Node> Keep(const Control& control);

// Runs f(node) on the window thread when the control exists.
template <class F>
void With(const Control& control, F&& f) {
  OnWindow([&] {
    Node* node = control.node();
    if (node != nullptr && node->alive) f(*node);
  });
}

// Reads a value on the window thread; `fallback` when the control is gone.
template <class R, class F>
R Read(const Control& control, R fallback, F&& f) {
  R result = fallback;
  OnWindow([&] {
    const Node* node = control.node();
    if (node != nullptr && node->alive) result = f(*node);
  });
  return result;
}

// Raises an event slot of the node's owner, if it still has one; the slot is
// copied first, since a handler may rebind it.
template <class T, class Slot, class... Args>
auto Raise(const std::shared_ptr<Node>& node, Slot T::*slot, Args&&... args) {
  using Result = decltype((static_cast<T*>(node->owner)->*slot)(std::forward<Args>(args)...));
  if constexpr (std::is_void_v<Result>) {
    if (!node->alive || node->owner == nullptr) return;
    auto handler = static_cast<T*>(node->owner)->*slot;
    if (handler) handler(std::forward<Args>(args)...);
  } else {
    std::optional<Result> answer;
    if (!node->alive || node->owner == nullptr) return answer;
    auto handler = static_cast<T*>(node->owner)->*slot;
    if (handler) answer = handler(std::forward<Args>(args)...);
    return answer;
  }
}

// The clock (any thread).
std::int64_t ClockNow();
// Moves the clock to `target` (window thread), firing timers and waking
// sleeping workers in time order and running pending worker calls.
void AdvanceTo(std::int64_t target);
// Runs every queued worker call (window thread).
void ProcessQueue();
// Drops all queued calls, wakes every sleeping worker, sets the clock to 0
// and makes the calling thread the window thread.
void ResetThreads();
// Worker side of DelayWithEvents: sleeps until the clock reaches `wakeAt`.
void SleepUntil(std::int64_t wakeAt);
// Waits up to `realMs` for a queued call or a quit; true when one came.
bool WaitForActivity(int realMs);
bool QueueEmpty();
bool HasSleepers();
int SleeperCount();
std::int64_t NextWakeUp();
// The message loop's end: queued and later worker calls are dropped.
void SetQuit(int code);
bool Quitting(int* code);

}  // namespace vexo::ui::headless::internal
