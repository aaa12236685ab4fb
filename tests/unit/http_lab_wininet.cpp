// The wire cases through WinINet under Wine, against the sandbox that
// tools/wine/test.sh runs natively on the host profile's fixed ports; its
// authority is trusted inside the test prefix only.
#include <string>

#include "app/hosts.h"
#include "http_lab.h"
#include "web/encoding.h"

namespace vexo::test {
namespace {

std::string PortOf(std::string_view hostConstant) {
  return std::string(hostConstant.substr(hostConstant.rfind(':') + 1));
}

class WinInetLab final : public HttpLab {
 public:
  std::string HttpBase() const override { return "http://127.0.0.1:" + PortOf(hosts::CloudApiHost); }
  std::string HttpsBase() const override { return "https://localhost:" + PortOf(hosts::PassportHost); }
  std::string ProxyHostPort() const override { return "127.0.0.1:" + PortOf(hosts::PortalHost); }
  int HostilePort() const override { return VEXO_SANDBOX_HOSTILE_PORT; }
  int CountRequests(std::string_view needle) override {
    const Text count = HttpFetchText("http://127.0.0.1:" + std::to_string(VEXO_SANDBOX_ADMIN_PORT) +
                                     "/admin/count?needle=" + UrlEncode(needle));
    return count.empty() ? -1 : std::stoi(count);
  }
  TransportFactory Transport(TransportOptions options) const override {
    return [options] { return MakePlatformTransport(options); };
  }
  TransportFactory UntrustingTransport() const override { return nullptr; }
};

}  // namespace

HttpLab& Lab() {
  static WinInetLab lab;
  return lab;
}

}  // namespace vexo::test
