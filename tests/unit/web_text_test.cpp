// The text primitives, marker cutting, URL parts and cookie merging.
#include <gtest/gtest.h>

#include <random>

#include "test_text.h"
#include "web/cookies.h"
#include "web/extract.h"
#include "web/text.h"
#include "web/url.h"

namespace vexo {
namespace {

using test::B;

struct FindCase {
  const char* name;
  std::string text, sought;
  int start;
  bool ignoreCase;
  int expected;
};

TEST(Find, Table) {
  const FindCase cases[] = {
      {"plain", "abcabc", "bc", 1, false, 2},
      {"from start", "abcabc", "bc", 3, false, 5},
      {"start below one", "abc", "a", -7, false, 1},
      {"start beyond text", "abc", "a", 4, false, -1},
      {"case exact misses", "ABC", "b", 1, false, -1},
      {"case ignored", "xY=2", "y=", 1, true, 2},
      {"empty sought", "abc", "", 2, false, 1},
      {"empty sought in empty text", "", "", 1, false, -1},
      {"not on a second byte", B("\xB0\x41"), "A", 1, false, -1},
      {"after a two-byte char", B("x\xB0\x41" "A"), "A", 1, false, 4},
      {"start on a second byte", B("\xB0\x41" "A"), "A", 2, false, 3},
      {"trail bytes not folded", B("\xB0\x61"), B("\xB0\x41"), 1, true, -1},
      {"chinese marker", "ab你好cd", "好c", 1, false, 5},
      {"chinese marker ignoring case", "AB你好CD", "b你好c", 1, true, 2},
      {"0x80 stands alone", B("\x80" "A"), "A", 1, false, 2},
      {"sought longer than rest", "abc", "bcd", 1, false, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Find(c.text, c.sought, c.start, c.ignoreCase), c.expected) << c.name;
  }
  EXPECT_EQ(FindBytes(B("\xB0\x41"), "A"), 2);
  EXPECT_EQ(FindBytes("abc", "c", 4), -1);
}

TEST(Find, LongRunsOfLettersKeepBoundaries) {
  // A long ASCII run before a two-byte character whose second byte is a letter.
  std::string text(5000, 'q');
  text += B("\xB0" "Z" "Z");
  EXPECT_EQ(Find(text, "Z", 4000), 5003);
  EXPECT_EQ(Find(text, "Z", 5002), 5003);
}

// The finder that the marker loops share must give what a fresh search
// gives, for every start, rising or falling: runs of lead bytes of either
// parity, a lead byte before a byte below 0x40, 0x80 and 0xFF among them.
TEST(Find, FinderAgreesWithAFreshSearchFromEveryStart) {
  // Reference: character starts by walking from the first byte.
  const auto reference = [](const std::string& text, const std::string& sought, int start) {
    std::size_t i = 0;
    const std::size_t from = start <= 1 ? 0 : static_cast<std::size_t>(start - 1);
    while (i < text.size()) {
      const auto b = static_cast<unsigned char>(text[i]);
      const bool pair = b >= 0x81 && b != 0xFF && i + 1 < text.size() &&
                        static_cast<unsigned char>(text[i + 1]) >= 0x40;
      if (i >= from && !sought.empty() && text.compare(i, sought.size(), sought) == 0)
        return static_cast<int>(i) + 1;
      i += pair ? 2 : 1;
    }
    return -1;
  };
  const std::string texts[] = {B("\xB0\xB0\xB0\xB0\xB0\x41\xB0\x41"),
                                B("\xB0\xB0\xB0\xB0\x41\xB0\x41"),
                                B("\xB0\x30\xB0\xB0\x80\xB0\xB0\x41"),
                                B("\xFF\xB0\xB0\xB0\x41\xB0\xB0\xB0\x41"),
                                B("x[x]\xC4\xE3[\xC4\xE3]\x41\xB0\xB0\x41"),
                                B("\xA1\xBE\xC4\xE3\xA1\xBF\xA1\xBE")};
  const std::string soughts[] = {"A", B("\xB0\x41"), B("\xB0\xB0"), B("\xA1\xBF"), "[", "]"};
  for (const std::string& text : texts) {
    for (const std::string& sought : soughts) {
      TextFinder rising(text), falling(text);
      const int n = static_cast<int>(text.size()) + 1;
      for (int start = 0; start <= n; ++start) {
        EXPECT_EQ(rising.Find(sought, start), reference(text, sought, start)) << test::Hex(text) << " " << start;
        EXPECT_EQ(Find(text, sought, start), reference(text, sought, start)) << test::Hex(text) << " " << start;
      }
      for (int start = n; start >= 0; --start)
        EXPECT_EQ(falling.Find(sought, start), reference(text, sought, start)) << test::Hex(text) << " " << start;
    }
  }
}

// The rule of the find primitive written out plainly: every character
// boundary from the start, compared byte by byte (two-byte characters of the
// sought text exactly, single bytes folded when ignoring case).
int PlainFind(std::string_view text, std::string_view sought, int start, bool ignoreCase) {
  const auto lead = [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x81 && b <= 0xFE;
  };
  const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  const size_t from = start <= 1 ? 0 : static_cast<size_t>(start - 1);
  if (from >= text.size()) return -1;
  if (sought.empty()) return 1;
  for (size_t pos = 0; pos < text.size();
       pos += lead(text[pos]) && pos + 1 < text.size() && static_cast<unsigned char>(text[pos + 1]) >= 0x40
                  ? 2
                  : 1) {
    if (pos < from || pos + sought.size() > text.size()) continue;
    bool match = true;
    for (size_t k = 0; k < sought.size() && match; ++k) {
      if (lead(sought[k]) && k + 1 < sought.size()) {
        match = text[pos + k] == sought[k] && text[pos + k + 1] == sought[k + 1];
        ++k;
      } else {
        match = ignoreCase ? fold(text[pos + k]) == fold(sought[k]) : text[pos + k] == sought[k];
      }
    }
    if (match) return static_cast<int>(pos) + 1;
  }
  return -1;
}

// Texts of near-matches, where comparing at each candidate would cost text x
// sought: long sought texts of the same few letters and GBK bytes (lead bytes
// whose second byte is a letter, so case and boundaries both matter).
TEST(Find, LongSoughtTextsAgreeWithThePlainRule) {
  std::mt19937 random(22);
  const std::string alphabets[] = {"aA", "a\x81", "aA\x81", "\x81\x41\x61", "ab"};
  for (int round = 0; round < 400; ++round) {
    const std::string& alphabet = alphabets[round % std::size(alphabets)];
    const auto draw = [&](size_t n) {
      std::string s;
      for (size_t i = 0; i < n; ++i) s += alphabet[random() % alphabet.size()];
      return s;
    };
    // Mostly one letter, so that almost every place nearly matches.
    std::string text(1000 + random() % 3000, alphabet[0]);
    for (int flips = static_cast<int>(random() % 20); flips > 0; --flips)
      text[random() % text.size()] = alphabet[random() % alphabet.size()];
    std::string sought(50 + random() % 400, alphabet[0]);
    sought += draw(1 + random() % 4);
    if (round % 3 == 0) {  // one that does occur, at some place
      const size_t at = random() % (text.size() - sought.size());
      text.replace(at, sought.size(), sought);
    }
    const int start = 1 + static_cast<int>(random() % 100);
    for (const bool ignoreCase : {false, true}) {
      ASSERT_EQ(Find(text, sought, start, ignoreCase), PlainFind(text, sought, start, ignoreCase))
          << round << " " << ignoreCase;
      TextFinder finder(text);
      for (int s = start; s < static_cast<int>(text.size()); s += 1 + static_cast<int>(random() % 700))
        ASSERT_EQ(finder.Find(sought, s, ignoreCase), PlainFind(text, sought, s, ignoreCase)) << round;
    }
  }
}

TEST(LeftRightMiddle, Limits) {
  EXPECT_EQ(Left("abc", 2), "ab");
  EXPECT_EQ(Left("abc", 0), "");
  EXPECT_EQ(Left("abc", -1), "");
  EXPECT_EQ(Left("abc", 9), "abc");
  EXPECT_EQ(Right("abc", 2), "bc");
  EXPECT_EQ(Right("abc", 0), "");
  EXPECT_EQ(Right("abc", 9), "abc");
  EXPECT_EQ(Middle("abcdef", 2, 3), "bcd");
  EXPECT_EQ(Middle("abcdef", 5, 9), "ef");
  EXPECT_EQ(Middle("abcdef", 7, 1), "");
  EXPECT_EQ(Middle("abcdef", 2, 0), "");
}

TEST(Blanks, TrimAndRemove) {
  EXPECT_EQ(Trim("  a b  "), "a b");
  EXPECT_EQ(Trim("　 a　b 　"), "a　b");  // full-width spaces at the ends go
  EXPECT_EQ(Trim("\ta\r\n"), "\ta\r\n");   // tabs and line breaks are no blanks
  EXPECT_EQ(Trim("   "), "");
  // The last bytes A1 A1 here are the end of one character and half of a full-width space.
  EXPECT_EQ(Trim(B("\xB0\xA1\xA1\xA1")), B("\xB0\xA1"));
  EXPECT_EQ(Trim(B("\xB0\xA1\xA1")), B("\xB0\xA1\xA1"));
  EXPECT_EQ(RemoveBlanks(" a　b c "), "abc");
  EXPECT_EQ(RemoveBlanks(B("\xB0\xA1\xA1")), B("\xB0\xA1\xA1"));
}

TEST(Split, Pieces) {
  EXPECT_EQ(Split("a,b", ","), (TextList{"a", "b"}));
  EXPECT_EQ(Split("", ","), TextList{});
  EXPECT_EQ(Split("a,,b", ","), (TextList{"a", "", "b"}));
  EXPECT_EQ(Split("a,b,", ","), (TextList{"a", "b"}));
  EXPECT_EQ(Split(",a", ","), (TextList{"", "a"}));
  EXPECT_EQ(Split("a; b; c", "; "), (TextList{"a", "b", "c"}));
  EXPECT_EQ(Split(B("\xB0" "A" "xAy"), "A"), (TextList{B("\xB0" "Ax"), "y"}));
}

TEST(TextBetween, Markers) {
  EXPECT_EQ(TextBetween("x=1&Y=2&", "y=", "&"), "2");
  EXPECT_EQ(TextBetween("x=1&Y=2&", "y=", "&", 1, true), "");
  EXPECT_EQ(TextBetween("k=v", "k=", "&"), "");
  EXPECT_EQ(TextBetween("&k=v", "k=", "&"), "");
  EXPECT_EQ(TextBetween("{\"id\":42,", "#引号id#引号:", ","), "42");
  EXPECT_EQ(TextBetween("ab", "a", "b"), "");
  EXPECT_EQ(TextBetween("a1b a2b", "a", "b", 3), "2");
  EXPECT_EQ(TextBetween("名字：张三；", "名字：", "；"), "张三");
}

TEST(TextBetweenAll, Pieces) {
  TextList list;
  EXPECT_EQ(TextBetweenAll("[x][y]", "[", "]", list, true), "x");
  EXPECT_EQ(list, (TextList{"x", "y"}));
  EXPECT_EQ(TextBetweenAll("[x][y]", "[", "]", list, false), "x");
  EXPECT_EQ(list, (TextList{"x"}));
  TextBetweenAll("[a[b]", "[", "]", list, true);
  EXPECT_EQ(list, (TextList{"b"}));
  TextBetweenAll("<A>1</A>", "<a>", "</a>", list, true);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(TextBetweenAll("nothing", "[", "]", list, true), "");
  TextBetweenAll("[][z]", "[", "]", list, true);
  EXPECT_EQ(list, (TextList{"", "z"}));
  TextBetweenAll("f\x02" "f\x02", "", "\x02", list, true);  // empty left marker ends
  EXPECT_EQ(list, (TextList{"f"}));
  TextBetweenAll("<b>甲</b>x<b>乙</b>", "<b>", "</b>", list, true);
  EXPECT_EQ(list, (TextList{"甲", "乙"}));
}

TEST(HeaderValue, Lines) {
  EXPECT_EQ(HeaderValue("Location: http://h/x"), "http://h/x");
  EXPECT_EQ(HeaderValue("no colon"), "");
  EXPECT_EQ(HeaderValue("A:  b:c  "), "b:c");
}

struct UrlCase {
  std::string address, host, hostWithPort, path;
  int port;
};

TEST(Url, Parts) {
  const UrlCase cases[] = {
      {"http://Example.COM:8080/A/b?Q=1", "example.com", "example.com:8080", "/A/b?Q=1", 8080},
      {"https://secure.example.com", "secure.example.com", "secure.example.com", "/", 443},
      {"HTTPS://Up.Example.com/x", "up.example.com", "up.example.com", "/x", 443},
      {"example.com/path", "example.com", "example.com", "/path", 80},
      {"http://h:/p", "h", "h:", "/p", 0},
      {"http://h:abc/p", "h", "h:abc", "/p", 0},
      {"http://127.0.0.1:18081/rest/2.0?a=b/c", "127.0.0.1", "127.0.0.1:18081", "/rest/2.0?a=b/c", 18081},
      // IPv6 literals keep their brackets; their colons are not the port's.
      {"http://[::1]:8080/a?b", "[::1]", "[::1]:8080", "/a?b", 8080},
      {"http://[::1]/a", "[::1]", "[::1]", "/a", 80},
      {"https://[2001:DB8::1]", "[2001:db8::1]", "[2001:db8::1]", "/", 443},
      {"[::1]:81/x", "[::1]", "[::1]:81", "/x", 81},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UrlHost(c.address), c.host) << c.address;
    EXPECT_EQ(UrlHost(c.address, false, true), c.hostWithPort) << c.address;
    EXPECT_EQ(UrlPath(c.address), c.path) << c.address;
    EXPECT_EQ(UrlPort(c.address), c.port) << c.address;
  }
  EXPECT_EQ(UrlHost("http://a.b.example.com:81/", true, true), "example.com:81");
  EXPECT_EQ(UrlHost("http://localhost/", true), "localhost");
}

TEST(Cookies, Merge) {
  struct Case {
    std::string old, fresh, merged;
  } cases[] = {
      {"a=1; b=2", "b=3; c=deleted; d=4", "b=3; d=4; a=1"},
      {"a=1; c=5", "c=deleted", "a=1"},
      {"a=1", "", "a=1"},
      {"", "", ""},
      {"", "x=1; y=2", "x=1; y=2"},
      {"a=1; a=2", "", "a=1"},
      {"a=1", "a=1", "a=1"},
      {"a = 1", "b=2", "b=2; a=1"},
      {"A=1", "a=2", "a=2; A=1"},
      // An entry holding a control character is dropped, as if never set.
      {"a=1", "b=2\rX-Injected:yes; c=3", "c=3; a=1"},
      {"a=1", "a=x\ny", "a=1"},
      {"a=1", std::string("b=\0; d=\x7f; e=\x01; f=4", 18), "f=4; a=1"},
      {"a=1\r; b=2", "", "b=2"},
  };
  for (auto& c : cases) {
    Text cookies = c.old, fresh = c.fresh;
    EXPECT_EQ(CookieMerge(cookies, fresh), c.merged) << c.old << " + " << c.fresh;
    EXPECT_EQ(cookies, c.merged);
  }
  Text cookies = "a=1", fresh = "b=2; c=3";
  CookieMerge(cookies, fresh);
  EXPECT_EQ(fresh, "b=2;c=3");  // the caller's new cookies lose their blanks too
}

TEST(Cookies, Helpers) {
  EXPECT_EQ(CookieName(" BDUSS =abc=def"), "BDUSS");
  EXPECT_EQ(CookieName("flag"), "flag");
  EXPECT_TRUE(HasCookieName({"a=1", "b=2"}, "b"));
  EXPECT_FALSE(HasCookieName({"a=1"}, "A"));
  EXPECT_EQ(JoinDistinct("a; b; a; c; b", "; "), "a; b; c");
  EXPECT_EQ(JoinDistinct("", "; "), "");
  EXPECT_EQ(IndexOfText({"x", "y", "y"}, "y"), 2);
  EXPECT_EQ(IndexOfText({"x"}, "z"), -1);
}

TEST(ReplaceAll, LeftToRight) {
  EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
  EXPECT_EQ(ReplaceAll(B("\xB0\x41" "A"), "A", "-"), B("\xB0\x41-"));
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(ToLowerAscii(B("AB\xB0\x41")), B("ab\xB0\x41"));
}

// Every replacement is where Find finds the sought text from the end of the
// previous one: never at a second byte, even where a match ends inside a
// character. Random texts of lead bytes, trail-range bytes and ASCII,
// against the replacement built from Find itself. Sought texts stay within
// the 16 bytes that ReplaceAll walks on its own: longer ones it hands to Find.
TEST(ReplaceAll, ReplacesWhereFindFinds) {
  const auto byFind = [](std::string_view text, std::string_view from, std::string_view to) {
    Text out;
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
  };
  const char alphabet[] = {'a', 'A', '\\', 'u', '\x81', '\xB0', '\x41', '\x5C', '\xA1', '\xAF', '\r', '\n'};
  std::mt19937 random(7);
  const auto piece = [&](size_t length) {
    std::string s;
    for (size_t i = 0; i < length; ++i) s += alphabet[random() % sizeof alphabet];
    return s;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string text = piece(random() % 40);
    const std::string from = piece(1 + random() % (round % 10 == 0 ? 16 : 3));
    const std::string to = piece(random() % 4);
    ASSERT_EQ(ReplaceAll(text, from, to), byFind(text, from, to)) << testing::PrintToString(text) << " "
                                                                  << testing::PrintToString(from);
  }
}

}  // namespace
}  // namespace vexo
