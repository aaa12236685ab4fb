// The wire cases through libcurl, against a sandbox started in this process
// on free ports.
#include <gtest/gtest.h>

#include <filesystem>

#include "http_lab.h"
#include "sandbox/sandbox.h"

namespace vexo::test {
namespace {

class CurlLab final : public HttpLab {
 public:
  CurlLab()
      : sandbox_({.fixedPorts = false,
                  .caDir = std::filesystem::path(VEXO_BINARY_DIR) / "tests" / "http-lab-ca"}) {
    started_ = sandbox_.Start();
  }
  bool Started() const { return started_; }
  std::string HttpBase() const override { return sandbox_.BaseUrl("cloud-api"); }
  std::string HttpsBase() const override { return sandbox_.BaseUrl("passport"); }
  std::string ProxyHostPort() const override {
    return "127.0.0.1:" + std::to_string(sandbox_.Port("portal"));
  }
  int HostilePort() const override { return sandbox_.HostilePort(); }
  int CountRequests(std::string_view needle) override { return sandbox_.Log().Count(needle); }
  TransportFactory Transport(TransportOptions options) const override {
    options.caFile = sandbox_.CaFile().string();
    return [options] { return MakePlatformTransport(options); };
  }
  TransportFactory UntrustingTransport() const override {
    return [] { return MakePlatformTransport(); };
  }

 private:
  sandbox::Sandbox sandbox_;
  bool started_ = false;
};

}  // namespace

HttpLab& Lab() {
  static CurlLab lab;
  return lab;
}

TEST(HttpLab, SandboxStarted) {
  EXPECT_TRUE(static_cast<CurlLab&>(Lab()).Started());
}

}  // namespace vexo::test
