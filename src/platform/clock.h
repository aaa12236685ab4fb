// The local clock.
#pragma once

#include <ctime>

namespace vexo::platform {

// The current local date and time, to the whole second.
std::tm LocalTimeNow();

}  // namespace vexo::platform

namespace vexo::platform {

// Milliseconds of a steady clock with an arbitrary zero; wraps around.
unsigned TickMilliseconds();

}  // namespace vexo::platform
