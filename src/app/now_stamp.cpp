#include "app/now_stamp.h"

#include <cstdlib>

#include "platform/clock.h"

namespace vexo {
namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
long long DaysFromCivil(long long year, unsigned month, unsigned day) {
  year -= month <= 2 ? 1 : 0;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<long long>(dayOfEra) - 719468;
}

constexpr long long kEpochOffsetSeconds = 8 * 3600;  // the zero point is 08:00:00 local

}  // namespace

long long StampSeconds(const std::tm& local) {
  const long long days = DaysFromCivil(local.tm_year + 1900LL, static_cast<unsigned>(local.tm_mon + 1),
                                       static_cast<unsigned>(local.tm_mday));
  return days * 86400 + local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec - kEpochOffsetSeconds;
}

std::string NowStamp(bool secondsOnly) {
  const long long seconds = StampSeconds(platform::LocalTimeNow());
  if (secondsOnly) return std::to_string(seconds);
  // Re-seeded from a millisecond clock, so that stamps in the same second
  // still tend to differ in their last digits.
  std::srand(platform::TickMilliseconds());
  const long long r = std::rand() % 1000;
  return std::to_string(seconds * 1000 + r);
}

}  // namespace vexo
