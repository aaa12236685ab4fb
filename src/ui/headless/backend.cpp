/*
 * Keeps the headless controls, the focus and a simulated clock in one process-wide state, and lets
 * worker threads act on them through the window thread. A worker's call is queued by OnWindow and
 * run when the window thread reaches ProcessQueue, while the worker blocks. AdvanceTo drives the
 * clock, firing timers and waking workers parked in SleepUntil, and drains the queue after each
 * step. One mutex and one condition variable cover the queue, sleepers, clock and quit flag. The
 * control tree is touched without the mutex and relies on staying on the window thread.
 */
#include "ui/headless/backend.h"

#include <algorithm>
#include <deque>
#include <limits>

#include "ui/headless/headless.h"
#include "ui/window_thread.h"

namespace vexo::ui::headless::internal {
namespace {

// Shared by the queue and the waiting worker. `call` points at the worker's own function object,
// which stays valid because OnWindow does not return before `finished` is set under the mutex.
struct PendingCall {
  const std::function<void()>* call = nullptr;
  bool finished = false;
};

struct Sleeper {
  std::int64_t wakeAt = 0;
  bool woken = false;
};

// Leaked on purpose: forms live in function statics and may be destroyed
// after any static of this file.
struct State {
  std::mutex mutex;
  std::condition_variable changed;
  std::thread::id windowThread;
  bool windowThreadSet = false;
  std::deque<std::shared_ptr<PendingCall>> queue;
  std::vector<std::shared_ptr<Sleeper>> sleepers;
  std::int64_t now = 0;
  bool quit = false;
  int exitCode = 0;

  // The accessors hand out the fields from here on without taking the mutex, so they depend on
  // window-thread use.
  std::vector<std::shared_ptr<Node>> registry;
  std::uint64_t serial = 0;
  Node* focus = nullptr;
  PopupMenu* openMenu = nullptr;
  int defaultWindows = 0;
  bool chineseDisplay = true;
};

State& S() {
  static State* state = new State;
  return *state;
}

// Until a window thread is set this is true for any caller, so OnWindow then runs calls directly
// instead of queueing them for a thread that does not exist.
bool IsWindowThread() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  return !s.windowThreadSet || s.windowThread == std::this_thread::get_id();
}

// The caller must hold the mutex and notify afterwards. Erasing an entry does not end its life:
// the worker in SleepUntil holds its own reference and tests `woken` there.
void WakeSleepersUpTo(State& s, std::int64_t time) {
  for (auto& sleeper : s.sleepers) {
    if (sleeper->wakeAt <= time) sleeper->woken = true;
  }
  s.sleepers.erase(std::remove_if(s.sleepers.begin(), s.sleepers.end(),
                                  [](const std::shared_ptr<Sleeper>& p) { return p->woken; }),
                   s.sleepers.end());
}

// The earliest live timer due at or before `limit`, or nullptr.
std::shared_ptr<Node> NextTimer(std::int64_t limit) {
  std::shared_ptr<Node> best;
  for (const auto& node : S().registry) {
    if (!node->alive || node->kind != Kind::Timer || node->interval <= 0) continue;
    if (node->due > limit) continue;
    // The strict comparison lets the timer created first win when two are due at the same time.
    if (!best || node->due < best->due) best = node;
  }
  return best;
}

std::int64_t EarliestSleeper() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  // With nobody asleep the result is the largest 64-bit value, so AdvanceTo can take the minimum
  // with its target without a special case.
  std::int64_t earliest = std::numeric_limits<std::int64_t>::max();
  for (const auto& sleeper : s.sleepers) earliest = std::min(earliest, sleeper->wakeAt);
  return earliest;
}

void SetNow(std::int64_t time) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  // The clock does not run backwards: a timer that is overdue, or a target already passed by a
  // nested advance, leaves the time as it is.
  if (time > s.now) s.now = time;
  WakeSleepersUpTo(s, s.now);
  s.changed.notify_all();
}

}  // namespace

std::vector<std::shared_ptr<Node>>& Registry() {
  return S().registry;
}

std::shared_ptr<Node> NewNode(Kind kind, Control& owner) {
  auto node = std::make_shared<Node>();
  node->kind = kind;
  node->owner = &owner;
  node->serial = ++S().serial;
  S().registry.push_back(node);
  return node;
}

// Destroying a dead node is a no-op. A Control may still hold the node afterwards, which is why
// other code tests `alive` and not just the pointer.
void DestroyTree(Node& node) {
  if (!node.alive) return;
  // Children first, from a copy: each unlinks itself from this node.
  std::vector<std::shared_ptr<Node>> children = node.children;
  for (auto& child : children) DestroyTree(*child);
  node.alive = false;
  node.owner = nullptr;
  State& s = S();
  // The focus is a raw pointer, so it must be cleared here; onFocusLost is not raised.
  if (s.focus == &node) s.focus = nullptr;
  if (node.parent != nullptr) {
    auto& siblings = node.parent->children;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                  [&](const std::shared_ptr<Node>& p) { return p.get() == &node; }),
                   siblings.end());
    node.parent = nullptr;
  }
  s.registry.erase(std::remove_if(s.registry.begin(), s.registry.end(),
                                  [&](const std::shared_ptr<Node>& p) { return p.get() == &node; }),
                   s.registry.end());
}

std::shared_ptr<Node> Keep(const Control& control) {
  Node* node = control.node();
  if (node == nullptr || !node->alive) return {};
  // Control::node() gives a raw pointer; the registry is searched for the shared one that can
  // prolong the node's life.
  for (const auto& p : S().registry) {
    if (p.get() == node) return p;
  }
  return {};
}

Node* RootOf(Node& node) {
  Node* n = &node;
  while (n->parent != nullptr) n = n->parent;
  return n;
}

bool Reachable(const Node& node) {
  for (const Node* n = &node; n != nullptr; n = n->parent) {
    if (!n->alive || !n->visible || !n->enabled) return false;
    // A control on page 1 is unreachable while its tab container shows page 0, even though its own
    // visible flag is still set.
    if (n->parent != nullptr && n->parent->kind == Kind::TabControl && n->page != n->parent->currentPage)
      return false;
    if (n->kind == Kind::Window && n->minimized) return false;
  }
  return true;
}

bool IsWindowThreadNow() {
  return IsWindowThread();
}

Node*& FocusNode() {
  return S().focus;
}

void MoveFocus(Node* node) {
  State& s = S();
  if (s.focus == node) return;
  Node* old = s.focus;
  // The new focus is stored before the handler runs, so the handler sees the final state and a
  // focus change it makes itself is not overwritten.
  s.focus = node;
  if (old != nullptr && old->alive) {
    // Keep the old control alive while its handler runs.
    for (const auto& p : s.registry) {
      if (p.get() == old) {
        std::shared_ptr<Node> keep = p;
        Raise(keep, &Control::onFocusLost);
        // The handler may create or destroy controls and so change the registry, which would
        // invalidate this loop; it must not continue.
        break;
      }
    }
  }
}

void ClaimWindowThread() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (!s.windowThreadSet) {
    s.windowThread = std::this_thread::get_id();
    s.windowThreadSet = true;
  }
}
PopupMenu*& OpenMenuPointer() {
  return S().openMenu;
}
int& DefaultWindows() {
  return S().defaultWindows;
}
bool& ChineseDisplay() {
  return S().chineseDisplay;
}

void OnWindow(const std::function<void()>& call) {
  // Running directly on the window thread is essential: queueing there would wait for a queue that
  // only this thread serves.
  if (IsWindowThread()) {
    call();
    return;
  }
  State& s = S();
  auto pending = std::make_shared<PendingCall>();
  pending->call = &call;
  std::unique_lock lock(s.mutex);
  // After a quit the call is skipped without notice, so callers set their result beforehand, as
  // Read does with its fallback.
  if (s.quit) return;
  s.queue.push_back(pending);
  s.changed.notify_all();
  s.changed.wait(lock, [&] { return pending->finished; });
}

void ProcessQueue() {
  State& s = S();
  for (;;) {
    std::shared_ptr<PendingCall> pending;
    {
      std::lock_guard lock(s.mutex);
      if (s.queue.empty()) return;
      pending = s.queue.front();
      // Taken off the queue before it runs, so a call that itself leads to ProcessQueue cannot run
      // it again. The lock is released too, since the call may use functions that take the same
      // non-recursive mutex.
      s.queue.pop_front();
    }
    (*pending->call)();
    std::lock_guard lock(s.mutex);
    pending->finished = true;
    s.changed.notify_all();
  }
}

std::int64_t ClockNow() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  return s.now;
}

void AdvanceTo(std::int64_t target) {
  ProcessQueue();
  for (;;) {
    const std::int64_t sleeper = EarliestSleeper();
    // Timers due no later than the first sleeper go first. With a target of 250, a timer due at
    // 100 with interval 100 fires at 100 and 200 and is left due at 300.
    std::shared_ptr<Node> timer = NextTimer(std::min(target, sleeper));
    if (timer) {
      SetNow(timer->due);
      // Moved on before the handler runs, so a handler that advances the clock does not find the
      // same tick still due. `timer` also keeps the node alive if the handler destroys it.
      timer->due += timer->interval;
      Raise(timer, &Timer::onTick);
    } else if (sleeper <= target) {
      SetNow(sleeper);
    } else {
      break;
    }
    ProcessQueue();
  }
  SetNow(target);
  ProcessQueue();
}

void ResetThreads() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  // Queued calls are dropped: their workers go on as if the window had gone.
  for (auto& pending : s.queue) pending->finished = true;
  s.queue.clear();
  // Sleepers return from SleepUntil although the clock goes back to 0; they test their own flag,
  // not the time.
  for (auto& sleeper : s.sleepers) sleeper->woken = true;
  s.sleepers.clear();
  s.now = 0;
  s.quit = false;
  s.exitCode = 0;
  s.windowThread = std::this_thread::get_id();
  s.windowThreadSet = true;
  s.changed.notify_all();
}

// Worker side of DelayWithEvents: sleeps until the driven clock passes.
void SleepUntil(std::int64_t wakeAt) {
  State& s = S();
  auto sleeper = std::make_shared<Sleeper>();
  sleeper->wakeAt = wakeAt;
  std::unique_lock lock(s.mutex);
  // Checked under the same lock that adds the sleeper, so the clock cannot pass `wakeAt` in
  // between and leave the worker asleep.
  if (s.now >= wakeAt) return;
  s.sleepers.push_back(sleeper);
  s.changed.notify_all();
  s.changed.wait(lock, [&] { return sleeper->woken; });
}

bool WaitForActivity(int realMs) {
  State& s = S();
  std::unique_lock lock(s.mutex);
  return s.changed.wait_for(lock, std::chrono::milliseconds(realMs),
                            [&] { return !s.queue.empty() || s.quit; });
}

bool QueueEmpty() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  return s.queue.empty();
}

bool HasSleepers() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  return !s.sleepers.empty();
}

int SleeperCount() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  return static_cast<int>(s.sleepers.size());
}

std::int64_t NextWakeUp() {
  return EarliestSleeper();
}

void SetQuit(int code) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.quit = true;
  s.exitCode = code;
  // Workers waiting for the window thread are let go: nobody will serve them.
  for (auto& pending : s.queue) pending->finished = true;
  s.queue.clear();
  s.changed.notify_all();
}

bool Quitting(int* code) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  // The code is written even when no quit is pending; it is 0 after ResetThreads.
  if (code != nullptr) *code = s.exitCode;
  return s.quit;
}

}  // namespace vexo::ui::headless::internal
