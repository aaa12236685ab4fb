// Following a redirect answer the way the platform's HTTP client does: the
// status, the Location header and where it points from the current address.
#pragma once

#include <optional>
#include <string_view>

#include "web/text.h"

namespace vexo::http {

struct Address {
  bool secure = false;
  Text host;
  int port = 0;
  Text object;  // path and query, beginning with "/"
};

// The status code of the answer's status line; 0 when there is none.
int StatusCode(std::string_view rawHeaders);
// Whether the status is one the platform follows (301, 302, 303, 307, 308).
bool IsRedirectStatus(int status);
// The value of the answer's "Location" header line (name in any case), trimmed.
std::optional<Text> LocationHeader(std::string_view rawHeaders);
// Where `location` points from `from`: absolute, scheme-relative, host-relative
// or relative to the current path. Nothing for a scheme other than http(s)
// or an address without a usable host and port.
std::optional<Address> ResolveLocation(const Address& from, std::string_view location);
// The header text without its Cookie lines.
Text WithoutCookieLines(std::string_view headerText);

}  // namespace vexo::http
