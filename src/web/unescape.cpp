// UnescapeUnicode without a script host: the text is read as the body of a
// single-quoted string literal of ECMAScript 3rd edition (with the octal
// escapes of its Annex B) and then passed through that edition's unescape.
// A literal the language rejects gives the empty text, as the failed script
// statement did.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "web/encoding.h"

namespace vexo {
namespace {

using platform::kCodePageGbk;

bool IsLineTerminator(char16_t c) { return c == 0x0A || c == 0x0D || c == 0x2028 || c == 0x2029; }
bool IsOctal(char16_t c) { return c >= u'0' && c <= u'7'; }
bool IsDecimal(char16_t c) { return c >= u'0' && c <= u'9'; }

constexpr int Hex(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The value of `count` hexadecimal digits at `at`, or -1.
int HexRun(std::u16string_view s, size_t at, size_t count) {
  if (at + count > s.size()) return -1;
  int value = 0;
  for (size_t k = 0; k < count; ++k) {
    const int h = Hex(s[at + k]);
    if (h < 0) return -1;
    value = value * 16 + h;
  }
  return value;
}

char16_t At(std::u16string_view s, size_t i) { return i < s.size() ? s[i] : u'\0'; }

// An octal escape starting at `i` (the first digit): its value and length, or
// nothing where a decimal digit follows in a way the grammar does not allow.
std::optional<std::pair<char16_t, size_t>> OctalEscape(std::u16string_view s, size_t i) {
  const int d0 = s[i] - u'0';
  const char16_t c1 = At(s, i + 1);
  if (IsOctal(c1)) {
    const int d1 = c1 - u'0';
    if (d0 >= 4) return std::pair{static_cast<char16_t>(d0 * 8 + d1), size_t{2}};
    const char16_t c2 = At(s, i + 2);
    if (IsOctal(c2)) return std::pair{static_cast<char16_t>(d0 * 64 + d1 * 8 + (c2 - u'0')), size_t{3}};
    if (IsDecimal(c2)) return std::nullopt;
    return std::pair{static_cast<char16_t>(d0 * 8 + d1), size_t{2}};
  }
  if (IsDecimal(c1)) return std::nullopt;
  return std::pair{static_cast<char16_t>(d0), size_t{1}};
}

// The longest run of units one escape of the literal reads: "\xHH", "\377".
constexpr size_t kLongestEscape = 4;

// Evaluates a single-quoted literal's body from the start of `units`, its
// value written over the units read (never longer, and each character no
// further on than the escape it comes from starts). Unless `last`, it stops
// at an escape that may read past the units there are. Returns the units
// read, and in `written` the units of value; nothing when the literal is not
// one the language accepts.
std::optional<size_t> EvaluateLiteralPart(std::u16string& units, bool last, size_t& written) {
  const std::u16string_view body = units;
  size_t o = 0;
  const auto push = [&units, &o](char16_t c) { units[o++] = c; };
  size_t i = 0;
  for (; i < body.size(); ++i) {
    const char16_t c = body[i];
    // The common case first, in as few tests as it takes: a character that
    // means nothing in a literal.
    if (c > 0x0D && c != u'\\' && c != u'\'' && (c < 0x2028 || c > 0x2029)) {
      push(c);
      continue;
    }
    if (IsLineTerminator(c) || c == u'\'') return std::nullopt;
    if (c != u'\\') {
      push(c);
      continue;
    }
    if (!last && i + kLongestEscape > body.size()) break;
    // A backslash at the end swallows the closing quote.
    if (++i >= body.size()) return std::nullopt;
    const char16_t e = body[i];
    switch (e) {
      case u'b':
        push(0x08);
        continue;
      case u't':
        push(0x09);
        continue;
      case u'n':
        push(0x0A);
        continue;
      case u'v':
        push(0x0B);
        continue;
      case u'f':
        push(0x0C);
        continue;
      case u'r':
        push(0x0D);
        continue;
      case u'x':
      case u'u': {
        const size_t digits = e == u'x' ? 2 : 4;
        const int value = HexRun(body, i + 1, digits);
        if (value < 0) return std::nullopt;
        push(static_cast<char16_t>(value));
        i += digits;
        continue;
      }
      default:
        break;
    }
    if (IsLineTerminator(e) || e == u'8' || e == u'9') return std::nullopt;
    if (IsOctal(e)) {
      const auto octal = OctalEscape(body, i);
      if (!octal) return std::nullopt;
      push(octal->first);
      i += octal->second - 1;
      continue;
    }
    push(e);  // ' " \ and every character without special meaning
  }
  written = o;
  return i;
}

// The global function unescape: "%uXXXX" and "%XX"; everything else stays.
// In place, as the literal above: never longer, never ahead of the input.
// Unless `last`, it stops at a "%" whose escape may run past the units there
// are. Returns the units read, and in `written` the units of its result.
size_t UnescapePart(std::u16string& s, bool last, size_t& written) {
  std::u16string& out = s;
  size_t o = 0;
  size_t k = 0;
  for (; k < s.size(); ++k) {
    if (s[k] == u'%') {
      if (!last && k + 5 >= s.size()) break;
      if (At(s, k + 1) == u'u') {
        const int value = HexRun(s, k + 2, 4);
        if (value >= 0) {
          out[o++] = static_cast<char16_t>(value);
          k += 5;
          continue;
        }
      }
      const int value = HexRun(s, k + 1, 2);
      if (value >= 0) {
        out[o++] = static_cast<char16_t>(value);
        k += 2;
        continue;
      }
    }
    out[o++] = s[k];
  }
  written = o;
  return k;
}

}  // namespace

namespace {

// ReplaceAll that leaves the text as it is, without a copy, when the bytes
// sought are nowhere in it (the common case for all but the escapes).
Text ReplaceWherePresent(Text text, std::string_view from, std::string_view to) {
  if (text.find(from) == Text::npos) return text;
  return ReplaceAll(text, from, to);
}

// The text as it goes into the script, in one pass: every CR LF becomes
// "{$}", then a leading lone CR goes (when `first`: the text's own start),
// every "\u" becomes "%u" and every apostrophe "’" (it would end the
// script's string early). Each of these bytes sits on a character boundary
// wherever it matches, so one walk by characters finds what the replacements
// one after the other found.
Text ScriptText(std::string_view text, bool first) {
  if (text.find('\r') == std::string_view::npos && text.find('\\') == std::string_view::npos &&
      text.find('\'') == std::string_view::npos)
    return Text(text);
  // Each CR LF and each apostrophe grows by a byte; written through a pointer.
  const size_t n = text.size();
  size_t grows = 0;
  for (size_t at = text.find('\''); at != std::string_view::npos; at = text.find('\'', at + 1)) ++grows;
  for (size_t at = text.find("\r\n"); at != std::string_view::npos; at = text.find("\r\n", at + 2)) ++grows;
  Text out(n + grows, '\0');
  char* o = out.data();
  for (size_t i = 0; i < n;) {
    const auto b = static_cast<unsigned char>(text[i]);
    const char next = i + 1 < n ? text[i + 1] : '\0';
    if (b >= 0x81 && b != 0xFF) {  // a lead byte: with its trail, the two are one character
      *o++ = text[i++];
      if (static_cast<unsigned char>(next) >= 0x40 && i < n) *o++ = text[i++];
    } else if (b == '\r' && next == '\n') {
      *o++ = '{', *o++ = '$', *o++ = '}';
      i += 2;
    } else if (b == '\\' && next == 'u') {
      *o++ = '%', *o++ = 'u';
      i += 2;
    } else if (b == '\'') {
      *o++ = '\xA1', *o++ = '\xAF';  // "’"
      ++i;
    } else {
      *o++ = text[i++];
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
  if (first && !out.empty() && out.front() == '\r') out.erase(0, 1);
  return out;
}

size_t Count(std::string_view text, char c) {
  size_t count = 0;
  for (size_t at = text.find(c); at != std::string_view::npos; at = text.find(c, at + 1)) ++count;
  return count;
}

// A byte after which, with a second one before it, the text can be cut into
// parts that each step takes as it takes the whole: no lead byte, so a
// character ends there, and none that the script text reads with the byte
// after it. An escape of the literal or of unescape running on past the cut
// is carried over by the steps themselves.
bool EndsAPart(unsigned char b) {
  return b == 0x80 || b == 0xFF || (b < 0x80 && b != '\\' && b != '\'' && b != '\r' && b != '\n');
}

constexpr size_t kPart = 16 * 1024;

size_t PartEnd(std::string_view text, size_t at) {
  for (size_t p = at + kPart; p < text.size(); ++p)
    if (EndsAPart(static_cast<unsigned char>(text[p - 1])) &&
        EndsAPart(static_cast<unsigned char>(text[p - 2])))
      return p;
  return text.size();
}

bool IsHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}

// The script's result: the text's literal evaluated and passed through
// unescape, in GBK up to its first zero; nothing for a literal the language
// rejects. The text goes through the steps a part at a time, so that what
// they hold between them is a part's worth of small, warm buffers instead of
// several copies of a big answer in fresh memory; only the result is new.
std::optional<Text> ScriptResult(std::string_view text) {
  Text result;
  // No longer than the text but for the bytes an apostrophe or a CR LF adds.
  result.reserve(text.size() + Count(text, '\'') + Count(text, '\r'));
  std::u16string literal;  // units of the literal not yet evaluated
  std::u16string value;    // the literal's value, not yet through unescape
  bool ended = false;      // a zero unit came: the rest is only checked
  for (size_t at = 0; at < text.size();) {
    const size_t end = PartEnd(text, at);
    const bool last = end == text.size();
    literal += ToWide(ScriptText(text.substr(at, end - at), at == 0), kCodePageGbk);
    at = end;
    size_t evaluated = 0;
    const std::optional<size_t> read = EvaluateLiteralPart(literal, last, evaluated);
    if (!read) return std::nullopt;
    if (!ended) value.append(literal, 0, evaluated);
    literal.erase(0, *read);
    if (ended) continue;
    size_t unescaped = 0;
    const size_t used = UnescapePart(value, last, unescaped);
    // A surrogate pair goes to the converter whole.
    size_t taken = unescaped;
    if (!last && taken > 0 && IsHighSurrogate(value[taken - 1])) --taken;
    std::u16string_view done(value.data(), taken);
    if (const size_t zero = done.find(u'\0'); zero != std::u16string_view::npos) {
      done = done.substr(0, zero);
      ended = true;
    }
    result += platform::WideToMultiByte(kCodePageGbk, done);
    value.erase(unescaped, used - unescaped);
    value.erase(0, taken);
  }
  return result;
}

// Each byte's value as a hexadecimal digit, or -1: a look-up where the
// escapes of an escaped answer take several digits each.
constexpr auto kHexDigit = [] {
  std::array<signed char, 256> digit{};
  for (int b = 0; b < 256; ++b) digit[b] = static_cast<signed char>(Hex(static_cast<char16_t>(b)));
  return digit;
}();

// The value of `count` hexadecimal digits of the text at `at`, or -1.
int HexBytes(std::string_view text, size_t at, size_t count) {
  if (at + count > text.size()) return -1;
  int value = 0;
  for (size_t k = 0; k < count; ++k) {
    const int h = kHexDigit[static_cast<unsigned char>(text[at + k])];
    if (h < 0) return -1;
    value = value * 16 + h;
  }
  return value;
}

// The ASCII bytes that the script text, the literal and unescape all leave
// as they are, by a look-up: most of an answer is such bytes.
constexpr auto kPlain = [] {
  std::array<bool, 256> plain{};
  for (int b = 0; b < 0x80; ++b) plain[b] = b != '\\' && b != '%' && b != '\'' && b != '\r' && b != '\n';
  return plain;
}();

bool IsPlain(unsigned char b) {
  return kPlain[b];
}

// The unit a backslash at `at` and the escape after it give in the literal,
// for the escapes the one walk takes: the control letters, "\x" and a
// backslash before punctuation or a letter; nothing for the others, and for
// an escape giving a zero or "%" (unescape would read on).
std::optional<char16_t> SimpleEscape(std::string_view text, size_t at) {
  const char e = text[at + 1];
  switch (e) {
    case 'b':
      return 0x08;
    case 't':
      return 0x09;
    case 'n':
      return 0x0A;
    case 'v':
      return 0x0B;
    case 'f':
      return 0x0C;
    case 'r':
      return 0x0D;
    case 'x': {
      const int value = HexBytes(text, at + 2, 2);
      if (value <= 0 || value == '%') return std::nullopt;
      return static_cast<char16_t>(value);
    }
    default:
      break;
  }
  if (!IsPlain(static_cast<unsigned char>(e)) || (e >= '0' && e <= '9')) return std::nullopt;
  return static_cast<char16_t>(e);  // the backslash before it is dropped
}

// The script's result for the shapes escaped answers have, in one walk over
// the text with no copy of it but the result: plain ASCII, "\u" and "%"
// escapes, "\x" escapes and JSON's escapes of punctuation, apostrophes, and
// runs of GBK characters. Nothing for any other shape (an octal escape, a
// line break, an escape giving "%" or a zero, an apostrophe after a lead
// byte, ...), which ScriptResult then takes: the walk reads the raw bytes
// as the literal and unescape would read the units they give, and leaves
// wherever the two could differ.
std::optional<Text> ScriptResultInOneWalk(std::string_view text) {
  Text result;
  result.reserve(text.size() + Count(text, '\''));  // an apostrophe becomes "’"
  constexpr size_t kBlock = 8 * 1024;
  char16_t units[kBlock];  // the value, converted to GBK a block at a time
  size_t o = 0;
  const auto flush = [&result, &units, &o](bool last) {
    // A surrogate pair goes to the converter whole.
    const size_t taken = !last && o > 0 && IsHighSurrogate(units[o - 1]) ? o - 1 : o;
    result += platform::WideToMultiByte(kCodePageGbk, std::u16string_view(units, taken));
    if (taken < o) units[0] = units[taken];
    o -= taken;
  };
  const size_t n = text.size();
  const auto byteAt = [text](size_t i) { return static_cast<unsigned char>(text[i]); };
  for (size_t i = 0; i < n;) {
    if (o + 2 > kBlock) flush(false);
    // Most of a text: bytes that stand for themselves all the way through.
    for (const size_t stop = std::min(n, i + (kBlock - o)); i < stop && IsPlain(byteAt(i));)
      units[o++] = byteAt(i++);
    if (i >= n) break;
    if (o + 2 > kBlock) flush(false);
    const unsigned char b = byteAt(i);
    if (b >= 0x80) {  // GBK characters, each lead byte with the byte after it
      size_t j = i;
      while (j < n && byteAt(j) >= 0x80 && j - i < kBlock / 2) {
        if (byteAt(j) >= 0x81 && byteAt(j) <= 0xFE && j + 1 < n) {
          // The script text reads these apart from the lead byte before them.
          const char trail = text[j + 1];
          if (trail == '\'' || trail == '\r' || trail == '\n') return std::nullopt;
          j += 2;
        } else {
          ++j;
        }
      }
      if (o + (j - i) > kBlock) flush(false);
      const WideText wide = platform::MultiByteToWide(kCodePageGbk, text.substr(i, j - i));
      std::copy(wide.begin(), wide.end(), units + o);
      o += wide.size();
      i = j;
      continue;
    }
    const bool scriptPercent = b == '\\' && i + 1 < n && text[i + 1] == 'u';  // "\u" goes in as "%u"
    if (b == '%' || scriptPercent) {
      int value = -1;
      size_t length = 0;
      if (i + 1 < n && text[i + 1] == 'u' && (value = HexBytes(text, i + 2, 4)) >= 0) {
        length = 6;
      } else if (b == '%' && (value = HexBytes(text, i + 1, 2)) >= 0) {
        length = 3;
      }
      if (value == 0) return std::nullopt;
      if (value > 0) {
        units[o++] = static_cast<char16_t>(value);
        i += length;
        continue;
      }
      // No escape here, unless the literal's escapes after it give its digits.
      for (size_t k = i + 1; k < std::min(n, i + 6); ++k)
        if (text[k] == '\\') return std::nullopt;
      units[o++] = u'%';
      if (scriptPercent) units[o++] = u'u';
      i += scriptPercent ? 2 : 1;
      continue;
    }
    if (b == '\\') {
      if (i + 1 >= n) return std::nullopt;
      const std::optional<char16_t> unit = SimpleEscape(text, i);
      if (!unit) return std::nullopt;
      units[o++] = *unit;
      i += text[i + 1] == 'x' ? 4 : 2;
      continue;
    }
    if (b == '\r' || b == '\n') return std::nullopt;
    units[o++] = b == '\'' ? u'\u2019' : b;
    ++i;
  }
  flush(true);
  return result;
}

// Where the first byte is that the plain-text path below cannot take (a
// zero, a backslash, "%", an apostrophe, CR or LF), or npos: one walk over
// the text, sixteen bytes at a time, where a look-up of each byte sought
// took a walk each and a look-up by bytes a test per byte.
size_t FirstNotPlain(std::string_view text) {
  using Sixteen = unsigned char __attribute__((vector_size(16)));
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    Sixteen v;
    std::memcpy(&v, s + i, 16);
    const auto found = (v == 0) | (v == '\\') | (v == '%') | (v == '\'') | (v == '\r') | (v == '\n');
    std::uint64_t halves[2];
    std::memcpy(halves, &found, 16);
    if ((halves[0] | halves[1]) != 0) break;
  }
  for (; i < n; ++i)
    if (s[i] == 0 || (s[i] < 0x80 && !IsPlain(s[i]))) return i;
  return std::string_view::npos;
}

// What UnescapeUnicode gives for a text without a backslash, "%", apostrophe,
// CR or LF: neither the literal nor unescape changes such a text (no GBK
// character is a line terminator), so only the round trip through UTF-16 is
// left, and the markers put back. Most answers are such texts.
Text PlainTextUnescaped(std::string_view text) {
  Text result = platform::MultiByteRoundTrip(kCodePageGbk, text);
  result = ReplaceWherePresent(std::move(result), "’", "'");
  return ReplaceWherePresent(std::move(result), "{$}", "\r\n");
}

}  // namespace

Text UnescapeUnicode(std::string_view text) {
  // Nothing after a zero byte counts: the script's text ended there.
  const size_t first = FirstNotPlain(text);
  if (first == std::string_view::npos || text[first] == '\0')
    return PlainTextUnescaped(text.substr(0, first));
  text = text.substr(0, text.find('\0', first));
  std::optional<Text> result = ScriptResultInOneWalk(text);
  if (!result) result = ScriptResult(text);
  if (!result) return {};
  *result = ReplaceWherePresent(std::move(*result), "’", "'");
  return ReplaceWherePresent(std::move(*result), "{$}", "\r\n");
}

}  // namespace vexo
