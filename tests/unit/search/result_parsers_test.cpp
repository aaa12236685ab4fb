// The markers of each provider over small pages that isolate one rule each.
#include "search/result_parsers.h"

#include <gtest/gtest.h>

#include <string>

#include "app/hosts.h"
#include "test_text.h"

namespace vexo {
namespace {

// What the three parsers made of one page, kept together so that a test can compare lists and
// leftover text at once.
struct Parsed {
  TextList names, sizes, hashes;
  Text pageLeft;  // the page text as the parsers left it
};

// Takes the page by value because the parsers work on it by reference and may shorten it; the
// caller's text stays whole. Names come first, as in the fixture tests, so that the later parsers
// see the page already cut down.
Parsed ParseAll(std::string_view provider, Text page) {
  Parsed p;
  ParseResultNames(provider, page, p.names);
  ParseResultSizes(provider, page, p.sizes);
  ParseResultHashes(provider, page, p.hashes);
  p.pageLeft = page;
  return p;
}

// One small page with the lists it should give. An empty list means the parser must find nothing,
// which is as much a part of the check as the hits.
struct Case {
  const char* what;
  const char* provider;
  std::string page;
  TextList names, sizes, hashes;
};

// The marker for provider "2"'s hashes contains the host, so the link is built from the same
// constant and follows it if it changes.
std::string Provider2HashLink(const std::string& hash) {
  return std::string("<td><a href='http://") + hosts::ProviderHost2 + "/magnet/detail/hash/" + hash +
         "' title='x'>";
}

// Every page goes through all three parsers, so a row meant for one rule also shows that the other
// two do not pick up stray text.
TEST(ResultParsers, EachProviderCutsItsOwnMarkers) {
  // Providers differ in how strictly they match. Provider "1" ignores "<TD" and "SIZE", while
  // provider "3" takes "<THEAD>" and "ID='RECOMMEND" in any case. Provider "4" skips "[9 GB]"
  // because the login text does not stand before it. Texts other than "1" to "5" have no markers,
  // so their lists stay empty.
  const Case cases[] = {
      {"1: one item, spaces and case kept",
       "1",
       "<td class='name'> Big Buck  BUNNY </td><td class='size'>1.2 GB </td><a href='/information/AbCd12'>",
       {" Big Buck  BUNNY "},
       {"1.2 GB "},
       {"AbCd12"}},
      {"1: two items in page order",
       "1",
       "<td class='name'>a</td><td class='size'>1 MB</td>/information/h1'"
       "<td class='name'>b</td><td class='size'>2 MB</td>/information/h2'",
       {"a", "b"},
       {"1 MB", "2 MB"},
       {"h1", "h2"}},
      {"1: markers match case exactly",
       "1",
       "<TD class='name'>a</td><td class='SIZE'>1</td>/Information/x'",
       {},
       {},
       {}},
      {"2: name, size and the hash link on its own host",
       "2",
       "<a class='download-btn' title='Some Name' target='_blank'>Detail</a><td class='files-size'>3.5 "
       "GB</td>" +
           Provider2HashLink("ff00"),
       {"Some Name"},
       {"3.5 GB"},
       {"ff00"}},
      {"2: a hash link on another host is not taken",
       "2",
       "<td><a href='http://elsewhere.example/magnet/detail/hash/ee11' title='x'>",
       {},
       {},
       {}},
      {"3: names decoded from UTF-8 escapes, plus kept",
       "3",
       "<thead>x</thead><a href='magnet:?xt=urn:btih:H1&dn=%E5%BD%B1+a%20b'>"
       "</em></span><td>1.2 GB</td>magnet:? id='recommend",
       {"影+a b"},
       {"1.2GB"},
       {"H1"}},
      {"3: size pieces joined, blanks removed, B appended",
       "3",
       "<THEAD></em></span><td>700 MB</td><td class='d'>magnet:?xt=urn:btih:A&dn=x'"
       "</em></span><td> 1 . 5  G B</td>magnet:?xt=urn:btih:B&dn=y' ID='RECOMMEND-box",
       {"x", "y"},
       {"700MB", "1.5GB"},
       {"A", "B"}},
      {"3: without <thead> nothing is found",
       "3",
       "<table>&dn=a'</em></span><td>1 GB</td>magnet:?xt=urn:btih:A&dn=a' id='recommend",
       {},
       {},
       {}},
      {"3: without id='recommend nothing is found",
       "3",
       "<thead>&dn=a'</em></span><td>1 GB</td>magnet:?xt=urn:btih:A&dn=a'",
       {},
       {},
       {}},
      {"3: only the region between the markers counts",
       "3",
       "&dn=before'<thead>&dn=inside'magnet:?xt=urn:btih:IN&dn= id='recommend &dn=after' "
       "magnet:?xt=urn:btih:OUT&dn=",
       {"inside"},
       {},
       {"IN"}},
      {"4: em tags in any case go, the words stay",
       "4",
       "<a x><h4>The <em>Big</em> <EM>Bang</Em> theory</h4>"
       "[登录帐号]</strong></a> 大小：<strong>[2.1 GB]</strong> "
       "<p><strong>hash:</strong>0a1b</p>",
       {"The Big Bang theory"},
       {"2.1 GB"},
       {"0a1b"}},
      {"4: sizes come only from the joined pieces",
       "4",
       "<strong>[9 GB]</strong>帐号]</strong></a><strong>[1 GB]</strong>x帐号]</strong></a> <strong>[2 "
       "MB]</strong>",
       {},
       {"1 GB", "2 MB"},
       {}},
      {"5: name after the space, size up to the ampersand",
       "5",
       "<img alt='下载 让子弹飞 1080p'><span>大小: 4.37 GB&nbsp;</span>magnet:?xt=urn:btih:C0FF&dn=x",
       {"让子弹飞 1080p"},
       {"4.37 GB"},
       {"C0FF"}},
      {"5: no space after the marker word, no name", "5", "alt='下载让子弹飞'大小:1 GB&", {}, {}, {}},
      {"unknown provider", "6", "<td class='name'>a</td>", {}, {}, {}},
      {"empty provider", "", "<td class='name'>a</td>", {}, {}, {}},
      {"two-digit provider", "11", "<td class='name'>a</td>", {}, {}, {}},
      {"empty page", "1", "", {}, {}, {}},
  };
  for (const Case& c : cases) {
    // ParseAll gets its own copy, so the table's page is unchanged for the next look at it.
    const Parsed p = ParseAll(c.provider, c.page);
    EXPECT_EQ(p.names, c.names) << c.what;
    EXPECT_EQ(p.sizes, c.sizes) << c.what;
    EXPECT_EQ(p.hashes, c.hashes) << c.what;
  }
}

// A list used for an earlier page must not carry its entries over, or names, sizes and hashes
// would no longer line up by position.
TEST(ResultParsers, ParsersEmptyTheirListsFirst) {
  TextList names{"old"}, sizes{"old"}, hashes{"old"};
  Text page = "nothing here";
  ParseResultNames("1", page, names);
  ParseResultSizes("1", page, sizes);
  ParseResultHashes("1", page, hashes);
  EXPECT_TRUE(names.empty());
  EXPECT_TRUE(sizes.empty());
  EXPECT_TRUE(hashes.empty());
  // The assignment refills the list and passes that same list on. Provider "0" has no markers, yet
  // the list must still come back empty.
  ParseResultNames("0", page, names = {"old"});
  EXPECT_TRUE(names.empty());
}

// Hashes are matched to names by position, so dropping a repeated one would move each later hash
// up to the wrong name.
TEST(ResultParsers, TheSameHashTwiceGivesTwoEntries) {
  const Parsed p =
      ParseAll("1", "<td class='name'>a</td>/information/X'<td class='name'>b</td>/information/X'");
  EXPECT_EQ(p.hashes, (TextList{"X", "X"}));
}

// For provider "3" just the text between the two markers remains, without the markers themselves:
// "inner " keeps the blank that stood before id. Without a region the page becomes empty, so
// nothing after it can match by accident.
TEST(ResultParsers, OnlyProvider3CutsThePageDown) {
  const Text page = "<thead>inner id='recommend outer";
  for (const char* provider : {"1", "2", "4", "5"})
    EXPECT_EQ(ParseAll(provider, page).pageLeft, page) << provider;
  EXPECT_EQ(ParseAll("3", page).pageLeft, "inner ");
  EXPECT_EQ(ParseAll("3", "no region").pageLeft, "");
}

// The names parser runs first because it does the cutting for provider "3". That is why
// "<span>1</span>" behind the region, or on a page with no region, is not found. Provider "7" does
// not exist and gives false although its page holds the marker words of others.
TEST(ResultParsers, NextPageMarkerIsLookedForInThePageAsLeft) {
  struct MarkerCase {
    const char* provider;
    const char* page;
    bool found;
  };
  const MarkerCase cases[] = {
      {"1", "<span class='current'>1</span>", true},
      {"1", "<span class='Current'>1</span>", false},  // case counts
      {"2", "<a>Next</a>", true},
      {"2", "<a>next</a>", false},
      {"3", "<thead><span>1</span> id='recommend", true},
      {"3", "<thead><span>2</span> id='recommend <span>1</span>", false},  // outside the region
      {"3", "<span>1</span>", false},                                      // no region at all
      {"4", "<li class='disabled'>", true},
      {"4", "<li class='active'>", false},
      {"5", "<a>下一页</a>", true},
      {"5", "<a>上一页</a>", false},
      {"7", "current Next disabled", false},
  };
  for (const MarkerCase& c : cases) {
    // The parser needs a text it may change, so the literal is copied for each case.
    Text page = c.page;
    TextList names;
    ParseResultNames(c.provider, page, names);
    EXPECT_EQ(HasNextPageMarker(c.provider, page), c.found) << c.provider << " " << c.page;
  }
}

// The input is UTF-8 and the expected literal GBK, so the first check covers both the change of
// encoding and that of the quotes. Parsers can then use one form of each marker, whichever quotes
// the site writes.
TEST(ResultParsers, PageTextIsGbkWithApostrophes) {
  EXPECT_EQ(ResultPageText(test::U8(u8"<td class=\"name\">影片</td>")), "<td class='name'>影片</td>");
  // The text ends at a zero byte, as the conversion reads it.
  EXPECT_EQ(ResultPageText(test::B("a\"b\0c\"")), "a'b");
  EXPECT_EQ(ResultPageText(""), "");
}

}  // namespace
}  // namespace vexo
