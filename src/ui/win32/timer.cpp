// Timers tick as WM_TIMER of their window; the timer's id is its node, which
// is checked against the live timers before a tick is delivered.
#include "ui/timer.h"

#include <set>

#include "ui/win32/kinds.h"

namespace vexo::ui {
namespace win32 {
namespace {

// Keeps a set of live timer nodes that decides which ticks count. CreateTimerOn enters a node
// without starting it; SetInterval starts or stops its system timer, whose ticks pass through
// TimerTick to the owner's onTick. StopTimersOf and ForgetTimer take nodes out again.
std::set<Node*>& LiveTimers() {
  static std::set<Node*> timers;  // window thread only
  return timers;
}

UINT_PTR IdOf(Node* node) {
  return reinterpret_cast<UINT_PTR>(node);
}

}  // namespace

bool CreateTimerOn(Node& node, const ControlSpec& desc) {
  HWND window = ParentWindowFor(desc);
  if (!window) return false;
  node.timerWindow = GetAncestor(window, GA_ROOT);
  node.timerAlive = true;
  node.interval = 0;
  LiveTimers().insert(&node);
  return true;
}

void TimerTick(HWND window, UINT_PTR id) {
  auto* node = reinterpret_cast<Node*>(id);
  // The lookup compares pointer values only and must come first: KillTimer leaves ticks already
  // queued, so the node may be gone.
  if (!LiveTimers().count(node) || node->timerWindow != window || !node->owner) return;
  Raise(static_cast<Timer*>(node->owner)->onTick);
}

void StopTimersOf(HWND window) {
  auto& timers = LiveTimers();
  for (auto it = timers.begin(); it != timers.end();) {
    if ((*it)->timerWindow == window) {
      KillTimer(window, IdOf(*it));
      (*it)->timerAlive = false;
      it = timers.erase(it);
    } else {
      ++it;
    }
  }
}

void ForgetTimer(Node* node) {
  // After StopTimersOf the node is no longer in the set, so its timer isn't killed twice.
  if (LiveTimers().erase(node) && node->timerWindow) KillTimer(node->timerWindow, IdOf(node));
  node->timerAlive = false;
}

}  // namespace win32

void Timer::SetInterval(int milliseconds) {
  if (!node()) return;
  win32::OnUi([&] {
    win32::Node& n = *node();
    if (!n.timerAlive) return;
    // Negative values count as 0, which stops the timer: -5 is stored as 0.
    n.interval = milliseconds > 0 ? milliseconds : 0;
    if (n.interval == 0) {
      KillTimer(n.timerWindow, win32::IdOf(&n));
    } else {
      // The same window and id replace a running timer, so its wait starts over.
      SetTimer(n.timerWindow, win32::IdOf(&n), static_cast<UINT>(n.interval), nullptr);
    }
  });
}

int Timer::Interval() const {
  if (!node()) return 0;
  return win32::OnUi([&] { return node()->interval; });
}

}  // namespace vexo::ui
