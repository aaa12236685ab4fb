// Percent-encoding, code pages and "\u" escapes. The same table runs on the
// Linux build (iconv) and under Wine (the Win32 converters).
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "test_text.h"
#include "web/encoding.h"

namespace vexo {
namespace {

using test::B;
using test::Hex;
using test::U8;

TEST(UrlEncode, Table) {
  struct Case {
    std::string text;
    bool keep, viaUtf8;
    std::string expected;
  } cases[] = {
      {"a b/c", true, true, "a%20b%2Fc"},
      {"/Vexo", true, true, "%2FVexo"},
      {"a-b.c_d~e", true, false, "a-b.c%5Fd%7Ee"},
      {"", true, true, ""},
      {"你", true, true, "%E4%BD%A0"},
      {"你", true, false, "%C4%E3"},
      {"ab+", false, false, "%61%62%2B"},
      {B("\x01\x80"), true, false, "%01%80"},
      {B("\x80"), true, true, "%E2%82%AC"},  // the euro sign of code page 936
  };
  for (const auto& c : cases) EXPECT_EQ(UrlEncode(c.text, c.keep, c.viaUtf8), c.expected) << c.text;
}

TEST(UrlDecode, Table) {
  struct Case {
    std::string text;
    bool fromUtf8;
    std::string expected;
  } cases[] = {
      {"%e4%bd%a0", true, "你"},
      {"%E4%BD%A0%20x", true, "你 x"},
      {"a+b", true, "a+b"},
      {"%C4%E3", false, "你"},
      {"%00a", false, "a"},
      {"100%", false, "100"},
      {"100%_ok", false, "100%_ok"},
      {"%4", false, "%4"},
      {"%zz1", false, "%zz1"},
      {"%%41", false, "%%41"},
      {"%41%", false, "A"},
  };
  for (const auto& c : cases) EXPECT_EQ(UrlDecode(c.text, c.fromUtf8), c.expected) << c.text;
}

TEST(CodePages, Utf8ToGbkTable) {
  struct Case {
    const char* name;
    std::string utf8, gbkText, gbkBytes;
  } cases[] = {
      {"chinese", U8(u8"你好，世界"), "你好，世界", "你好，世界"},
      {"ascii", "plain", "plain", "plain"},
      {"full-width space", U8(u8"\u3000"), "　", "　"},
      {"euro is byte 0x80", U8(u8"\u20AC"), B("\x80"), B("\x80")},
      {"not in GBK", U8(u8"\u00E4\uD55C"), "??", "??"},
      {"beyond the BMP: one default per code unit", U8(u8"\U0001F600"), "??", "??"},
      {"lone invalid byte", B("a\xFF" "b"), "a?b", "a?b"},
      {"lone 0x80", B("\x80"), "?", "?"},
      {"truncated sequence", B("a\xE4\xBD"), "a?", "a?"},
      {"truncated before ascii", B("\xE4\xBD" "X"), "?X", "?X"},
      {"overlong", B("\xC0\xAF"), "??", "??"},
      {"zero byte", B("a\0b"), "a", B("a\0b")},
      {"composite", U8(u8"e\u0301"), "e?", B("\xA8\xA6")},
      {"composite without precomposed GBK letter", U8(u8"a\u0308"), "a?", "a?"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(Utf8TextToGbk(c.utf8)), Hex(c.gbkText)) << c.name;
    EXPECT_EQ(Hex(Utf8BytesToGbk(c.utf8)), Hex(c.gbkBytes)) << c.name;
    EXPECT_EQ(Hex(Utf8BytesToGbkText(c.utf8)), Hex(c.gbkBytes.substr(0, c.gbkBytes.find('\0')))) << c.name;
  }
}

TEST(CodePages, GbkToUtf8Table) {
  struct Case {
    const char* name;
    std::string gbk, utf8;
  } cases[] = {
      {"chinese", "影音盒", U8(u8"影音盒")},
      {"full-width space", "　", U8(u8"\u3000")},
      {"byte 0x80", B("\x80"), U8(u8"\u20AC")},
      {"byte 0xFF", B("\xFF"), U8(u8"\uF8F5")},
      {"user-defined area", B("\xA2\xA0"), U8(u8"\uE585")},
      {"user-defined area end", B("\xFE\xFE"), U8(u8"\uE4C5")},
      {"pinyin letter", B("\xA8\xA6"), U8(u8"\u00E9")},
      {"lone lead byte", B("a\x81"), "a?"},
      {"stops at zero", B("a\0b"), "a"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(GbkToUtf8(c.gbk)), Hex(c.utf8)) << c.name;
  // Back again for everything GBK holds.
  for (const auto& c : cases) {
    if (c.utf8.find('?') == std::string::npos) {
      EXPECT_EQ(Hex(Utf8TextToGbk(c.utf8)), Hex(c.gbk.substr(0, c.gbk.find('\0')))) << c.name;
    }
  }
}

TEST(CodePages, WideForms) {
  EXPECT_EQ(ToWide("ab"), u"ab");
  EXPECT_EQ(ToWide("你", platform::kCodePageGbk), u"\u4F60");
  EXPECT_EQ(ToWide(B("a\0b")), u"a");
  EXPECT_EQ(Utf8ToWide(B("a\0b")), std::u16string(u"a\0b", 3));
  EXPECT_EQ(ToNarrow(u"\u4F60", platform::kCodePageGbk), "你");
  EXPECT_EQ(ToNarrow(std::u16string(u"a\0b", 3), platform::kCodePageUtf8), "a");
  EXPECT_EQ(ToNarrow(u"\xD800", platform::kCodePageUtf8), U8(u8"\uFFFD"));
}

TEST(UnescapeUnicode, Table) {
  struct Case {
    const char* name;
    std::string text, expected;
  } cases[] = {
      {"json name", "\\u4f60\\u597d\\/a.mp4", "你好/a.mp4"},
      {"plain", "plain text 123", "plain text 123"},
      {"chinese stays", "影音 盒", "影音 盒"},
      {"apostrophe survives", "it's", "it's"},
      {"right quote comes back straight", "it’s", "it's"},
      {"marker becomes CR LF", "a{$}b", "a\r\nb"},
      {"CR LF kept", "a\r\nb", "a\r\nb"},
      {"lone line feed", "a\nb", ""},
      {"lone CR inside", "a\rb", ""},
      {"leading lone CR dropped", "\rabc", "abc"},
      {"percent forms", "%41%u4F60", "A你"},
      {"percent forms any case", "%u4f60%6a", "你j"},
      {"incomplete percent forms stay", "100% %u12 %zz %", "100% %u12 %zz %"},
      {"trailing backslash", "abc\\", ""},
      {"escaped backslash", "abc\\\\", "abc\\"},
      {"escaped backslash before u", "\\\\u0041", "A"},
      {"simple escapes", "\\q\\\"\\'", "q\"'"},
      {"hex escape", "\\x41\\x6a", "Aj"},
      {"short hex escape", "\\x4", ""},
      {"bad hex escape", "\\xZZ", ""},
      {"octal", "\\101\\60\\7a", "A0\x07" "a"},
      {"octal four to seven", "\\456", "%6"},
      {"zero escape ends the text", "a\\0b", "a"},
      {"zero before a digit", "\\08", ""},
      {"eight", "\\8", ""},
      {"octal then eight", "\\48", ""},
      {"two octal then nine", "\\129", ""},
      {"escaped line break", "a\\\nb", ""},
      {"not in GBK", "%u00E4", "?"},
      {"control escapes", "\\t\\b", "\t\b"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(UnescapeUnicode(c.text)), Hex(c.expected)) << c.name;
}

// The steps of the routine one after the other, from the public primitives,
// for texts without a backslash: the literal then changes nothing but fails
// on a line break, and only a "%" at the very end is there for unescape.
Text StepByStep(std::string_view text) {
  Text t = ReplaceAll(text, "\r\n", "{$}");
  if (!t.empty() && t.front() == '\r') t.erase(0, 1);
  t = ReplaceAll(t, "'", "’");
  const WideText wide = ToWide(t, platform::kCodePageGbk);
  for (const char16_t c : wide)
    if (c == 0x0A || c == 0x0D || c == 0x2028 || c == 0x2029) return {};
  return ReplaceAll(ReplaceAll(ToNarrow(wide, platform::kCodePageGbk), "’", "'"), "{$}", "\r\n");
}

// Lead bytes before CR LF or an apostrophe, markers, quotes and bytes GBK
// lacks, in every order: the one-pass preparation and the plain-text path
// give what the replacements one after the other gave.
TEST(UnescapeUnicode, SameAsTheStepsOneAfterTheOther) {
  const std::string alphabet =
      B("\x81\xA1\xAF\xFE\xFF\x80\x40\x7B"
        "au\r\n'{$}");
  std::uint32_t state = 12345;
  const auto next = [&state] { return (state = state * 1103515245u + 12345u) >> 16; };
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    for (std::uint32_t n = next() % 12; n > 0; --n) text += alphabet[next() % alphabet.size()];
    EXPECT_EQ(Hex(UnescapeUnicode(text)), Hex(StepByStep(text))) << Hex(text);
    EXPECT_EQ(Hex(UnescapeUnicode(text + "%")), Hex(StepByStep(text + "%"))) << Hex(text);
  }
  EXPECT_EQ(Hex(UnescapeUnicode(B("\x81\\u4f60"))), Hex(B("\x81\\u4f60")));  // the backslash is a trail byte
}

// The one-pass conversions give what the two converters one after the other
// give, for every byte and every pair of bytes after a lead.
TEST(Codepages, OnePassAsTheTwoConverters) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 1; trail < 256; ++trail) {
      all += static_cast<char>(lead);
      all += static_cast<char>(trail);
    }
  }
  const WideText wide = platform::MultiByteToWide(platform::kCodePageGbk, all);
  EXPECT_EQ(platform::MultiByteToUtf8(platform::kCodePageGbk, all),
            platform::WideToMultiByte(platform::kCodePageUtf8, wide));
  EXPECT_EQ(platform::MultiByteRoundTrip(platform::kCodePageGbk, all),
            platform::WideToMultiByte(platform::kCodePageGbk, wide));
  EXPECT_EQ(GbkToUtf8(all), ToNarrow(ToWide(all, platform::kCodePageGbk), platform::kCodePageUtf8));
}

// GBK to UTF-16 a character at a time: no run of ASCII, no block.
WideText GbkByCharacter(std::string_view text) {
  WideText wide;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const size_t length = b >= 0x81 && b <= 0xFE && i + 1 < text.size() ? 2 : 1;
    wide += platform::MultiByteToWide(platform::kCodePageGbk, text.substr(i, length));
    i += length;
  }
  return wide;
}

// Long texts of ASCII runs of every length, pairs, lone leads, 0x80 and
// 0xFF, cut anywhere and ending on a lead or not: the conversions, which
// take ASCII eight bytes at a time and write a block at a time, give what
// they give a character at a time, across every block and run boundary.
TEST(Codepages, LongMixedTextsAsTheTwoConverters) {
  const std::vector<std::string> pieces = {
      "a",       "abcdefg",     "abcdefgh",    "abcdefghijklmnopq", B("\xC4\xE3"), B("\x81"), B("\x80"),
      B("\xFF"), B("\xAA\xA1"), B("\x81\x7F"), B("\xA1\x40"),       B("\xFE\xFE"), "\n"};
  std::uint32_t state = 99;
  const auto next = [&state] { return (state = state * 1103515245u + 12345u) >> 16; };
  for (int round = 0; round < 8; ++round) {
    std::string text;
    const size_t size = 1000 + next() % 90000;
    while (text.size() < size) text += pieces[next() % pieces.size()];
    text.resize(size - next() % 2);
    if (round % 2 == 0) text += B("\x81");  // a lead with nothing after it
    const WideText wide = platform::MultiByteToWide(platform::kCodePageGbk, text);
    ASSERT_EQ(wide, GbkByCharacter(text)) << "round " << round;
    ASSERT_EQ(platform::MultiByteToUtf8(platform::kCodePageGbk, text),
              platform::WideToMultiByte(platform::kCodePageUtf8, wide))
        << "round " << round;
    ASSERT_EQ(platform::MultiByteRoundTrip(platform::kCodePageGbk, text),
              platform::WideToMultiByte(platform::kCodePageGbk, wide))
        << "round " << round;
  }
}

// The value of `count` hexadecimal digits of `s` at `from`, or -1.
int HexDigits(const WideText& s, size_t from, size_t count) {
  if (from + count > s.size()) return -1;
  int value = 0;
  for (size_t k = from; k < from + count; ++k) {
    const char16_t c = s[k];
    const int d = c >= u'0' && c <= u'9'   ? c - u'0'
                  : c >= u'a' && c <= u'f' ? c - u'a' + 10
                  : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                           : -1;
    if (d < 0) return -1;
    value = value * 16 + d;
  }
  return value;
}

// The script's steps one after the other, for any text: the replacements
// from the public primitives, the literal read by the grammar of a
// single-quoted string (with the octal escapes of its Annex B), unescape,
// and the way back. The reference for the routine's one walk and its parts.
std::optional<WideText> LiteralValue(const WideText& s) {
  WideText out;
  const auto at = [&s](size_t i) -> char16_t { return i < s.size() ? s[i] : u'\0'; };
  const auto octal = [](char16_t c) { return c >= u'0' && c <= u'7'; };
  const auto decimal = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  const auto breaksLine = [](char16_t c) { return c == 0x0A || c == 0x0D || c == 0x2028 || c == 0x2029; };
  for (size_t i = 0; i < s.size(); ++i) {
    if (breaksLine(s[i]) || s[i] == u'\'') return std::nullopt;
    if (s[i] != u'\\') {
      out += s[i];
      continue;
    }
    if (++i == s.size()) return std::nullopt;
    const char16_t e = s[i];
    const std::u16string_view controls = u"b\bt\tn\nv\vf\fr\r";
    if (const size_t c = controls.find(e); c != std::u16string_view::npos && c % 2 == 0) {
      out += controls[c + 1];
    } else if (e == u'x' || e == u'u') {
      const size_t count = e == u'x' ? 2 : 4;
      const int value = HexDigits(s, i + 1, count);
      if (value < 0) return std::nullopt;
      out += static_cast<char16_t>(value);
      i += count;
    } else if (breaksLine(e) || e == u'8' || e == u'9') {
      return std::nullopt;
    } else if (octal(e)) {
      // ZeroToThree OctalDigit OctalDigit | FourToSeven OctalDigit |
      // ZeroToThree OctalDigit and OctalDigit, neither before a decimal digit.
      const int d = e - u'0';
      if (octal(at(i + 1)) && e <= u'3' && octal(at(i + 2))) {
        out += static_cast<char16_t>(d * 64 + (at(i + 1) - u'0') * 8 + (at(i + 2) - u'0'));
        i += 2;
      } else if (octal(at(i + 1)) && (e >= u'4' || !decimal(at(i + 2)))) {
        out += static_cast<char16_t>(d * 8 + (at(i + 1) - u'0'));
        i += 1;
      } else if (!decimal(at(i + 1))) {
        out += static_cast<char16_t>(d);
      } else {
        return std::nullopt;
      }
    } else {
      out += e;
    }
  }
  return out;
}

WideText UnescapeFunction(const WideText& s) {
  WideText out;
  for (size_t k = 0; k < s.size(); ++k) {
    if (s[k] == u'%' && k + 1 < s.size() && s[k + 1] == u'u' && HexDigits(s, k + 2, 4) >= 0) {
      out += static_cast<char16_t>(HexDigits(s, k + 2, 4));
      k += 5;
    } else if (s[k] == u'%' && HexDigits(s, k + 1, 2) >= 0) {
      out += static_cast<char16_t>(HexDigits(s, k + 1, 2));
      k += 2;
    } else {
      out += s[k];
    }
  }
  return out;
}

Text ScriptStepByStep(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  Text t = ReplaceAll(text, "\r\n", "{$}");
  if (!t.empty() && t.front() == '\r') t.erase(0, 1);
  t = ReplaceAll(ReplaceAll(t, "\\u", "%u"), "'", "’");
  const std::optional<WideText> value = LiteralValue(ToWide(t, platform::kCodePageGbk));
  if (!value) return {};
  const Text narrow = ToNarrow(UnescapeFunction(*value), platform::kCodePageGbk);
  return ReplaceAll(ReplaceAll(narrow, "’", "'"), "{$}", "\r\n");
}

// Escapes of every kind, lead bytes before them, apostrophes, line breaks
// and bytes GBK lacks, in every order: the routine gives what the script's
// steps one after the other give.
TEST(UnescapeUnicode, EscapesAsTheStepsOneAfterTheOther) {
  const std::vector<std::string> pieces = {
      "\\",      "\\",          "u",       "u",       "x",       "%",   "%",  "'",  "0",    "4",  "7",
      "8",       "f",           "F",       "a",       "/",       "\"",  "b",  "n",  "\r\n", "\r", "\n",
      B("\x81"), B("\xA1\xAF"), B("\xFE"), B("\xFF"), B("\x80"), "{$}", "d8", "de", "2",    "5",  " ",
  };
  std::uint32_t state = 2024;
  const auto next = [&state] { return (state = state * 1103515245u + 12345u) >> 16; };
  for (int round = 0; round < 30000; ++round) {
    std::string text;
    for (std::uint32_t n = next() % 14 + 1; n > 0; --n) text += pieces[next() % pieces.size()];
    ASSERT_EQ(Hex(UnescapeUnicode(text)), Hex(ScriptStepByStep(text))) << Hex(text);
  }
}

// A text the plain path could take but for one zero, escape, apostrophe or
// line break, at every place of it: the routine, which looks for these
// sixteen bytes at a time, gives what the steps give wherever it stands.
TEST(UnescapeUnicode, OneMarkAnywhereInPlainText) {
  const std::string plain = B("plain text \xC4\xE3\xBA\xC3 and \xFF\x80 more words after it, and \xA1\xAF.");
  const std::vector<std::string> marks = {
      std::string(1, '\0'), "\\u4f60", "%41", "'", "\r\n", "\n", "\\n", "\\"};
  for (const std::string& mark : marks) {
    for (size_t at = 0; at <= plain.size(); ++at) {
      const std::string text = plain.substr(0, at) + mark + plain.substr(at);
      ASSERT_EQ(Hex(UnescapeUnicode(text)), Hex(ScriptStepByStep(text))) << Hex(text);
    }
  }
}

// Answers of many blocks: escapes, surrogate pairs and GBK characters
// across every cut the routine makes, once in its one walk and once, with an
// octal escape and line breaks in, through its parts.
TEST(UnescapeUnicode, LongEscapedAnswersAsTheSteps) {
  const std::vector<std::string> pieces = {"\\u4f60", "\\/",         "%41",   "%u00e9",         "a.mp4 ",
                                           "'",       B("\xC4\xE3"), "\\x41", "\\ud83d\\ude00", "\\n",
                                           "%",       "%u12",        "\\\"",  "\\u00",          "4f60",
                                           B("\xFF"), B("\x81\\"),   "x",     "\\\\",           "%2"};
  std::uint32_t state = 7;
  const auto next = [&state] { return (state = state * 1103515245u + 12345u) >> 16; };
  for (int round = 0; round < 6; ++round) {
    std::string text, parts;
    while (text.size() < 70000) {
      const std::string& piece = pieces[next() % pieces.size()];
      text += piece;
      parts += piece;
      if (next() % 5000 == 0) parts += next() % 2 ? "\\101" : "\r\n";
    }
    parts += "\\60";
    const Text whole = UnescapeUnicode(text);
    EXPECT_FALSE(whole.empty());
    EXPECT_EQ(whole, ScriptStepByStep(text)) << "round " << round;
    const Text byParts = UnescapeUnicode(parts);
    EXPECT_FALSE(byParts.empty());
    EXPECT_EQ(byParts, ScriptStepByStep(parts)) << "round " << round;
  }
}

TEST(UnescapeUnicode, LargeAnswerWhole) {
  std::string piece = "\\u4f60\\u597d\\/x%41'";
  std::string text;
  while (text.size() < (1u << 20)) text += piece;
  const Text out = UnescapeUnicode(text);
  EXPECT_EQ(out.size(), text.size() / piece.size() * std::string("你好/xA'").size());
  const std::string first = "你好/xA'";
  EXPECT_EQ(out.substr(0, first.size()), first);
}

}  // namespace
}  // namespace vexo
