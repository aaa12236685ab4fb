#include "cloud/login_token.h"

#include <ctime>
#include <random>

#include "platform/clock.h"

namespace vexo {

Text ExtractLoginToken(std::string_view answer) {
  // The marker, then an equals sign and a quote before the value.
  constexpr std::string_view kMarker = "token";
  constexpr int kSkip = 7;
  const int p = FindBytes(answer, kMarker);
  if (p < 3) return {};
  const size_t from = static_cast<size_t>(p - 1 + kSkip);
  if (from >= answer.size()) return {};
  return Text(answer.substr(from, kLoginTokenLength));
}

Text RandomDigits(int count) {
  // Seeded once per thread from the clock and the system's entropy: seeding
  // from the clock on every call would repeat the digits within a tick, and a
  // generator of the thread's own keeps overlapping jobs apart.
  thread_local std::mt19937 generator([] {
    std::random_device entropy;
    std::seed_seq seed{static_cast<unsigned>(std::time(nullptr)), platform::TickMilliseconds(), entropy(),
                       entropy()};
    return std::mt19937(seed);
  }());
  std::uniform_int_distribution<int> digit(0, 9);
  Text digits;
  for (int i = 0; i < count; ++i) digits.push_back(static_cast<char>('0' + digit(generator)));
  return digits;
}

}  // namespace vexo
