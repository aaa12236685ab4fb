// UnescapeUnicode without a script host: the text is read as the body of a
// single-quoted string literal of ECMAScript 3rd edition (with the octal
// escapes of its Annex B) and then passed through that edition's unescape.
// A literal the language rejects gives the empty text, as the failed script
// statement did.
#include <optional>

#include "web/encoding.h"

namespace vexo {
namespace {

using platform::kCodePageGbk;

bool IsLineTerminator(char16_t c) { return c == 0x0A || c == 0x0D || c == 0x2028 || c == 0x2029; }
bool IsOctal(char16_t c) { return c >= u'0' && c <= u'7'; }
bool IsDecimal(char16_t c) { return c >= u'0' && c <= u'9'; }

int Hex(char16_t c) {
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

// The value of a single-quoted literal's body, or nothing when the literal is
// not one the language accepts.
// The value is never longer than the body and each character of it is written
// no further on than the escape it comes from starts, so the body's own buffer
// takes it, cut to size at the end.
std::optional<std::u16string> EvaluateLiteral(std::u16string body) {
  std::u16string& out = body;
  size_t o = 0;
  const auto push = [&out, &o](char16_t c) { out[o++] = c; };
  for (size_t i = 0; i < body.size(); ++i) {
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
  out.resize(o);
  return body;
}

// The global function unescape: "%uXXXX" and "%XX"; everything else stays.
// In place, as the literal above: never longer, never ahead of the input.
std::u16string Unescape(std::u16string s) {
  std::u16string& out = s;
  size_t o = 0;
  for (size_t k = 0; k < s.size(); ++k) {
    if (s[k] == u'%') {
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
  out.resize(o);
  return s;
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
// "{$}", then a leading lone CR goes, every "\u" becomes "%u" and every
// apostrophe "’" (it would end the script's string early). Each of these
// bytes sits on a character boundary wherever it matches, so one walk by
// characters finds what the replacements one after the other found.
Text ScriptText(std::string_view text) {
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
  if (!out.empty() && out.front() == '\r') out.erase(0, 1);
  return out;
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
  text = text.substr(0, text.find('\0'));
  // One memchr a byte sought: find_first_of would test every byte against each.
  const auto holds = [text](char c) { return text.find(c) != std::string_view::npos; };
  if (!holds('\\') && !holds('%') && !holds('\'') && !holds('\r') && !holds('\n'))
    return PlainTextUnescaped(text);
  Text t = ScriptText(text);
  std::optional<std::u16string> value = EvaluateLiteral(ToWide(t, kCodePageGbk));
  if (!value) return {};
  t.clear();
  t.shrink_to_fit();
  Text result = ToNarrow(Unescape(std::move(*value)), kCodePageGbk);
  result = ReplaceWherePresent(std::move(result), "’", "'");
  return ReplaceWherePresent(std::move(result), "{$}", "\r\n");
}

}  // namespace vexo
