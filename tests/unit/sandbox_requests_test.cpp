// What the sandbox records of each request, and which sessions its cloud
// takes as logged in.
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>
#include <vector>

#include "sandbox/sandbox.h"

namespace vexo::sandbox {
namespace {

// Each test works on a sandbox of its own, started in SetUp and stopped in TearDown, so log
// entries, sessions and settings made by one test cannot reach the next. Requests travel over real
// HTTP on the loopback address, and the tests then read the sandbox's log or the answer's body to
// see what it made of them.
class SandboxRequests : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sandbox.Start()); }
  void TearDown() override { sandbox.Stop(); }

  // An empty cookie sends no Cookie header at all, which is how a client that never logged in
  // looks. The result is false only when no answer arrived; a 404 still counts as one.
  httplib::Result Post(const std::string& service, const std::string& target, const std::string& body,
                       const std::string& cookie = {}) {
    httplib::Client client("127.0.0.1", sandbox.Port(service));
    httplib::Headers headers;
    if (!cookie.empty()) headers.emplace("Cookie", cookie);
    return client.Post(target, headers, body, "application/x-www-form-urlencoded");
  }
  // Gives back the body whatever the status, because the session test tells a refusal by the text
  // in it.
  std::string ListTasks(const std::string& cookie) {
    const auto result = Post("cloud-api", "/rest/2.0/services/cloud_dl?app_id=250528&clienttype=8",
                             "method=list_task&start=0&limit=100", cookie);
    return result ? result->body : "<no answer>";
  }

  // The ports are not fixed here, so a client has to ask Port() after Start. SandboxPorts below
  // uses the default options instead, where two sandboxes want the same ports.
  Sandbox sandbox{SandboxOptions{.fixedPorts = false, .caDir = {}}};
};

TEST_F(SandboxRequests, TheLogKeepsEachPostsBodyInOrderOfArrival) {
  ScriptedAnswer scripted;
  scripted.body = "scripted";
  sandbox.Scripted().Add("notice", "/scripted", scripted);
  struct Case {
    const char* service;
    const char* target;
    const char* body;
    const char* logged;  // what the log holds as the body
  };
  const Case cases[] = {
      {"cloud-api", "/rest/2.0/services/cloud_dl?x=1", "method=add_task&source_url=magnet%3A%3F",
       "method=add_task&source_url=magnet%3A%3F"},
      {"cloud-api", "/api/filemanager?opera=delete", "filelist=[\"/Vexo\"]", "filelist=[\"/Vexo\"]"},
      {"notice", "/no/route/here", "a=1&b=2", "a=1&b=2"},  // answered 404
      // A scripted answer is given before the body is read: it is not kept.
      {"notice", "/scripted", "c=3", ""},
      {"cloud-api", "/api/filemanager?opera=delete", "", ""},
  };
  // Post returns only once the answer is in, so the requests arrive in table order. Only an answer
  // is asked for, not its status, which lets the 404 row through.
  for (const Case& c : cases) ASSERT_TRUE(Post(c.service, c.target, c.body)) << c.target;
  const std::vector<RecordedRequest> log = sandbox.Log().All();
  // Must stop the test on a mismatch, because the loop below indexes cases by the log's positions.
  ASSERT_EQ(log.size(), std::size(cases));
  for (std::size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(log[i].service, cases[i].service);
    EXPECT_EQ(log[i].method, "POST");
    EXPECT_EQ(log[i].target, cases[i].target);
    EXPECT_EQ(log[i].body, cases[i].logged) << cases[i].target;
  }
  // After Clear the log starts over: the next request is entry 0, not entry 5.
  sandbox.Log().Clear();
  ASSERT_TRUE(Post("notice", "/after", "d=4"));
  ASSERT_EQ(sandbox.Log().All().size(), 1u);
  EXPECT_EQ(sandbox.Log().All()[0].body, "d=4");
}

TEST(SandboxPorts, ASecondSandboxOnTheSamePortsIsRefusedAndTheFirstKeepsThem) {
  Sandbox first{SandboxOptions{}};
  ASSERT_TRUE(first.Start());
  Sandbox second{SandboxOptions{}};
  // The first sandbox must already be running, or there would be no busy port for the second to
  // meet.
  EXPECT_FALSE(second.Start());
  EXPECT_EQ(second.BusyPort(), first.Port("cloud-api"));  // the first service it tried
  // Stopping a sandbox whose Start failed must not take the first one's listeners down; the
  // requests below check that.
  second.Stop();
  // Every connection still reaches the first one.
  for (int i = 0; i < 4; ++i) {
    // A new client, and so a new connection, is made on each pass. If two listeners shared the
    // port, a single try might reach the first one by luck.
    httplib::Client client("127.0.0.1", first.AdminPort());
    const auto answer = client.Get("/admin/ports");
    EXPECT_TRUE(answer && answer->status == 200) << i;
  }
  first.Stop();
}

// A request is logged before its body is known: Add returns a handle, and SetBody fills in the
// body later. A Clear can fall between the two, and then the late SetBody must neither bring the
// old entry back nor add one.
TEST(RequestLogBodies, ABodyForARequestClearedAwayIsDropped) {
  RequestLog log;
  const auto first = log.Add({"cloud-api", "POST", "/a", "", ""});
  log.Clear();
  const auto second = log.Add({"cloud-api", "POST", "/b", "", ""});
  log.SetBody(first, "lost");
  log.SetBody(second, "kept");
  ASSERT_EQ(log.All().size(), 1u);
  EXPECT_EQ(log.All()[0].body, "kept");
}

// The passport service creates the session and the cloud service checks it, so the two share state
// inside the sandbox. Refusal is recognised by its message in the body.
TEST_F(SandboxRequests, TheCloudTakesOnlyASessionThePassportSignedIn) {
  const std::string refused = "no permission";
  EXPECT_NE(ListTasks("").find(refused), std::string::npos);
  EXPECT_NE(ListTasks("BDUSS=made-up").find(refused), std::string::npos);
  // From here on "s-42" is a session; the earlier calls show that no cookie, or an invented value,
  // is refused before it exists.
  sandbox.Find("passport")->Set("sign_in", "s-42");
  // A second cookie after the semicolon must not become part of the value.
  EXPECT_EQ(ListTasks("BDUSS=s-42; STOKEN=x").find(refused), std::string::npos);
  EXPECT_NE(ListTasks("BDUSS=s-4").find(refused), std::string::npos) << "a prefix is not the session";
  // The cookie name has to match as a whole: "XBDUSS=s-42" contains "BDUSS=s-42", so a plain
  // substring search would wrongly accept it.
  EXPECT_NE(ListTasks("XBDUSS=s-42").find(refused), std::string::npos);
  EXPECT_NE(ListTasks("STOKEN=s-42").find(refused), std::string::npos);
  // Another cookie name can be asked for; its value must still be a session.
  sandbox.Find("cloud-api")->Set("login_cookie", "PTOKEN");
  // The setting replaces the expected name and does not add a second one, so the cookie accepted
  // above is now refused.
  EXPECT_NE(ListTasks("BDUSS=s-42").find(refused), std::string::npos);
  EXPECT_EQ(ListTasks("PTOKEN=s-42").find(refused), std::string::npos);
  sandbox.Reset();
  EXPECT_NE(ListTasks("BDUSS=s-42").find(refused), std::string::npos) << "a reset signs every session out";
}

}  // namespace
}  // namespace vexo::sandbox
