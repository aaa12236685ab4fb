// Following a redirect answer the way the platform's HTTP client does: the
// status, the Location header and where it points from the current address.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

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
// The value of the answer's "Location" header line (name in any case), trimmed;
// nothing when the header block holds a NUL anywhere (HasNul).
std::optional<Text> LocationHeader(std::string_view rawHeaders);
// Whether a raw header block holds a NUL: a platform that cuts its header
// text there would read a Location shorter than the one sent, so no redirect
// of such an answer is followed.
bool HasNul(std::string_view rawHeaders);
// Where `location` points from `from`: absolute, scheme-relative, host-relative
// or relative to the current path. Nothing for a scheme other than http(s)
// or an address without a usable host and port, or one with a control character.
std::optional<Address> ResolveLocation(const Address& from, std::string_view location);
// The header text without the lines that must not leave TLS for plain http:
// Cookie, Authorization and Referer (which names the https address).
Text WithoutCredentialLines(std::string_view headerText);
// The header text with `cookies` added: to the first Cookie line where there
// is one (a client sends one Cookie line), else as a line of its own.
Text WithStoredCookies(std::string_view headerText, std::string_view cookies);
// The header text without the lines that hold a control character (text.h):
// whoever built such a line, it is never sent.
Text WithoutControlLines(std::string_view headerText);
// The text without the spaces and tabs around it.
std::string_view TrimView(std::string_view s);
// The lines of a raw header block after its status line, without their CRLF.
std::vector<std::string_view> HeaderLines(std::string_view rawHeaders);
// What follows `name` ("location:", lower case) in a header line whose name
// it is, matched without case; nothing for a line of another header.
std::optional<std::string_view> HeaderValueOf(std::string_view line, std::string_view name);

}  // namespace vexo::http
