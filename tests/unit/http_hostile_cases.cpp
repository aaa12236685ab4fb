// The request routine against servers that misbehave on purpose (the
// sandbox's hostile lab): each call must come back within its deadline plus a
// margin, with no answer or the last redirect's, and leave its worker free
// for the next request. A call that never returns is the fault here, so the
// bound itself is asserted. Natively through libcurl, under Wine through WinINet.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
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
  const char* text;  // what the call returns: nothing, or the last redirect's own body
  int requests;      // how many the server may see at most; 0: not counted
};

void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.name;
}

class HttpHostile : public testing::TestWithParam<HostileCase> {};

TEST_P(HttpHostile, CallReturnsWithinItsDeadlineAndTheWorkerIsFreeAgain) {
  const HostileCase& c = GetParam();
  static std::mt19937_64 random(std::random_device{}());
  std::string tag = "h";  // built up in steps: mingw's GCC 12 warns wrongly on "h" + text
  tag += std::to_string(random() % 1000000000000ull);
  const std::string url = std::string(c.tls ? "https://127.0.0.1:" : "http://127.0.0.1:") +
                          std::to_string(Lab().HostilePort()) + c.path + "?tag=" + tag;
  const std::string echoUrl = Lab().HttpBase() + "/lab/echo?after=" + tag;
  const TransportFactory transport = Lab().Transport();

  // One worker, two jobs: the hostile call, then an ordinary one.
  std::promise<Text> hostile, after;
  std::future<Text> hostileDone = hostile.get_future(), afterDone = after.get_future();
  const auto began = std::chrono::steady_clock::now();
  std::thread worker([&, transport] {
    hostile.set_value(
        HttpFetchText(url, {.noRedirect = c.noRedirect, .shorterDeadline = c.deadline}, transport));
    after.set_value(HttpFetchText(echoUrl, {}, transport));
  });
  const bool returned = hostileDone.wait_for(c.deadline + kMargin) == std::future_status::ready;
  const auto took = std::chrono::steady_clock::now() - began;
  if (!returned) {
    worker.detach();  // stuck for good: the fault this test is for
    FAIL() << c.name << " still running after " << (c.deadline + kMargin).count() << " ms";
  }
  EXPECT_EQ(hostileDone.get(), c.text) << c.name;
  EXPECT_LT(took, c.deadline + kMargin) << c.name;
  ASSERT_EQ(afterDone.wait_for(30s), std::future_status::ready) << c.name;
  worker.join();
  EXPECT_NE(afterDone.get().find("GET /lab/echo?after=" + tag), std::string::npos) << c.name;
  if (c.requests == 0) return;  // the tag travels inside a handshake that never ends
  const int seen = Lab().CountRequests("tag=" + tag);
  EXPECT_GE(seen, 1) << c.name;
  EXPECT_LE(seen, c.requests) << c.name;
}

constexpr int kChain = 1 + kMaxRedirects;

// name, path, TLS, noRedirect, deadline, what comes back, requests at most.
INSTANTIATE_TEST_SUITE_P(
    Servers, HttpHostile,
    testing::Values(HostileCase{"trickle_body", "/hostile/trickle-body", false, false, 2000ms, "", 1},
                    HostileCase{"trickle_header", "/hostile/trickle-header", false, false, 2000ms, "", 1},
                    HostileCase{"silent", "/hostile/silent", false, false, 2000ms, "", 1},
                    HostileCase{"tls_handshake_never_ends", "/hostile/tls-stall", true, false, 2000ms, "", 0},
                    HostileCase{"endless_302", "/hostile/endless-302", false, false, 20000ms, "loop", kChain},
                    HostileCase{"endless_301", "/hostile/endless-301", false, false, 20000ms, "loop", kChain},
                    HostileCase{"endless_301_routine_follow_ups", "/hostile/endless-301", false, true,
                                20000ms, "loop", kChain},
                    // Long enough that the body cap, not the deadline, ends it on a fast line.
                    HostileCase{"endless_body", "/hostile/endless-body", false, false, 10000ms, "", 1},
                    HostileCase{"huge_header", "/hostile/huge-header", false, false, 10000ms, "", 1}),
    [](const testing::TestParamInfo<HostileCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vexo::test
