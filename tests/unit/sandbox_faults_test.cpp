// The sandbox's faults: which answers get one is fixed by the seed, about
// the share asked for, every kind drawn; and each kind does to a live answer
// what it names.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <future>
#include <map>
#include <string>
#include <thread>

#include "sandbox/sandbox.h"
#include "web/request_limits.h"

namespace vexo::sandbox {
namespace {

// Tests the faults first as a pure calculation and then on a running sandbox. FaultFor maps a
// seed, a service, an answer's number and a percentage to one fault, and the same input gives the
// same fault. The live tests depend on that: they set seed and share through the admin port, then
// call FaultFor themselves to learn what the next answer must suffer. This works as long as the
// test's count of requests keeps in step with the server's count of answers.
TEST(FaultDraw, TheSeedFixesTheFaultsAndTheShareIsAboutTheOneAsked) {
  constexpr int kAnswers = 20000;
  std::map<FaultKind, int> kinds;
  int faults = 0, differ = 0;
  for (int i = 0; i < kAnswers; ++i) {
    const Fault fault = FaultFor(7, "cloud-api", i, 20);
    const Fault again = FaultFor(7, "cloud-api", i, 20);
    ASSERT_EQ(fault.kind, again.kind) << i;
    ASSERT_EQ(fault.delayMs, again.delayMs) << i;
    if (fault.kind != FaultKind::kNone) ++faults;
    ++kinds[fault.kind];
    if (fault.kind == FaultKind::kDelay) {
      EXPECT_GE(fault.delayMs, 500);
      EXPECT_LE(fault.delayMs, 3000);
    }
    // Two comparisons a round, 40000 in all. With independent draws at 20 percent both sides are
    // faultless in about 64 of 100 pairs, so some 14000 should differ, far above the 4000 asked
    // for below.
    if (FaultFor(8, "cloud-api", i, 20).kind != fault.kind) ++differ;
    if (FaultFor(7, "passport", i, 20).kind != fault.kind) ++differ;
    EXPECT_EQ(FaultFor(7, "cloud-api", i, 0).kind, FaultKind::kNone);
  }
  // 4000 expected, give or take 400. That is about seven standard deviations for 20000 draws, and
  // as the seed is fixed the result is the same in each run.
  EXPECT_NEAR(faults, kAnswers / 5, kAnswers / 50);
  // Starts at 1 to leave out kNone, which kFaultKinds counts as well.
  for (int k = 1; k < kFaultKinds; ++k) EXPECT_GT(kinds[static_cast<FaultKind>(k)], 50) << k;
  EXPECT_GT(differ, kAnswers / 5) << "another seed or service draws the same faults";
  EXPECT_EQ(FaultFor(7, "cloud-api", 3, 100).kind == FaultKind::kNone, false);
}

// A silence costs the client its deadline for the service's requests and
// only about that: a run's time goes by it.
TEST(FaultDraw, ASilenceLastsASecondPastTheDeadlineOfTheServicesRequests) {
  const struct {
    const char* service;
    RequestKind kind;
  } cases[] = {{"provider1", RequestKind::kSearchPage},
               {"provider5", RequestKind::kSearchPage},
               {"cloud-api", RequestKind::kAnswer},
               {"passport", RequestKind::kAnswer},
               {"notice", RequestKind::kAnswer}};
  for (const auto& c : cases) {
    const long deadline = static_cast<long>(CallDeadline(c.kind).count());
    EXPECT_GT(SilenceMs(c.service), deadline) << c.service;
    EXPECT_LE(SilenceMs(c.service), deadline + 1000) << c.service;
    int silences = 0;
    for (int i = 0; i < 2000; ++i)
      if (const Fault fault = FaultFor(1, c.service, i, 100); fault.kind == FaultKind::kSilence) {
        EXPECT_EQ(fault.delayMs, SilenceMs(c.service)) << c.service;
        ++silences;
      }
    // Guards the check in the loop, which would pass unnoticed if no silence were drawn.
    EXPECT_GT(silences, 0) << c.service;
  }
}

TEST(FaultDraw, GarbageAndOtherEncoding) {
  const std::string garbage = GarbageBytes(256, 42);
  EXPECT_EQ(garbage.size(), 256u);
  EXPECT_EQ(garbage, GarbageBytes(256, 42));
  EXPECT_NE(garbage, GarbageBytes(256, 43));
  // UTF-16 with the low byte first: two mark bytes and five characters of two bytes make 12. The
  // length is passed because the text contains zero bytes.
  EXPECT_EQ(InOtherEncoding("{\"a\"}"), std::string("\xFF\xFE{\0\"\0a\0\"\0}\0", 12));
}

class SandboxFaults : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sandbox.Start()); }
  void TearDown() override { sandbox.Stop(); }

  std::string Admin(const std::string& target) {
    httplib::Client client("127.0.0.1", sandbox.AdminPort());
    const auto answer = client.Get(target.c_str());
    // A failed request becomes a text of its own, so the comparisons in the tests fail and show
    // it.
    return answer ? answer->body : "<no answer>";
  }

  // Without fixed ports the tests have to ask for them through Port and AdminPort. Each test gets
  // a new fixture and so a sandbox of its own.
  Sandbox sandbox{SandboxOptions{.fixedPorts = false, .caDir = {}}};
};

// Every answer faulty: each of the notice's answers does what the draw for
// its number says, and the admin port counts them.
TEST_F(SandboxFaults, EachKindDoesToTheAnswerWhatItNames) {
  // Must be the seed in the admin address below, because the expected faults are drawn from it.
  constexpr std::uint64_t kSeed = 11;
  ASSERT_EQ(Admin("/admin/faults?seed=11&percent=100"), "0\n");
  const std::string page = [&] {
    // The whole page is fetched with faults off, as the measure for the damaged ones. This fetch
    // must not use up an answer number, since the loop below starts at 0.
    sandbox.Find("notice")->Set(kFaultPercentKey, "0");
    httplib::Client client("127.0.0.1", sandbox.Port("notice"));
    const auto answer = client.Get("/SOFT/Main.html");
    sandbox.Find("notice")->Set(kFaultPercentKey, "100");
    return answer ? answer->body : "";
  }();
  ASSERT_FALSE(page.empty());
  std::map<FaultKind, int> seen;
  int index = 0;
  // Ends once each kind except kNone has been seen, or after 200 answers. Each round makes exactly
  // one request, which keeps index equal to the server's number for the answer.
  for (; seen.size() < kFaultKinds - 1 && index < 200; ++index) {
    const Fault fault = FaultFor(kSeed, "notice", index, 100);
    ++seen[fault.kind];
    httplib::Client client("127.0.0.1", sandbox.Port("notice"));
    // One second is enough to see that a silence sends nothing; ten leave room for the longest
    // delay of 3000 ms.
    client.set_read_timeout(std::chrono::seconds(fault.kind == FaultKind::kSilence ? 1 : 10));
    // Filled by the callbacks, so the bytes and the announced length are known even when the
    // request ends as a failure.
    std::string received;
    size_t announced = 0;
    const auto started = std::chrono::steady_clock::now();
    const auto answer = client.Get(
        "/SOFT/Main.html", httplib::Headers{},
        [&](const httplib::Response& res) {
          announced = res.get_header_value<size_t>("Content-Length");
          return true;
        },
        [&](const char* data, size_t size) {
          received.append(data, size);
          // Returning false breaks off the transfer. The request then counts as failed, so the
          // oversize case checks the sizes and not the answer.
          return received.size() < 1024 * 1024;  // enough to tell an oversize body
        });
    const auto took = std::chrono::steady_clock::now() - started;
    const std::string what = std::string(FaultName(fault.kind)) + " at answer " + std::to_string(index);
    switch (fault.kind) {
      case FaultKind::kReset:
      case FaultKind::kSilence:
        EXPECT_FALSE(answer) << what;
        EXPECT_TRUE(received.empty()) << what;
        break;
      case FaultKind::kStatus500:
      case FaultKind::kStatus503:
        ASSERT_TRUE(answer) << what;
        EXPECT_EQ(answer->status, fault.kind == FaultKind::kStatus500 ? 500 : 503) << what;
        break;
      case FaultKind::kCutHalf:
        // The header promises the full page but half of it comes, which the client reports as a
        // failure: of 1000 bytes announced, 500 arrive.
        EXPECT_FALSE(answer) << what;
        EXPECT_EQ(announced, page.size()) << what;
        EXPECT_EQ(received, page.substr(0, page.size() / 2)) << what;
        break;
      case FaultKind::kGarbage:
        ASSERT_TRUE(answer) << what;
        // The draw is the seed of the garbage, so the test can make the same bytes again.
        EXPECT_EQ(received, GarbageBytes(page.size(), fault.draw)) << what;
        break;
      case FaultKind::kOtherEncoding:
        ASSERT_TRUE(answer) << what;
        EXPECT_EQ(received, InOtherEncoding(page)) << what;
        break;
      case FaultKind::kOversize:
        EXPECT_EQ(announced, kOversizeBytes) << what;
        EXPECT_GE(received.size(), 1024u * 1024) << what;
        break;
      case FaultKind::kDelay:
        ASSERT_TRUE(answer) << what;
        EXPECT_EQ(received, page) << what;
        EXPECT_GE(took, std::chrono::milliseconds(fault.delayMs)) << what;
        break;
      case FaultKind::kNone:
        ADD_FAILURE() << "no fault at " << what;
        break;
    }
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kFaultKinds - 1)) << "not every kind came in 200 answers";
  // The first line of the admin reply is the number of faults made. After the last round index has
  // been raised once more and equals the number of requests.
  EXPECT_EQ(Admin("/admin/faults").substr(0, Admin("/admin/faults").find('\n')), std::to_string(index));
  // Turned off, the answers are whole again.
  ASSERT_EQ(Admin("/admin/faults?seed=11&percent=0"), "0\n");
  httplib::Client client("127.0.0.1", sandbox.Port("notice"));
  const auto answer = client.Get("/SOFT/Main.html");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, page);
}

// A reset is a fresh start for the next test: a silence drawn before it does
// not go on holding its server thread (and the next test's connections
// waiting behind it) for the rest of its time.
TEST_F(SandboxFaults, AResetEndsTheSilencesInProgress) {
  // Looks for the first seed whose answer number 0 is a silence, so that a single request is
  // enough.
  std::uint64_t seed = 1;
  while (FaultFor(seed, "notice", 0, 100).kind != FaultKind::kSilence) ++seed;
  ASSERT_EQ(Admin("/admin/faults?seed=" + std::to_string(seed) + "&percent=100"), "0\n");
  // On a thread of its own, because the request blocks while this thread asks for the reset.
  auto silent = std::async(std::launch::async, [&] {
    httplib::Client client("127.0.0.1", sandbox.Port("notice"));
    // Were the silence to go on, the client would give up first and the result would be -1 instead
    // of 200.
    client.set_read_timeout(std::chrono::seconds(20));  // well short of the silence
    const auto answer = client.Get("/SOFT/Main.html");
    return answer ? answer->status : -1;
  });
  // The request has come in and its silence begun.
  for (int i = 0; i < 200 && Admin("/admin/faults").substr(0, 2) != "1\n"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  // The wait above gives up after 200 tries of 25 ms, about five seconds. A reset sent before the
  // silence began would prove nothing.
  ASSERT_EQ(Admin("/admin/faults").substr(0, 2), "1\n");
  ASSERT_EQ(Admin("/admin/reset"), "ok");
  EXPECT_EQ(silent.get(), 200) << "the silence outlived the reset";
}

}  // namespace
}  // namespace vexo::sandbox
