// Cookie texts: entries name=value joined by "; ".
#pragma once

#include "web/text.h"

namespace vexo {

// Merges an answer's cookies into a cookie text: the new cookies first, then
// the old ones whose names they do not repeat, without "=deleted" entries or
// repeats. Both arguments lose their blanks; the result is also stored in `cookies`.
Text CookieMerge(Text& cookies, Text& newCookies);
// The entry's text before its first "=", trimmed (all of it without "=").
Text CookieName(std::string_view entry);
bool HasCookieName(const TextList& entries, std::string_view name);
// The pieces at `separator` with repeats removed, joined again.
Text JoinDistinct(std::string_view text, std::string_view separator);
// 1-based position of the first entry equal to `text`, or -1.
int IndexOfText(const TextList& list, std::string_view text);

}  // namespace vexo
