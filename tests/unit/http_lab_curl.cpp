// The wire cases through libcurl, against a sandbox started in this process
// on free ports.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>

#include "http_lab.h"
#include "sandbox/sandbox.h"

namespace vexo::test {
namespace {

// Gives the wire tests a sandbox inside their own process, started when Lab() is first called and
// shared by all tests of the program. Addresses, ports and request counts come from that one
// Sandbox object. The constructor only records whether Start succeeded; SandboxStarted turns that
// into a test result.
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
  NulInHeaders NulHandling() const override { return NulInHeaders::kNoAnswer; }
  int CountRequests(std::string_view needle) override { return sandbox_.Log().Count(needle); }
  TransportFactory Transport(TransportOptions options) const override {
    // The sandbox's CA file replaces whatever the caller set, and the lambda copies the options,
    // so the factory can outlive this call.
    options.caFile = sandbox_.CaFile().string();
    return [options] { return MakePlatformTransport(options); };
  }
  TransportFactory UntrustingTransport() const override {
    return [] { return MakePlatformTransport(); };
  }
  std::uint64_t CacheBytes(std::string_view) const override { return 0; }  // libcurl keeps no cache

 private:
  sandbox::Sandbox sandbox_;
  bool started_ = false;
};

}  // namespace

std::chrono::milliseconds ProcessCpuTime() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) {
    // Whole milliseconds only: 1 s and 234567 us give 1234.
    return std::chrono::milliseconds(t.tv_sec * 1000 + t.tv_usec / 1000);
  };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

std::uint64_t PeakMemoryBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux reports ru_maxrss in KiB, hence the factor to bytes.
  return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

HttpLab& Lab() {
  static CurlLab lab;
  return lab;
}

TEST(HttpLab, SandboxStarted) {
  EXPECT_TRUE(static_cast<CurlLab&>(Lab()).Started());
}

}  // namespace vexo::test
