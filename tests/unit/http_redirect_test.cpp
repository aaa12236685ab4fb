// Where a redirect answer sends the next request, as the platform's client
// reads it: status, Location header, and the address it resolves to.
#include <gtest/gtest.h>

#include "web/redirect.h"

namespace vexo::http {
namespace {

TEST(Redirect, StatusAndLocationOfTheAnswer) {
  EXPECT_EQ(StatusCode("HTTP/1.1 302 Found\r\n\r\n"), 302);
  EXPECT_EQ(StatusCode("http/1.0 200\r\n"), 200);
  EXPECT_EQ(StatusCode("HTTP/1.1 3x2 Odd\r\n"), 0);
  EXPECT_EQ(StatusCode(""), 0);
  EXPECT_EQ(StatusCode("HTTP/1.1 30"), 0);
  // Three digits or no status: a sign or a space is not part of one.
  EXPECT_EQ(StatusCode("http/ -11n:"), 0);
  EXPECT_EQ(StatusCode("HTTP/1.1 +30 Odd\r\n"), 0);
  EXPECT_EQ(StatusCode("HTTP/1.1 -1 Odd\r\n"), 0);
  for (const int s : {301, 302, 303, 307, 308}) EXPECT_TRUE(IsRedirectStatus(s)) << s;
  for (const int s : {200, 300, 304, 305, 0}) EXPECT_FALSE(IsRedirectStatus(s)) << s;

  EXPECT_EQ(LocationHeader("HTTP/1.1 302 Found\r\nlocation:  /next \r\n\r\n"), "/next");
  // Only the Location header itself: not Content-Location, not the status line.
  EXPECT_EQ(LocationHeader("HTTP/1.1 302 Location: x\r\nContent-Location: /c\r\n\r\n"), std::nullopt);
}

struct ResolveCase {
  const char* location;
  bool secure;
  const char* host;
  int port;
  const char* object;
};

class RedirectResolve : public testing::TestWithParam<ResolveCase> {};

TEST_P(RedirectResolve, LocationResolvesFromTheCurrentAddress) {
  const Address from{.secure = true, .host = "a.example", .port = 8443, .object = "/dir/page?q=1"};
  const ResolveCase& c = GetParam();
  const std::optional<Address> to = ResolveLocation(from, c.location);
  ASSERT_TRUE(to) << c.location;
  EXPECT_EQ(to->secure, c.secure) << c.location;
  EXPECT_EQ(to->host, c.host) << c.location;
  EXPECT_EQ(to->port, c.port) << c.location;
  EXPECT_EQ(to->object, c.object) << c.location;
}

INSTANTIATE_TEST_SUITE_P(
    Locations, RedirectResolve,
    testing::Values(ResolveCase{"http://B.example/x?y", false, "b.example", 80, "/x?y"},
                    ResolveCase{"HTTPS://b.example:9/", true, "b.example", 9, "/"},
                    ResolveCase{"https://b.example", true, "b.example", 443, "/"},
                    ResolveCase{"http://u:p@b.example:81?q", false, "b.example", 81, "/?q"},
                    ResolveCase{"//c.example/z", true, "c.example", 443, "/z"},
                    ResolveCase{"/root?x=1", true, "a.example", 8443, "/root?x=1"},
                    ResolveCase{"other", true, "a.example", 8443, "/dir/other"},
                    ResolveCase{"  next?a:b  ", true, "a.example", 8443, "/dir/next?a:b"},
                    // IPv6 literals, with and without a port.
                    ResolveCase{"http://[::1]/x", false, "[::1]", 80, "/x"},
                    ResolveCase{"http://[::1]:8080", false, "[::1]", 8080, "/"},
                    ResolveCase{"https://[2001:DB8::1]:9/y?z", true, "[2001:db8::1]", 9, "/y?z"}));

TEST(Redirect, UnusableLocationsAreNotFollowed) {
  const Address from{.secure = false, .host = "a", .port = 80, .object = "/"};
  for (const char* location :
       {"", "   ", "ftp://b/", "javascript:alert(1)", "http://", "http://b:0/", "http://b:99999/",
        "http://b:8x/", "https://:443/", "http://[::1/", "http://[::1]x/", "http://[::1]:/"})
    EXPECT_EQ(ResolveLocation(from, location), std::nullopt) << location;
}

TEST(Redirect, CredentialLinesAndTheRefererAreDropped) {
  EXPECT_EQ(WithoutCredentialLines("Referer: r\r\nCookie: a=1\r\nAccept: */*\r\ncookie: b=2\r\n"
                                   "AUTHORIZATION: Basic eA==\r\nX-Referer-Kept: 1"),
            "Accept: */*\r\nX-Referer-Kept: 1");
}

TEST(Redirect, StoredCookiesJoinTheCallersCookieLine) {
  EXPECT_EQ(WithStoredCookies("", "s=1"), "Cookie: s=1");
  EXPECT_EQ(WithStoredCookies("Accept: */*", "s=1; t=2"), "Accept: */*\r\nCookie: s=1; t=2");
  EXPECT_EQ(WithStoredCookies("A: 1\r\ncookie: own=1\r\nB: 2\r\nCookie: x=9", "s=1"),
            "A: 1\r\ncookie: own=1; s=1\r\nB: 2\r\nCookie: x=9");
}

TEST(Redirect, HeaderLinesWithAControlCharacterAreNotSent) {
  EXPECT_EQ(WithoutControlLines("A: 1\r\nCookie: a=1\rX-Injected: yes\r\nB: 2\x7f\r\nC: 3"), "A: 1\r\nC: 3");
  EXPECT_EQ(WithoutControlLines(std::string("Cookie: a=\0b\r\nD: 4", 18)), "D: 4");
  EXPECT_EQ(WithoutControlLines("E: 5\nF: 6"), "");
}

// A NUL anywhere in the header block: a WinINet that cuts its text there
// would follow a shorter Location than the one sent.
TEST(Redirect, NoLocationFromAHeaderBlockHoldingANul) {
  EXPECT_EQ(LocationHeader(std::string("HTTP/1.1 302 Found\r\nLocation: /a\0b\r\n\r\n", 38)), std::nullopt);
  EXPECT_EQ(LocationHeader(std::string("HTTP/1.1 302 Found\r\nLocation: /a\r\nX: \0\r\n\r\n", 42)),
            std::nullopt);
  EXPECT_TRUE(HasNul(std::string("X\0", 2)));
  EXPECT_FALSE(HasNul("HTTP/1.1 302 Found\r\n"));
}

// A bare CR, LF, NUL or DEL anywhere in a Location: not followed, so none of
// it reaches a request line (WinINet would put a bare CR on the wire).
TEST(Redirect, LocationsWithAControlCharacterAreNotFollowed) {
  const Address from{.secure = false, .host = "a", .port = 80, .object = "/"};
  for (const std::string& location :
       {std::string("/cr\rX-Injected:%20yes"), std::string("http://b/\nX: 1"), std::string("/a\0b", 4),
        std::string("http://b\x7f/"), std::string("/tab\there"), std::string("\x1b[0m")})
    EXPECT_EQ(ResolveLocation(from, location), std::nullopt) << location;
}

}  // namespace
}  // namespace vexo::http
