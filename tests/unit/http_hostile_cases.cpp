// The request routine against servers that misbehave on purpose (the
// sandbox's hostile lab): each call must come back within its deadline plus a
// margin, with no answer or the last redirect's, and leave its worker free
// for the next request. A call that never returns is the fault here, so the
// bound itself is asserted; no cookie of a failed answer may travel on, and
// no body may reach the platform's web cache. The time, the CPU the process
// spends in the second after the call returned, its peak memory and the cache
// bytes are printed as the table's figures. Natively through libcurl, under
// Wine through WinINet.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <iostream>
#include <random>
#include <thread>

#include "http_lab.h"
#include "web/text.h"

namespace vexo::test {
namespace {

using namespace std::chrono_literals;

// Generous: a loaded CI machine, Wine's start-up of a helper thread.
constexpr auto kMargin = 8s;

struct HostileCase {
  const char* name;
  const char* path;
  bool tls;
  bool noRedirect;
  std::chrono::milliseconds deadline;
  // What the call returns: nothing, or the last redirect's own body; one
  // beginning with "GET " is a piece of the echo of the request a redirect
  // led to, which must carry no Cookie line.
  const char* text;
  int requests;  // how many the server may see at most; 0: not counted
  // The answer's header block holds a NUL: a transport that takes no such
  // answer returns nothing instead of `text`.
  bool nulInHeaders = false;
  // The NUL is in the Location line: where the platform drops the rest of
  // that line unseen, what remains cannot be told from a whole Location.
  bool nulInLocation = false;
  // Both calls carry a cookie text of their own, as the cloud requests do.
  bool cookieText = false;
  // The call goes to the sandbox's TLS server instead ("{hostile}" in the
  // path is the lab's port), after `prime` there has filled the store.
  bool sandboxTls = false;
  const char* prime = nullptr;
  // The call goes to this host through the lab as HTTP proxy, and the
  // ordinary call after it to `afterHost`'s landing page the same way.
  const char* host = nullptr;
  const char* afterHost = nullptr;
};

void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.name;
}

class HttpHostile : public testing::TestWithParam<HostileCase> {};

// Built up in steps: mingw's GCC 12 warns wrongly on a short literal + text.
std::string CookiePrefix(const std::string& tag) {
  std::string prefix = "ck";
  prefix += tag;
  return prefix;
}

std::string Expand(std::string text, const std::string& tag) {
  for (const auto& [key, value] :
       {std::pair<std::string, std::string>{"{hostile}", std::to_string(Lab().HostilePort())},
        {"{tag}", tag}}) {
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
      text.replace(at, key.size(), value);
  }
  return text;
}

std::string UrlOf(const HostileCase& c, const std::string& tag) {
  const std::string path = Expand(c.path, tag);
  std::string base;
  if (c.sandboxTls)
    base = Lab().HttpsBase();
  else if (c.host)
    base = "http://" + Expand(c.host, tag);
  else
    base =
        std::string(c.tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(Lab().HostilePort());
  return base + path + (path.find('?') == std::string::npos ? "?tag=" : "&tag=") + tag;
}

// What no answer may leave behind in a later request: the servers' cookies
// (named "ck" and the tag) and the header lines they tried to inject.
void ExpectNothingCarried(const HostileCase& c, const Text& text, const std::string& tag) {
  EXPECT_EQ(text.find(CookiePrefix(tag)), std::string::npos) << c.name << ": " << text.substr(0, 2000);
  EXPECT_EQ(text.find("X-Injected"), std::string::npos) << c.name << ": " << text.substr(0, 2000);
}

TEST_P(HttpHostile, CallReturnsWithinItsDeadlineAndTheWorkerIsFreeAgain) {
  const HostileCase& c = GetParam();
  using Nul = HttpLab::NulInHeaders;
  if (c.nulInLocation && Lab().NulHandling() == Nul::kCutUnseen)
    GTEST_SKIP() << "the platform drops what follows a NUL in a header line before any call shows it";
  static std::mt19937_64 random(std::random_device{}());
  std::string tag = "h";  // built up in steps: mingw's GCC 12 warns wrongly on "h" + text
  tag += std::to_string(random() % 1000000000000ull);
  const std::string url = UrlOf(c, tag);
  const Text proxy = Lab().HostileProxy();
  const std::string echoUrl = c.afterHost
                                  ? std::string("http://") + c.afterHost + "/hostile/landing?after=" + tag
                                  : Lab().HttpBase() + "/lab/echo?after=" + tag;
  const TransportFactory transport = Lab().Transport();
  if (c.prime) {
    ASSERT_FALSE(HttpFetchText(Lab().HttpsBase() + Expand(c.prime, tag), {}, transport).empty());
  }
  Text cookies;
  const HttpArgs hostileArgs{.cookies = c.cookieText ? &cookies : nullptr,
                             .noRedirect = c.noRedirect,
                             .proxy = c.host ? &proxy : nullptr,
                             .shorterDeadline = c.deadline};
  const HttpArgs afterArgs{.cookies = c.cookieText ? &cookies : nullptr,
                           .proxy = c.afterHost ? &proxy : nullptr};

  // One worker, two jobs: the hostile call, then an ordinary one.
  std::promise<Text> hostile, after;
  std::promise<void> measured;
  std::future<Text> hostileDone = hostile.get_future(), afterDone = after.get_future();
  const auto began = std::chrono::steady_clock::now();
  std::thread worker([&, transport, go = measured.get_future()] {
    hostile.set_value(HttpFetchText(url, hostileArgs, transport));
    go.wait();
    after.set_value(HttpFetchText(echoUrl, afterArgs, transport));
  });
  const bool returned = hostileDone.wait_for(c.deadline + kMargin) == std::future_status::ready;
  const auto took = std::chrono::steady_clock::now() - began;
  if (!returned) {
    measured.set_value();
    worker.detach();  // stuck for good: the fault this test is for
    FAIL() << c.name << " still running after " << (c.deadline + kMargin).count() << " ms";
  }
  // What the process still spends on the call once it has returned (an
  // abandoned exchange that goes on by itself).
  const auto cpuAtReturn = ProcessCpuTime();
  std::this_thread::sleep_for(1s);
  const auto cpuAfter = ProcessCpuTime() - cpuAtReturn;
  measured.set_value();
  const std::uint64_t cached = Lab().CacheBytes(tag);
  std::cout << "| " << c.name << " | " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
            << " ms | " << cpuAfter.count() << " ms | " << PeakMemoryBytes() / (1024 * 1024) << " MB | "
            << cached << " B |" << std::endl;
  const Text result = hostileDone.get();
  const std::string_view expected = c.nulInHeaders && Lab().NulHandling() == Nul::kNoAnswer ? "" : c.text;
  if (expected.starts_with("GET ")) {
    EXPECT_NE(result.find(expected), std::string::npos) << c.name << ": " << result;
    EXPECT_EQ(result.find("Cookie:"), std::string::npos) << c.name << ": " << result;
  } else {
    EXPECT_EQ(result, expected) << c.name;
  }
  ExpectNothingCarried(c, result, tag);
  EXPECT_LT(took, c.deadline + kMargin) << c.name;
  EXPECT_EQ(cached, 0u) << c.name;
  ASSERT_EQ(afterDone.wait_for(30s), std::future_status::ready) << c.name;
  worker.join();
  const Text echo = afterDone.get();
  EXPECT_NE(echo.find("after=" + tag), std::string::npos) << c.name << ": " << echo.substr(0, 2000);
  // No cookie of a failed answer, nor one with a control character, is kept.
  ExpectNothingCarried(c, echo, tag);
  if (c.requests == 0) return;  // the tag travels inside a handshake that never ends
  const int seen = Lab().CountRequests("tag=" + tag);
  EXPECT_GE(seen, 1) << c.name;
  EXPECT_LE(seen, c.requests) << c.name;
}

constexpr int kChain = 1 + kMaxRedirects;

// name, path, TLS, noRedirect, deadline, what comes back, requests at most; then
// NUL in the headers, NUL in the Location, cookie text, sandbox TLS, prime,
// proxied host, after host.
INSTANTIATE_TEST_SUITE_P(
    Servers, HttpHostile,
    testing::Values(
        HostileCase{"trickle_body", "/hostile/trickle-body", false, false, 2000ms, "", 1},
        HostileCase{"trickle_header", "/hostile/trickle-header", false, false, 2000ms, "", 1},
        HostileCase{"silent", "/hostile/silent", false, false, 2000ms, "", 1},
        HostileCase{"tls_handshake_never_ends", "/hostile/tls-stall", true, false, 2000ms, "", 0},
        HostileCase{"endless_302", "/hostile/endless-302", false, false, 20000ms, "loop", kChain},
        HostileCase{"endless_301", "/hostile/endless-301", false, false, 20000ms, "loop", kChain},
        HostileCase{"endless_301_routine_follow_ups", "/hostile/endless-301", false, true, 20000ms, "loop",
                    kChain},
        // Long enough that the body cap, not the deadline, ends it on a fast line.
        HostileCase{"endless_body", "/hostile/endless-body", false, false, 10000ms, "", 1},
        // A body shorter than its length is no answer, and its cookie is not kept.
        HostileCase{"short_body_2gb", "/hostile/short-body?len=2147483648", false, false, 3000ms, "", 1},
        HostileCase{"short_body_10e18", "/hostile/short-body?len=1000000000000000000", false, false, 3000ms,
                    "", 1},
        HostileCase{"short_body_overflowing", "/hostile/short-body?len=99999999999999999999999", false, false,
                    3000ms, "", 1},
        HostileCase{"short_body_cut", "/hostile/short-body?len=100", false, false, 3000ms, "", 1},
        HostileCase{"half_page_then_stall", "/hostile/half-page", false, false, 3000ms, "", 1},
        // Not followed: the answer itself comes back, and the server sees one request.
        HostileCase{"cr_in_location", "/hostile/cr-location", false, false, 3000ms, "moved", 1},
        HostileCase{"cr_in_moved_routine_follow_up", "/hostile/cr-moved", false, true, 3000ms, "moved", 1},
        HostileCase{"cookies_then_abandoned", "/hostile/cookie-abandon", false, false, 3000ms, "", 1},
        // Cookies holding CR, DEL, 0x01 or NUL are dropped from the caller's cookie
        // text: neither the next request nor the routine's own follow-up sends them.
        HostileCase{"control_characters_in_cookies", "/hostile/cr-cookie", false, false, 3000ms, "cookie", 1,
                    false, false, true},
        HostileCase{"control_characters_in_cookies_moved", "/hostile/cr-cookie?moved=1", false, true, 3000ms,
                    "GET /hostile/landing/hostile/cr-cookie?moved=1", 2, false, false, true},
        HostileCase{"nul_in_cookie", "/hostile/cr-cookie?nul=1", false, false, 3000ms, "cookie", 1, true,
                    false, true},
        // A redirect whose body is cut is not followed, and its cookie not kept.
        HostileCase{"short_body_302", "/hostile/short-302", false, false, 3000ms, "", 1},
        // From https to http: no Cookie line from the store, plain or secure.
        HostileCase{"https_to_http_302",
                    "/lab/redirect?status=302&to=http://localhost:{hostile}/hostile/landing", false, false,
                    5000ms, "GET /hostile/landing", 1, false, false, false, true,
                    "/lab/cookies?secure=1&tag=ck{tag}"},
        HostileCase{"https_to_http_moved_routine_follow_up",
                    "/lab/redirect?status=301&to=http://localhost:{hostile}", false, true, 5000ms,
                    "GET /lab/redirect?status=301", 2, false, false, false, true,
                    "/lab/cookies?secure=1&tag=ck{tag}"},
        // A Domain that is a public suffix is refused: the cookie goes nowhere else.
        HostileCase{"public_suffix_domain", "/hostile/domain-cookie?domain=co.uk", false, false, 3000ms,
                    "cookie", 1, false, false, false, false, nullptr, "www.example.co.uk", "evil.co.uk"},
        HostileCase{"public_suffix_private_domain", "/hostile/domain-cookie?domain=github.io", false, false,
                    3000ms, "cookie", 1, false, false, false, false, nullptr, "one.github.io",
                    "two.github.io"},
        // A Location holding a NUL is not followed, nor cut at the NUL.
        HostileCase{"nul_in_location", "/hostile/nul-location", false, false, 3000ms, "moved", 1, true, true},
        HostileCase{"nul_in_moved_routine_follow_up", "/hostile/nul-location?moved=1", false, true, 3000ms,
                    "moved", 1, true, true},
        // IPv6 literals, with the port and without (the scheme's, reached through the proxy).
        HostileCase{"ipv6_302_with_port", "/hostile/to-ipv6?port=1", false, false, 3000ms,
                    "GET /hostile/landing", 1},
        HostileCase{"ipv6_moved_with_port_routine_follow_up", "/hostile/to-ipv6?moved=1&port=1", false, true,
                    3000ms, "GET /hostile/to-ipv6?moved=1&port=1", 2},
        HostileCase{"ipv6_302_without_port", "/hostile/to-ipv6", false, false, 3000ms, "GET http://[::1]", 1,
                    false, false, false, false, nullptr, "127.0.0.1:{hostile}"},
        HostileCase{"ipv6_moved_without_port_routine_follow_up", "/hostile/to-ipv6?moved=1", false, true,
                    3000ms, "GET http://[::1]", 2, false, false, false, false, nullptr,
                    "127.0.0.1:{hostile}"},
        // Last: Wine's WinINet goes on reading an endless header block after the
        // call has left it (closing the handle does not cancel the read there,
        // as it does on Windows), which would weigh on every row after it.
        HostileCase{"huge_header", "/hostile/huge-header", false, false, 10000ms, "", 1}),
    [](const testing::TestParamInfo<HostileCase>& p) { return std::string(p.param.name); });

// A whole answer with thousands of cookies: the store keeps a browser's
// bound for one host, and the next request's Cookie line stays small.
TEST(HttpHostileCookies, AFloodIsKeptWithinTheBoundsOfOneHost) {
  static std::mt19937_64 random(std::random_device{}());
  std::string tag = "f";
  tag += std::to_string(random() % 1000000000000ull);
  std::string base = "http://127.0.0.1:";
  base += std::to_string(Lab().HostilePort());
  std::string flood = base;
  flood += "/hostile/cookie-flood?n=2000&tag=";
  flood += tag;
  std::string echoPath = "/hostile/";
  echoPath += tag;
  echoPath += "/echo";
  const TransportFactory transport = Lab().Transport();
  EXPECT_EQ(HttpFetchText(flood, {}, transport), "flooded");
  const Text echo = HttpFetchText(base + echoPath, {}, transport);
  ASSERT_NE(echo.find(echoPath), std::string::npos) << echo;
  const std::string prefix = CookiePrefix(tag);
  std::size_t sent = 0;
  for (std::size_t at = echo.find(prefix); at != std::string::npos; at = echo.find(prefix, at + 1)) ++sent;
  EXPECT_GE(sent, 1u) << echo;
  EXPECT_LE(sent, 50u) << echo;
  EXPECT_LT(echo.size(), 50u * 64 + 2000) << echo;
}

}  // namespace
}  // namespace vexo::test
