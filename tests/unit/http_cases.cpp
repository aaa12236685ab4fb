// The request routine on the wire, against the sandbox's "/lab/" endpoints.
// The same cases run through libcurl natively and through WinINet under Wine.
#include <gtest/gtest.h>

#include <iostream>
#include <random>

#include "heap_meter.h"
#include "http_lab.h"
#include "test_text.h"
#include "web/encoding.h"
#include "web/text.h"

namespace vexo::test {
namespace {

// Requests of one test are told apart by a tag: the sandbox and, under Wine,
// the platform's cookie store outlive the test.
std::string NewTag() {
  // Seeded once per process: two draws are joined, the first shifted into the upper 32 bits. Later
  // calls just continue the same sequence.
  static std::mt19937_64 random((static_cast<std::uint64_t>(std::random_device{}()) << 32) ^
                                std::random_device{}());
  std::string tag = "t";
  // At most twelve digits after the "t", so a tag can stand in a query, a cookie name or a path
  // without escaping.
  tag += std::to_string(random() % 1000000000000ull);
  return tag;
}

bool Has(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Sends through the lab's default transport. Tests that need their own timeouts or certificate
// trust call HttpFetchText directly.
Text Fetch(const std::string& url, const HttpArgs& args = {}) {
  return HttpFetchText(url, args, Lab().Transport());
}

// "你好" in GBK, and the UTF-8 bytes of the same characters.
const std::string kGbk = "\xC4\xE3\xBA\xC3";
const std::string kUtf8 = "\xE4\xBD\xA0\xE5\xA5\xBD";

// `headers` goes in empty and comes back holding the lines the routine made, so the test can
// compare what was built with what the server echoes.
TEST(HttpWire, EmptyHeadersGetTheDefaultsAndTheRoutineAgent) {
  const std::string url = Lab().HttpBase() + "/lab/echo?tag=" + NewTag();
  Text headers;
  const Text echo = Fetch(url, {.headers = &headers});
  // rfind with position 0 can match only at the very start, which makes it a prefix test; the same
  // form is used throughout these tests.
  EXPECT_EQ(headers.rfind("Referer: " + url + "\r\n", 0), 0u) << headers;
  EXPECT_TRUE(Has(echo, "GET /lab/echo?tag=")) << echo;
  EXPECT_TRUE(Has(echo, "Referer: " + url + "\r\n")) << echo;
  EXPECT_TRUE(Has(echo, "Accept-Language: zh-cn\r\n")) << echo;
  EXPECT_TRUE(Has(echo, "Content-Type: application/x-www-form-urlencoded\r\n")) << echo;
  EXPECT_TRUE(Has(echo, "User-Agent: " + std::string(RoutineUserAgent) + "\r\n")) << echo;
  EXPECT_FALSE(Has(echo, "Cookie:")) << echo;
}

// The caller's lower-case line does not count as a Referer, so the default one is still added
// after it. The given line has no line end, and the expected text shows that one is put in before
// the addition.
TEST(HttpWire, LowerCaseRefererGetsASecondReferer) {
  const std::string url = Lab().HttpBase() + "/lab/echo?tag=" + NewTag();
  Text headers = "referer: http://first.example/";
  const Text echo = Fetch(url, {.headers = &headers});
  EXPECT_EQ(headers.rfind("referer: http://first.example/\r\nReferer: " + url + "\r\n", 0), 0u) << headers;
  // Whether both reach the server is the transport's affair (WinINet keeps the last).
  EXPECT_TRUE(Has(echo, url + "\r\n")) << echo;
}

// The value has extra spaces on both sides; the check asks only that the agent's name arrives and
// that the routine's own agent does not.
TEST(HttpWire, UserAgentLineNamesTheAgent) {
  Text headers = "User-Agent:  Vexo Test Agent ";
  const Text echo = Fetch(Lab().HttpBase() + "/lab/echo?tag=" + NewTag(), {.headers = &headers});
  EXPECT_TRUE(Has(echo, "Vexo Test Agent")) << echo;
  EXPECT_FALSE(Has(echo, RoutineUserAgent)) << echo;
}

// What counts is that a cookie text is passed at all, even an empty one; leaving the pointer unset
// selects the platform's store, as the next test does.
TEST(HttpWire, CookiesGivenEmptyBypassThePlatformStore) {
  const std::string tag = NewTag();
  Text cookies, newCookies;
  const Text echo =
      Fetch(Lab().HttpBase() + "/lab/cookies?tag=" + tag, {.cookies = &cookies, .newCookies = &newCookies});
  EXPECT_FALSE(Has(echo, "Cookie:")) << echo;
  // The merged cookies leave out the one the server marked "deleted", while the list of new
  // cookies still reports it. With cookies given, that list is joined by ";" alone.
  EXPECT_EQ(cookies, tag + "a=1; " + tag + "b=2");
  EXPECT_EQ(newCookies, tag + "a=1;" + tag + "b=2;" + tag + "old=deleted");
  // Nothing went into the platform's store.
  const Text later = Fetch(Lab().HttpBase() + "/lab/echo?tag=" + tag);
  // This request passes no cookies, so it would send whatever the first call had left in the
  // store.
  EXPECT_FALSE(Has(later, tag + "a=1")) << later;
}

TEST(HttpWire, CookiesNotGivenUseThePlatformStore) {
  const std::string tag = NewTag();
  Text newCookies;
  Fetch(Lab().HttpBase() + "/lab/cookies?tag=" + tag, {.newCookies = &newCookies});
  // Without given cookies the separator is "; ", with a space, unlike the ";" of the test above.
  EXPECT_EQ(newCookies, tag + "a=1; " + tag + "b=2; " + tag + "old=deleted");
  const Text later = Fetch(Lab().HttpBase() + "/lab/echo?tag=" + tag);
  EXPECT_TRUE(Has(later, tag + "a=1")) << later;
  EXPECT_TRUE(Has(later, tag + "b=2")) << later;
  // The deleted cookie was reported to the caller but must not be sent again.
  EXPECT_FALSE(Has(later, tag + "old=")) << later;
}

TEST(HttpWire, CookiesGivenAreSentAndMerged) {
  const std::string tag = NewTag();
  Text cookies = tag + "old=9; " + tag + "c=3";
  const Text echo = Fetch(Lab().HttpBase() + "/lab/cookies?tag=" + tag, {.cookies = &cookies});
  EXPECT_TRUE(Has(echo, "Cookie: " + tag + "old=9; " + tag + "c=3\r\n")) << echo;
  // The new cookies a and b come first, then c, which the answer did not touch. The caller's old=9
  // is gone, because the answer set it to "deleted".
  EXPECT_EQ(cookies, tag + "a=1; " + tag + "b=2; " + tag + "c=3");
}

TEST(HttpWire, PostSendsTheFormBody) {
  Bytes bodyBytes;
  const Text echo = Fetch(Lab().HttpBase() + "/lab/echo?tag=" + NewTag(),
                          {.method = 1, .formBody = "user=a%20b&pass=%E4%BD", .bodyBytes = &bodyBytes});
  EXPECT_TRUE(Has(echo, "POST /lab/echo")) << echo;
  // The blank line before the body ties the match to the whole body. The escapes go out as given:
  // "%E4%BD", an incomplete UTF-8 character, is neither decoded nor mended.
  EXPECT_TRUE(echo.ends_with("\r\n\r\nuser=a%20b&pass=%E4%BD")) << echo;
  EXPECT_EQ(bodyBytes, "user=a%20b&pass=%E4%BD");
}

struct CharsetCase {
  const char* query;
  std::string tail;  // how the text ends
};

class HttpWireCharset : public testing::TestWithParam<CharsetCase> {};

// A tail in GBK means the answer was converted or was GBK already; a tail in UTF-8 means it was
// left as it came.
TEST_P(HttpWireCharset, Utf8AnswersAreConvertedOnlyWhenHinted) {
  const Text text = Fetch(Lab().HttpBase() + "/lab/text?" + GetParam().query);
  // The last bytes are printed in hex, since text in the wrong encoding would be unreadable in the
  // failure message.
  EXPECT_TRUE(text.ends_with(GetParam().tail)) << GetParam().query << ": " << Hex(Right(text, 8));
}

// The pair at=499 and at=500 fixes the border: the first is converted to GBK, the second stays
// UTF-8. The two gbk cases must come through unchanged, hint or no hint.
INSTANTIATE_TEST_SUITE_P(
    Charsets, HttpWireCharset,
    testing::Values(CharsetCase{"kind=utf8-body-hint", kGbk}, CharsetCase{"kind=utf8-upper-hint", kUtf8},
                    CharsetCase{"kind=utf8-header-hint", kGbk}, CharsetCase{"kind=utf8-at&at=499", kGbk},
                    CharsetCase{"kind=utf8-at&at=500", kUtf8}, CharsetCase{"kind=gbk-header-hint", kGbk},
                    CharsetCase{"kind=gbk-none", kGbk}));

// The server's body is seven bytes with a zero in the middle: as text it ends after "abc", as
// bytes all seven arrive.
TEST(HttpWire, ZeroByteEndsTheTextButNotTheBytes) {
  const std::string url = Lab().HttpBase() + "/lab/zero";
  EXPECT_EQ(Fetch(url), "abc");
  EXPECT_EQ(HttpFetchBytes(url, {}, Lab().Transport()), B("abc\0def"));
}

// noRedirect stops the transport from following, yet the routine follows a "301" by itself, adding
// the first request's path and query to the Location.
TEST(HttpWire, MovedToBareHostGetsTheFirstPathAndQuery) {
  const std::string tag = NewTag();
  Text raw;
  const Text echo =
      Fetch(Lab().HttpBase() + "/lab/moved?x=1&tag=" + tag, {.noRedirect = true, .rawHeaders = &raw});
  EXPECT_TRUE(Has(echo, "GET /lab/moved?x=1&tag=" + tag + " ")) << echo;
  EXPECT_TRUE(Has(echo, "Host: localhost:")) << echo;
  EXPECT_EQ(raw.rfind("HTTP/1.1 200", 0), 0u) << raw;
  // The first request and its follow-up both carry the tag, since the query is taken along.
  EXPECT_EQ(Lab().CountRequests("tag=" + tag), 2);
}

// The path is appended even when the Location already has one: "/lab/landing" plus
// "/lab/moved-to-path" gives "/lab/landing/lab/moved-to-path".
TEST(HttpWire, MovedToAPathStillGetsTheFirstPathAppended) {
  const std::string tag = NewTag();
  const Text echo = Fetch(Lab().HttpBase() + "/lab/moved-to-path?tag=" + tag, {.noRedirect = true});
  EXPECT_TRUE(Has(echo, "GET /lab/landing/lab/moved-to-path?tag=" + tag + " ")) << echo;
}

TEST(HttpWire, EndlessMovedIsBounded) {
  const std::string tag = NewTag();
  Text raw;
  Fetch(Lab().HttpBase() + "/lab/loop?tag=" + tag, {.noRedirect = true, .rawHeaders = &raw});
  // When the limit is reached the caller gets the last "301" itself, not an empty failure.
  EXPECT_EQ(raw.rfind("HTTP/1.1 301", 0), 0u) << raw;
  // The first request plus kMaxRedirects follow-ups; each repeats the query, so each is counted by
  // the tag.
  EXPECT_EQ(Lab().CountRequests("tag=" + tag), 1 + kMaxRedirects);
}

TEST(HttpWire, FoundIsFollowedByTheTransportUnlessNoRedirect) {
  const std::string tag = NewTag();
  Text raw, location;
  Text echo = Fetch(Lab().HttpBase() + "/lab/found?tag=" + tag, {.rawHeaders = &raw});
  EXPECT_TRUE(Has(echo, "GET /lab/landing/found ")) << echo;
  // The raw headers belong to the final answer, not to the "302" that led there.
  EXPECT_EQ(raw.rfind("HTTP/1.1 200", 0), 0u) << raw;

  const std::string tag2 = NewTag();
  // Unlike a "301", a "302" is not followed by the routine either: the caller gets its body, its
  // headers and the Location as a full address.
  echo = Fetch(Lab().HttpBase() + "/lab/found?tag=" + tag2,
               {.location = &location, .noRedirect = true, .rawHeaders = &raw});
  EXPECT_EQ(echo, "found");
  EXPECT_EQ(raw.rfind("HTTP/1.1 302", 0), 0u) << raw;
  EXPECT_EQ(location, Lab().HttpBase() + "/lab/landing/found");
  EXPECT_EQ(Lab().CountRequests("tag=" + tag2), 1);
}

// Redirects followed for the routine (not by the platform's client): a POST
// kept through a "307" with its body and cookie line, but never carried from
// https to http.
TEST(HttpWire, RedirectFromHttpsToHttpDropsTheBodyAndTheCookieLine) {
  // The http round is the control: it shows that body and cookie do survive a "307", so their
  // absence in the https round comes from the change of scheme.
  for (const bool fromHttps : {false, true}) {
    const std::string tag = NewTag();
    const std::string landing = Lab().HttpBase() + "/lab/echo?tag=" + tag;
    const std::string url = (fromHttps ? Lab().HttpsBase() : Lab().HttpBase()) +
                            "/lab/redirect?status=307&to=" + UrlEncode(landing);
    Text cookies = tag + "c=1";
    const Text echo = Fetch(url, {.method = 1, .formBody = "secret=" + tag, .cookies = &cookies});
    // Without its body the request also stops being a POST and arrives as a GET.
    EXPECT_EQ(echo.rfind((fromHttps ? "GET " : "POST ") + std::string("/lab/echo?tag=") + tag, 0), 0u)
        << echo;
    EXPECT_EQ(Has(echo, "Cookie: " + tag + "c=1"), !fromHttps) << echo;
    EXPECT_EQ(echo.ends_with("secret=" + tag), !fromHttps) << echo;
  }
}

// Neither the caller's Cookie or Authorization line nor a Referer naming
// the https address goes out over plain http: through the transport's own
// following ("307") and through the routine's "301" follow-up alike.
TEST(HttpWire, RedirectFromHttpsToHttpSendsNoCredentialsAndNoReferer) {
  for (const int status : {307, 301}) {
    for (const bool fromHttps : {false, true}) {
      const std::string tag = NewTag();
      // The routine appends the first path and query to a "301" Location.
      const std::string landing = Lab().HttpBase() + "/lab/landing/" + tag;
      const std::string url = (fromHttps ? Lab().HttpsBase() : Lab().HttpBase()) +
                              "/lab/redirect?status=" + std::to_string(status) + "&to=" + UrlEncode(landing);
      Text headers = "Authorization: Basic " + tag + "\r\nCookie: own" + tag + "=1";
      Text raw;
      // noRedirect decides who follows: the transport for the "307", the routine for the "301".
      const Text echo = Fetch(url, {.headers = &headers, .noRedirect = status == 301, .rawHeaders = &raw});
      // Must hold before the checks below mean anything: if the landing page was never reached,
      // the credentials would be missing from the echo for the wrong reason.
      ASSERT_TRUE(Has(echo, "GET /lab/landing/" + tag)) << status << " " << echo << raw;
      EXPECT_EQ(Has(echo, "Basic " + tag), !fromHttps) << status << " " << echo;
      EXPECT_EQ(Has(echo, "own" + tag + "=1"), !fromHttps) << status << " " << echo;
      EXPECT_EQ(Has(echo, "Referer:"), !fromHttps) << status << " " << echo;
      // Holds in both rounds: from http a Referer is sent, but it names an http address.
      EXPECT_FALSE(Has(echo, "Referer: https")) << status << " " << echo;
    }
  }
}

TEST(HttpWire, HttpsWithTheTrustedAuthority) {
  const Text echo = Fetch(Lab().HttpsBase() + "/lab/echo?tag=" + NewTag());
  EXPECT_TRUE(Has(echo, "GET /lab/echo?tag=")) << echo;
}

TEST(HttpWire, HttpsWithAnUntrustedCertificateFails) {
  const TransportFactory untrusting = Lab().UntrustingTransport();
  // An empty factory means that no transport without this trust can be had here, so the failure
  // cannot be provoked.
  if (!untrusting) GTEST_SKIP() << "the sandbox's authority is trusted by the whole test environment";
  Text raw;
  // A failed handshake shows as empty text and empty raw headers; nothing is thrown.
  EXPECT_EQ(HttpFetchText(Lab().HttpsBase() + "/lab/echo", {.rawHeaders = &raw}, untrusting), "");
  EXPECT_EQ(raw, "");
}

TEST(HttpWire, ProxyGetsTheWholeAddress) {
  const std::string tag = NewTag();
  const Text proxy = Lab().ProxyHostPort();
  // Names under ".example" are reserved and lead to no real host, so an echo can only have come by
  // way of the proxy.
  const Text echo = Fetch("http://vexo-proxied.example/lab/echo?tag=" + tag, {.proxy = &proxy});
  // WinINet names the port in the address, libcurl does not.
  EXPECT_TRUE(Has(echo, "GET http://vexo-proxied.example")) << echo;
  EXPECT_TRUE(Has(echo, "/lab/echo?tag=" + tag + " ")) << echo;
  EXPECT_TRUE(Has(echo, "Host: vexo-proxied.example\r\n")) << echo;
}

TEST(HttpWire, SlowAnswerTimesOut) {
  // The server waits 6000 ms against a receive limit of 1000 ms; the call then ends like any
  // failed one, with an empty text.
  const Text text = HttpFetchText(Lab().HttpBase() + "/lab/slow?ms=6000", {},
                                  Lab().Transport({.connectTimeoutMs = 1000, .receiveTimeoutMs = 1000}));
  EXPECT_EQ(text, "");
}

TEST(HttpWire, LongRawHeadersAreReadWhole) {
  const std::string tag = NewTag();
  Text raw, newCookies, location;
  Fetch(Lab().HttpBase() + "/lab/long-headers?n=60&tag=" + tag,
        {.newCookies = &newCookies, .location = &location, .rawHeaders = &raw});
  // Sixty cookie values of 90 characters are 5400 on their own, so the whole block must pass 5000.
  EXPECT_GT(raw.size(), 5000u);
  const TextList cookies = Split(newCookies, "; ");
  ASSERT_EQ(cookies.size(), 60u);
  // Numbering starts at 0, so k59 is the last of the sixty; its full value shows that the end was
  // not cut off.
  EXPECT_EQ(cookies.back(), tag + "k59=" + std::string(90, 'v'));
  EXPECT_EQ(location, Lab().HttpBase() + "/lab/landing/long");
}

// Each kind of request has a body cap that fits what it needs: past it the
// call is a failed one; a big body of a kind that allows it arrives whole.
TEST(HttpWire, BodiesPastTheirKindsCapFail) {
  // The sizes close in on each cap from the sides that matter: a picture's lies below 2 MB, an
  // answer's from 2 to below 9, a search page's from 7 to below 9, and a download takes at least
  // 9.
  const struct {
    RequestKind kind;
    int mb;
    bool arrives;
  } cases[] = {
      {RequestKind::kPicture, 2, false},   {RequestKind::kAnswer, 2, true},
      {RequestKind::kAnswer, 9, false},    {RequestKind::kSearchPage, 9, false},
      {RequestKind::kSearchPage, 7, true}, {RequestKind::kDownload, 9, true},
  };
  for (const auto& c : cases) {
    const std::string url = Lab().HttpBase() + "/lab/big?mb=" + std::to_string(c.mb);
    const Bytes body = HttpFetchBytes(url, {.kind = c.kind}, Lab().Transport());
    // A body past its cap gives no bytes at all, not the part that had arrived.
    EXPECT_EQ(body.size(), c.arrives ? static_cast<std::size_t>(c.mb) * 1024 * 1024 : 0u)
        << static_cast<int>(c.kind) << " " << c.mb;
  }
}

// While a call runs, what it holds of a big body (the body as it arrives, and
// its conversion to GBK) stays within three times the body's size. Printed
// as a figure; the server's own buffers share the process natively, hence
// the small allowance on top.
TEST(HttpWire, ACallHoldsAtMostThreeTimesItsBody) {
  constexpr std::size_t kMb = 1024 * 1024;
  const struct {
    const char* name;
    RequestKind kind;
    const char* query;
    std::size_t size;
    bool text;
  } cases[] = {
      {"answer at its cap", RequestKind::kAnswer, "mb=8", 8 * kMb, false},
      {"UTF-8 page at its cap", RequestKind::kSearchPage, "mb=8&text=utf8", 8 * kMb, true},
      {"download", RequestKind::kDownload, "mb=64", 64 * kMb, false},
  };
  for (const auto& c : cases) {
    const std::string url = Lab().HttpBase() + "/lab/big?" + c.query;
    // Read before the peak is reset, so that the difference below is what the call added and not
    // what the process held already.
    const std::size_t before = HeapBytesNow();
    ResetHeapPeak();
    std::size_t got = 0;
    if (c.text) {
      const Text page = HttpFetchText(url, {.kind = c.kind}, Lab().Transport());
      got = page.size();
      // For 8 MB this is 6 MB: each character shrinks from three bytes in UTF-8 to two in GBK, and
      // the four ASCII bytes stay.
      EXPECT_EQ(page.size(), c.size / 16 * 12) << c.name;  // 16 bytes of four characters and " ab " become 12
    } else {
      got = HttpFetchBytes(url, {.kind = c.kind}, Lab().Transport()).size();
      EXPECT_EQ(got, c.size) << c.name;
    }
    // The result may be freed by now; the peak still includes it.
    const std::size_t held = HeapPeak() - before;
    std::cout << "| " << c.name << " | " << c.size / kMb << " MB | peak " << held / kMb << " MB |" << std::endl;
    // The bound is 26 MB for the 8 MB bodies and 194 MB for the 64 MB download.
    EXPECT_LE(held, 3 * c.size + 2 * kMb) << c.name << ": got " << got;
  }
}

TEST(HttpWire, HugeBodyArrivesWhole) {
  const Bytes body = HttpFetchBytes(Lab().HttpBase() + "/lab/big?mb=64", {.kind = RequestKind::kDownload},
                                    Lab().Transport());
  // Has to stop the test on a mismatch, because the offsets below would lie outside a shorter
  // body.
  ASSERT_EQ(body.size(), 64u * 1024 * 1024);
  // The server's pattern repeats every 65536 bytes, so the offsets take both sides of the first
  // seam and both ends of the body. Offsets 0 and 65536 hold 1; offset 65535 and the last byte
  // hold 250, the low byte of 65535 * 7 + 1.
  for (const std::size_t at : {std::size_t{0}, std::size_t{65535}, std::size_t{65536}, body.size() - 1})
    EXPECT_EQ(static_cast<unsigned char>(body[at]), static_cast<unsigned char>((at % 65536) * 7 + 1)) << at;
}

}  // namespace
}  // namespace vexo::test
