/*
 * Reads the wall clock for local time and the monotonic clock for ticks.
 */
#include "platform/clock.h"

namespace vexo::platform {

std::tm LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace vexo::platform

#include <time.h>

namespace vexo::platform {

unsigned TickMilliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // The cast wraps modulo 2^32, so compare ticks by unsigned difference.
  return static_cast<unsigned>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

}  // namespace vexo::platform
