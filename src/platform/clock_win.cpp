/*
 * Reads local time from the C runtime and ticks from the system.
 */
#include "platform/clock.h"

namespace vexo::platform {

std::tm LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_s(&local, &now);
  return local;
}

}  // namespace vexo::platform

#include <windows.h>

namespace vexo::platform {

// Wraps to zero after about 49.7 days.
unsigned TickMilliseconds() { return static_cast<unsigned>(::GetTickCount()); }

}  // namespace vexo::platform
