#include "web/text.h"

#include <algorithm>
#include <vector>

namespace vexo {
namespace {

constexpr unsigned char kLeadFirst = 0x81;
// A byte below 0x40 can never be the second byte of a GBK character.
constexpr unsigned char kNeverTrail = 0x40;

inline unsigned char At(std::string_view s, size_t i) { return static_cast<unsigned char>(s[i]); }
inline bool IsLead(unsigned char b) { return b >= kLeadFirst && b != 0xFF; }
// A lead byte takes the byte after it unless that one can only stand alone,
// as code page 936 reads it.
inline size_t CharLength(std::string_view s, size_t i) {
  return (IsLead(At(s, i)) && i + 1 < s.size() && At(s, i + 1) >= kNeverTrail) ? 2 : 1;
}
inline char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The nearest character boundary at or before `i` (0-based), given a known
// boundary `known` at or before it. A byte that cannot lead ends whatever
// character it belongs to, so the walk back stops at the first one: only a
// run of lead-range bytes is walked twice.
size_t BoundaryAtOrBefore(std::string_view s, size_t i, size_t known) {
  size_t b = i;
  while (b > known && IsLead(At(s, b - 1))) --b;
  // From a known boundary, walk forward by characters up to `i`.
  size_t last = b;
  while (b < i) {
    last = b;
    b += CharLength(s, b);
  }
  return b == i ? i : last;
}

// Whether `sought` matches at `pos` (a character boundary), folding only the
// single-byte characters of `sought` when `ignoreCase`.
bool MatchesAt(std::string_view text, size_t pos, std::string_view sought, bool ignoreCase) {
  if (pos + sought.size() > text.size()) return false;
  if (!ignoreCase) return text.compare(pos, sought.size(), sought) == 0;
  for (size_t k = 0; k < sought.size();) {
    if (IsLead(At(sought, k)) && k + 1 < sought.size()) {
      if (text[pos + k] != sought[k] || text[pos + k + 1] != sought[k + 1]) return false;
      k += 2;
    } else {
      if (FoldAscii(text[pos + k]) != FoldAscii(sought[k])) return false;
      ++k;
    }
  }
  return true;
}

// The first occurrence of `sought` starting at a character boundary at or
// after `cursor` (itself a boundary), in time linear in the text scanned and
// in `sought`, whatever the two hold: a matcher over the bytes as they are
// compared, that is, ASCII letters folded when `ignoreCase` except where
// they are the second byte of a two-byte character. From a common boundary
// the text and the sought text read the same characters wherever their bytes
// match that way, so a match of the compared bytes at a boundary is a match.
size_t FindFromBoundary(std::string_view text, size_t cursor, std::string_view sought, bool ignoreCase) {
  const size_t m = sought.size();
  std::string pattern(sought);
  if (ignoreCase) {
    for (size_t k = 0; k < m; ++k) {
      if (IsLead(At(pattern, k)) && k + 1 < m)
        ++k;
      else
        pattern[k] = FoldAscii(pattern[k]);
    }
  }
  // The longest proper border of each prefix.
  std::vector<size_t> border(m + 1, 0);
  for (size_t k = 1, b = 0; k < m; ++k) {
    while (b > 0 && pattern[k] != pattern[b]) b = border[b];
    if (pattern[k] == pattern[b]) ++b;
    border[k + 1] = b;
  }
  std::vector<bool> trail;  // per byte from `cursor`: the second of a character
  bool nextIsTrail = false;
  size_t q = 0;
  for (size_t i = cursor; i < text.size(); ++i) {
    const bool isTrail = nextIsTrail;
    nextIsTrail = !isTrail && CharLength(text, i) == 2;
    trail.push_back(isTrail);
    const char c = ignoreCase && !isTrail ? FoldAscii(text[i]) : text[i];
    while (q > 0 && pattern[q] != c) q = border[q];
    if (pattern[q] == c) ++q;
    if (q == m) {
      const size_t begin = i + 1 - m;
      if (!trail[begin - cursor]) return begin;
      q = border[q];
    }
  }
  return std::string_view::npos;
}

}  // namespace

int TextFinder::Find(std::string_view sought, int start, bool ignoreCase) {
  const std::string_view text = text_;
  const size_t from = start <= 1 ? 0 : static_cast<size_t>(start - 1);
  if (from >= text.size()) return -1;
  if (sought.empty()) return 1;
  if (sought.size() > text.size() - from) return -1;
  // The boundary found for this start is the known one of the next call:
  // rising starts walk the text once.
  size_t cursor = BoundaryAtOrBefore(text, from, from >= boundary_ ? boundary_ : 0);
  boundary_ = cursor;
  if (cursor < from) cursor += CharLength(text, cursor);
  const char first = sought[0];
  const bool foldFirst = ignoreCase && !IsLead(static_cast<unsigned char>(first));
  const char firstOther = (foldFirst && first >= 'a' && first <= 'z')   ? static_cast<char>(first - 'a' + 'A')
                          : (foldFirst && first >= 'A' && first <= 'Z') ? static_cast<char>(first - 'A' + 'a')
                                                                        : first;
  // The next occurrence of each case of the first byte is kept and searched
  // again only once passed, so a case that never occurs costs one scan.
  size_t nextFirst = text.find(first, cursor);
  size_t nextOther = firstOther != first ? text.find(firstOther, cursor) : std::string_view::npos;
  size_t pos = cursor;
  // Comparing at each candidate is quickest on real texts, but a text of
  // near-matches would make it cost text x sought: past a budget linear in
  // what was scanned, the rest goes to the linear matcher.
  std::size_t compared = 0;
  while (pos + sought.size() <= text.size()) {
    if (nextFirst != std::string_view::npos && nextFirst < pos) nextFirst = text.find(first, pos);
    if (nextOther != std::string_view::npos && nextOther < pos) nextOther = text.find(firstOther, pos);
    const size_t candidate = std::min(nextFirst, nextOther);
    if (candidate == std::string_view::npos || candidate + sought.size() > text.size()) return -1;
    if (compared > 4 * (candidate - from) + 4 * sought.size() + 256) {
      const size_t at = FindFromBoundary(text, cursor, sought, ignoreCase);
      return at == std::string_view::npos ? -1 : static_cast<int>(at) + 1;
    }
    while (cursor < candidate) cursor += CharLength(text, cursor);
    if (cursor == candidate) {
      compared += sought.size();
      if (MatchesAt(text, candidate, sought, ignoreCase)) return static_cast<int>(candidate) + 1;
    }
    pos = candidate + 1;
  }
  return -1;
}

int Find(std::string_view text, std::string_view sought, int start, bool ignoreCase) {
  return TextFinder(text).Find(sought, start, ignoreCase);
}

int FindBytes(std::string_view bytes, std::string_view sought, int start) {
  const size_t from = start <= 1 ? 0 : static_cast<size_t>(start - 1);
  if (from >= bytes.size()) return -1;
  const size_t at = bytes.find(sought, from);
  return at == std::string_view::npos ? -1 : static_cast<int>(at) + 1;
}

Text Left(std::string_view text, int n) {
  if (n <= 0) return {};
  return Text(text.substr(0, static_cast<size_t>(n)));
}

Text Right(std::string_view text, int n) {
  if (n <= 0) return {};
  const size_t count = std::min(text.size(), static_cast<size_t>(n));
  return Text(text.substr(text.size() - count));
}

Text Middle(std::string_view text, int start, int n) {
  if (n <= 0) return {};
  const size_t from = start <= 1 ? 0 : static_cast<size_t>(start - 1);
  if (from >= text.size()) return {};
  return Text(text.substr(from, static_cast<size_t>(n)));
}

namespace {

// Length of the blank starting at `i` (a character boundary): 1, 2, or 0.
size_t BlankAt(std::string_view s, size_t i) {
  if (s[i] == ' ') return 1;
  if (i + 1 < s.size() && At(s, i) == 0xA1 && At(s, i + 1) == 0xA1) return 2;
  return 0;
}

}  // namespace

Text Trim(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    const size_t blank = BlankAt(text, begin);
    if (blank == 0) break;
    begin += blank;
  }
  size_t end = begin;  // end of the last character that is not a blank
  for (size_t i = begin; i < text.size();) {
    const size_t blank = BlankAt(text, i);
    const size_t len = blank ? blank : CharLength(text, i);
    i += len;
    if (!blank) end = i;
  }
  return Text(text.substr(begin, end - begin));
}

Text RemoveBlanks(std::string_view text) {
  Text out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t blank = BlankAt(text, i);
    if (blank) {
      i += blank;
      continue;
    }
    const size_t len = CharLength(text, i);
    out.append(text.substr(i, len));
    i += len;
  }
  return out;
}

TextList Split(std::string_view text, std::string_view separator) {
  TextList pieces;
  if (text.empty()) return pieces;
  if (separator.empty()) {
    pieces.emplace_back(text);
    return pieces;
  }
  TextFinder finder(text);
  int pos = 1;
  while (pos <= static_cast<int>(text.size())) {
    const int at = finder.Find(separator, pos);
    if (at == -1) {
      pieces.emplace_back(text.substr(static_cast<size_t>(pos - 1)));
      break;
    }
    pieces.emplace_back(text.substr(static_cast<size_t>(pos - 1), static_cast<size_t>(at - pos)));
    pos = at + static_cast<int>(separator.size());
  }
  return pieces;
}

namespace {

// ReplaceAll for a short sought text: one walk along the characters, comparing
// only where the first byte is found and at a character's start. At most a
// short text's length per byte, so linear; the same matches as Find's.
Text ReplaceShort(std::string_view text, std::string_view from, std::string_view to) {
  Text out;
  out.reserve(text.size());
  std::size_t copied = 0;  // what lies before is in `out`
  std::size_t cursor = 0;  // a character's start
  for (;;) {
    const std::size_t candidate = text.find(from[0], cursor);
    if (candidate == std::string_view::npos || candidate + from.size() > text.size()) break;
    while (cursor < candidate) cursor += CharLength(text, cursor);
    if (cursor != candidate) continue;  // a second byte: the next character is looked at
    if (text.compare(candidate, from.size(), from) != 0) {
      cursor += CharLength(text, cursor);
      continue;
    }
    out.append(text.substr(copied, candidate - copied));
    out.append(to);
    copied = candidate + from.size();
    while (cursor < copied) cursor += CharLength(text, cursor);
  }
  out.append(text.substr(copied));
  return out;
}

constexpr std::size_t kShortSought = 16;

}  // namespace

Text ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return Text(text);
  if (from.size() <= kShortSought) return ReplaceShort(text, from, to);
  Text out;
  out.reserve(text.size());
  TextFinder finder(text);
  int pos = 1;
  while (pos <= static_cast<int>(text.size())) {
    const int at = finder.Find(from, pos);
    if (at == -1) break;
    out.append(text.substr(static_cast<size_t>(pos - 1), static_cast<size_t>(at - pos)));
    out.append(to);
    pos = at + static_cast<int>(from.size());
  }
  if (pos <= static_cast<int>(text.size())) out.append(text.substr(static_cast<size_t>(pos - 1)));
  return out;
}

Text ToLowerAscii(std::string_view text) {
  Text out(text);
  for (size_t i = 0; i < out.size();) {
    const size_t len = CharLength(out, i);
    if (len == 1) out[i] = FoldAscii(out[i]);
    i += len;
  }
  return out;
}

bool HasControlCharacter(std::string_view text) {
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return true;
  }
  return false;
}

}  // namespace vexo
