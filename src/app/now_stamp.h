// Time stamps for request addresses: seconds since 1970-01-01 08:00:00, both
// ends read as local time, whatever the computer's own time zone.
#pragma once

#include <ctime>
#include <string>

namespace vexo {

// The millisecond form (seconds x 1000 plus a random 0..999), or with
// secondsOnly the seconds alone, as decimal digits.
std::string NowStamp(bool secondsOnly = false);

// Seconds from 1970-01-01 08:00:00 to the given local date and time, both
// taken as plain calendar readings (no time-zone rules applied).
long long StampSeconds(const std::tm& local);

}  // namespace vexo
