/*
 * Stores a timer's interval and the time on the driven clock at which it next falls due.
 */
#include "ui/headless/backend.h"
#include "ui/timer.h"

namespace vexo::ui {

namespace in = headless::internal;
using detail::Node;

void Timer::SetInterval(int milliseconds) {
  in::With(*this, [&](Node& n) {
    n.interval = milliseconds > 0 ? milliseconds : 0;
    // Setting the interval restarts the wait: 500 set at clock 1200 is due at 1700.
    n.due = in::ClockNow() + n.interval;
  });
}

int Timer::Interval() const {
  return in::Read(*this, 0, [](const Node& n) { return n.interval; });
}

}  // namespace vexo::ui
