// The pages the client shows as they are: the announcement and side advert on
// the notice host, the live-TV page on the TV host.
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

#include "sandbox/sandbox.h"

namespace vexo::sandbox {
namespace {

// Fetches pages over HTTP from a sandbox started fresh for each test, so a page replaced in one
// test is back to its default in the next.
class ShellPages : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sandbox.Start()); }
  void TearDown() override { sandbox.Stop(); }

  httplib::Result Get(const std::string& service, const std::string& target) {
    httplib::Client client("127.0.0.1", sandbox.Port(service));
    return client.Get(target);
  }

  Sandbox sandbox{SandboxOptions{.fixedPorts = false, .caDir = {}}};
};

// Markers are compared with the body byte by byte, with no conversion, so these literals must
// compile to GBK bytes or the search fails.
TEST_F(ShellPages, EachPageIsServedAsGbkHtmlAtItsAddress) {
  struct Case {
    const char* service;
    const char* target;
    const char* marker;  // GBK, as served
  };
  const Case cases[] = {
      {"notice", "/SOFT/Main.html", "欢迎使用 Vexo云播放影音盒"},
      {"notice", "/SOFT/pop.html", "热门推荐"},
      {"tv", "/images/img/100/", "电视直播"},
  };
  for (const Case& c : cases) {
    const auto result = Get(c.service, c.target);
    ASSERT_TRUE(result) << c.target;
    EXPECT_EQ(result->status, 200) << c.target;
    EXPECT_EQ(result->get_header_value("Content-Type"), "text/html; charset=gbk") << c.target;
    EXPECT_NE(result->body.find(c.marker), std::string::npos) << c.target;
  }
}

// A 404 is still an answer, so each result is checked for presence first and for its status
// second. The same path that works on the notice host is missing on the TV host: pages belong to
// one service.
TEST_F(ShellPages, OtherAddressesAreNotFoundAndPagesCanBeReplaced) {
  const auto missing = Get("notice", "/SOFT/other.html");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  const auto wrongHost = Get("tv", "/SOFT/Main.html");
  ASSERT_TRUE(wrongHost);
  EXPECT_EQ(wrongHost->status, 404);

  // The key is "page." followed by the page's path. The new content is served from the next
  // request on, without a restart.
  sandbox.Find("notice")->Set("page./SOFT/Main.html", "<p>changed</p>");
  const auto changed = Get("notice", "/SOFT/Main.html");
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->body, "<p>changed</p>");
}

}  // namespace
}  // namespace vexo::sandbox
