// The cookie store of the requests without a cookie text of their own: what
// it sends where, and the bounds a server cannot push it past.
#include <gtest/gtest.h>

#include "web/cookie_jar.h"
#include "web/public_suffix.h"

namespace vexo::http {
namespace {

using namespace std::chrono_literals;

// Fills a CookieJar with Set-Cookie values through Keep, then compares the exact text CookieLine
// gives for chosen addresses. Each jar test builds its own jar, so no cookie passes from one test
// to the next; within a test the calls build on each other and their order matters. Dates, public
// suffixes, Domain attributes and the header split are tested directly through free functions.
// This constant is the plain http address most jar tests keep from and ask for.
const Address kPlain{.secure = false, .host = "a.example.com", .port = 80, .object = "/dir/page?q=1"};

// The port follows the scheme, 443 or 80, so a test can't pair https with the wrong default port
// by accident.
Address At(std::string host, std::string object = "/", bool secure = false) {
  return {.secure = secure, .host = std::move(host), .port = secure ? 443 : 80, .object = std::move(object)};
}

// Built up in steps: mingw's GCC 12 warns wrongly on a short literal + text.
std::string Numbered(const char* before, int n, const char* after) {
  std::string text = before;
  text += std::to_string(n);
  text += after;
  return text;
}

TEST(CookieJar, DatesInTheirUsualForms) {
  // The first three-form group must give one and the same second, with the two-digit year 94 read
  // as 1994. The year 2100 gives 4102444800, which no longer fits 32 bits. A missing time, day 32
  // or hour 25 gives -1, the answer for no date.
  const struct {
    const char* text;
    std::int64_t seconds;
  } cases[] = {
      {"Thu, 01-Jan-1970 00:00:01 GMT", 1},
      {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
      {"Sunday, 06-Nov-94 08:49:37 GMT", 784111777},
      {"Sun Nov  6 08:49:37 1994", 784111777},
      {"Fri, 01 Jan 2100 00:00:00 GMT", 4102444800},
      {"Sat, 29 Feb 2000 12:00:00 GMT", 951825600},
      {"", -1},
      {"yesterday", -1},
      {"Sun, 06 Nov 1994", -1},
      {"Sun, 32 Nov 1994 08:49:37 GMT", -1},
      {"Sun, 06 Nov 1994 25:49:37 GMT", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(CookieDate(c.text), c.seconds) << c.text;
}

TEST(CookieJar, SentWhereDomainPathAndSchemeAllowIt) {
  CookieJar jar;
  jar.Keep(kPlain, {"host=1", "wide=2; Domain=.example.com", "deep=3; Path=/dir/sub", "safe=4; Secure",
                    "root=5; path=/", "bad=6; Domain=other.com", "top=7; Domain=com", "dir=8"});
  // Longer paths come first, then the order of keeping. host, wide and dir name no Path and take
  // /dir from /dir/page, so root with its shorter / comes last. deep needs /dir/sub, safe needs
  // https, and bad and top were refused.
  EXPECT_EQ(jar.CookieLine(kPlain), "host=1; wide=2; dir=8; root=5");
  EXPECT_EQ(jar.CookieLine(At("a.example.com", "/dir/sub/x", true)),
            "deep=3; host=1; wide=2; safe=4; dir=8; root=5");
  // Without a Domain a cookie stays with the exact host that set it, so even root with path / is
  // missing here.
  EXPECT_EQ(jar.CookieLine(At("b.example.com", "/dir/")), "wide=2");
  EXPECT_EQ(jar.CookieLine(At("example.com", "/dir")), "wide=2");
  // The cookie path /dir covers /dir itself and what lies below /dir/, but neither / here nor
  // /directory further down.
  EXPECT_EQ(jar.CookieLine(At("example.com")), "");
  // The name ends in the letters of example.com, but a domain match needs a dot before them.
  EXPECT_EQ(jar.CookieLine(At("notexample.com")), "");
  EXPECT_EQ(jar.CookieLine(At("a.example.com", "/directory")), "root=5");
  EXPECT_EQ(jar.CookieLine(At("other.com")), "");
}

TEST(CookieJar, AnAddressLiteralGetsNoDomainCookie) {
  CookieJar jar;
  // A Domain equal to the address is accepted, while a mere tail of it such as 0.0.1 is refused.
  jar.Keep(At("127.0.0.1"), {"a=1; Domain=0.0.1", "b=2; Domain=127.0.0.1", "c=3"});
  EXPECT_EQ(jar.CookieLine(At("127.0.0.1")), "b=2; c=3");
  // The name ends in .127.0.0.1, yet b must not reach it: an address has no subdomains.
  EXPECT_EQ(jar.CookieLine(At("10.127.0.0.1")), "");
}

// Both sections of the list: ICANN's ("co.uk") and the private one ("github.io"),
// wildcards and their exceptions, and the default rule for a single label.
TEST(PublicSuffix, ByTheList) {
  for (const char* suffix : {"com", "uk", "co.uk", "github.io", "xyz.ck", "anything", "xn--fiqs8s"})
    EXPECT_TRUE(IsPublicSuffix(suffix)) << suffix;
  for (const char* site : {"example.co.uk", "www.example.co.uk", "a.github.io", "www.ck", "example.com", ""})
    EXPECT_FALSE(IsPublicSuffix(site)) << site;
}

TEST(CookieJar, APublicSuffixIsNoCookieDomain) {
  CookieJar jar;
  jar.Keep(At("www.example.co.uk"), {"wide=1; Domain=co.uk", "site=2; Domain=.example.co.uk"});
  // one.github.io lies one label below the suffix, so it may name itself as a Domain.
  jar.Keep(At("one.github.io"), {"pages=3; Domain=github.io", "own=4; Domain=one.github.io"});
  EXPECT_EQ(jar.CookieLine(At("evil.co.uk")), "");
  EXPECT_EQ(jar.CookieLine(At("mail.example.co.uk")), "site=2");
  EXPECT_EQ(jar.CookieLine(At("two.github.io")), "");
  // pages is dropped altogether; it does not fall back to a cookie for the setting host alone.
  EXPECT_EQ(jar.CookieLine(At("one.github.io")), "own=4");
  EXPECT_TRUE(DomainAllowed("www.example.co.uk", "example.co.uk"));
  EXPECT_FALSE(DomainAllowed("www.example.co.uk", "co.uk"));
  // The attribute name matches in any case, and its value loses the leading dot, the capitals and
  // the space around it.
  EXPECT_EQ(DomainAttribute("a=1; Path=/; domain=.Example.COM ; x"), "example.com");
  EXPECT_EQ(DomainAttribute("a=1; Path=/"), "");
}

TEST(CookieJar, ExpiredOrRemovedCookiesAreGone) {
  CookieJar jar;
  // One fixed time goes to all timed calls, so the expiry checks don't depend on how fast the test
  // runs.
  const auto now = CookieJar::Clock::now();
  jar.Keep(kPlain, {"a=1; path=/", "b=2; path=/", "c=3; Max-Age=60; path=/", "d=4; path=/"}, now);
  // The same name, host and path replace the earlier cookie, so an expired value deletes a and b.
  // For d, Max-Age=60 wins over the expires date in the past.
  jar.Keep(kPlain,
           {"a=deleted; expires=Thu, 01-Jan-1970 00:00:01 GMT; path=/", "b=; Max-Age=0; path=/",
            "d=5; Max-Age=60; expires=Thu, 01-Jan-1970 00:00:01 GMT; path=/"},
           now);
  EXPECT_EQ(jar.CookieLine(kPlain, now), "c=3; d=5");
  EXPECT_EQ(jar.CookieLine(kPlain, now + 61s), "");
  // Count takes no time, so zero shows that the lookup 61 seconds on removed c and d from the
  // store and didn't just leave them out.
  EXPECT_EQ(jar.Count(), 0u);
}

// A cookie that would write header lines of its own, or has no name, is not kept.
TEST(CookieJar, MalformedCookiesAreNotKept) {
  CookieJar jar;
  // The good cookie stands last to show that refused ones before it don't end the loop over the
  // list.
  jar.Keep(kPlain, {"a=1\rX-Injected: yes", "b=\x01", "novalue", "=empty", " =x", "c=ok"});
  EXPECT_EQ(jar.CookieLine(kPlain), "c=ok");
}

TEST(CookieJar, BoundsLikeABrowsers) {
  CookieJar jar;
  // With "k=" and one v cut off, the first cookie is exactly kMaxCookieBytes long, 2 +
  // (kMaxCookieBytes - 2); x is two bytes over.
  const std::string fits(kMaxCookieBytes - 1, 'v'), over(kMaxCookieBytes, 'v');
  jar.Keep(kPlain, {"k=" + fits.substr(1), "x=" + over});
  EXPECT_EQ(jar.CookieLine(kPlain), "k=" + fits.substr(1));

  // One host: the oldest make room.
  std::vector<Text> many;
  for (int i = 0; i < 120; ++i) many.push_back(Numbered("n", i, "=v; path=/"));
  jar.Keep(kPlain, many);
  EXPECT_EQ(jar.CountFor("a.example.com"), kMaxCookiesPerHost);
  const Text line = jar.CookieLine(kPlain);
  EXPECT_EQ(line.find("k="), Text::npos);
  // Of 121 cookies the newest 50 stay: n70 to n119. k and n0 to n69 go, so these two lines pin the
  // edge.
  EXPECT_EQ(line.find("n69="), Text::npos);
  EXPECT_NE(line.find("n70="), Text::npos);
  EXPECT_NE(line.find("n119="), Text::npos);

  // All hosts together.
  for (int host = 0; host < 70; ++host) jar.Keep(At(Numbered("h", host, ".example")), many);
  // Seventy hosts with 50 cookies each offer 3500 more, enough to push out the 50 of
  // a.example.com.
  EXPECT_EQ(jar.Count(), kMaxCookies);
  EXPECT_EQ(jar.CountFor("h69.example"), kMaxCookiesPerHost);
  EXPECT_EQ(jar.CookieLine(kPlain), "");  // the oldest host's went first
}

TEST(CookieJar, AnswerSetCookieValuesInHeaderOrder) {
  // Names match in any case and only at the start of a line, the space after the colon is
  // optional, and Set-Cookie2 is another header.
  EXPECT_EQ(SetCookieValues("HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nX: Set-Cookie: no\r\n"
                            "set-cookie:b=2\r\nSet-Cookie2: c=3\r\n\r\n"),
            (std::vector<Text>{"a=1; path=/", "b=2"}));
}

}  // namespace
}  // namespace vexo::http
