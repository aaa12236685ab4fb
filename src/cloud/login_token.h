// Small pieces of the passport exchange that need no window or network.
#pragma once

#include <string_view>

#include "web/text.h"

namespace vexo {

// Characters of the getapi answer's login token.
inline constexpr int kLoginTokenLength = 32;

// The token of a getapi answer: the 32 bytes after "token" and the two
// characters that follow it (="), fewer where the answer ends first; empty
// when "token" is missing or stands at byte 1 or 2.
Text ExtractLoginToken(std::string_view answer);

// `count` random decimal digits, leading zeros included.
Text RandomDigits(int count);

}  // namespace vexo
