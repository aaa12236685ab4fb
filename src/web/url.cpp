#include "web/url.h"

#include <climits>

#include "web/extract.h"

namespace vexo {
namespace {

// Where the port's colon may begin: after the "]" of a bracketed IPv6
// literal, whose own colons are part of the host.
size_t PortSearchStart(std::string_view host) {
  if (!host.starts_with('[')) return 0;
  const size_t close = host.find(']');
  return close == std::string_view::npos ? host.size() : close;
}

}  // namespace

Text UrlHost(std::string_view address, bool lastTwoLabels, bool keepPort) {
  Text a = ToLowerAscii(address);
  if (a.empty() || a.back() != '/') a.push_back('/');
  std::string_view scheme = "https://";
  if (a.compare(0, scheme.size(), scheme) != 0) {
    scheme = "http://";
    if (Find(a, scheme) == -1) a.insert(0, scheme);
  }
  Text host = TextBetween(a, scheme, "/");
  if (lastTwoLabels) {
    const TextList labels = Split(host, ".");
    if (labels.size() > 1) host = labels[labels.size() - 2] + "." + labels.back();
  }
  if (!keepPort) {
    const size_t colon = host.find(':', PortSearchStart(host));
    if (colon != Text::npos) host.resize(colon);
  }
  return host;
}

int UrlPort(std::string_view address) {
  const Text host = UrlHost(address, false, true);
  const size_t colon = host.find(':', PortSearchStart(host)) == Text::npos ? Text::npos : host.rfind(':');
  if (colon == Text::npos) {
    return ToLowerAscii(address.substr(0, 5)) == "https" ? 443 : 80;
  }
  // The leading digits after the last colon; 0 when there are none.
  long long value = 0;
  for (size_t i = colon + 1; i < host.size() && host[i] >= '0' && host[i] <= '9'; ++i) {
    value = value * 10 + (host[i] - '0');
    if (value > INT_MAX) return 0;
  }
  return static_cast<int>(value);
}

Text UrlPath(std::string_view address) {
  const Text host = UrlHost(address);
  // The host is looked for after the scheme, so that a host such as "h" or
  // "tp" is not found inside "http://" itself.
  const int scheme = Find(address, "://");
  const int p = Find(address, host, scheme == -1 ? 1 : scheme + 3, true);
  const int s = Find(address, "/", p);
  if (s == -1) return "/";
  return Text(address.substr(static_cast<size_t>(s - 1)));
}

}  // namespace vexo
