/*
 * Reads a redirect out of an answer's raw headers, works out the address it leads to and edits the
 * header text for the next request. RedirectFollowingTransport calls StatusCode, IsRedirectStatus,
 * LocationHeader and ResolveLocation in that order, and stops following when one of them yields
 * nothing usable. The header editors split the text at CR LF and join it again, so they work on
 * whole lines. Nothing here keeps state, and a returned string_view points into the caller's text,
 * which must outlive it.
 */
#include "web/redirect.h"

#include <algorithm>
#include <charconv>

namespace vexo::http {
namespace {

// `prefix` must be lower case, since only `text` is lowered before the comparison.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && ToLowerAscii(text.substr(0, prefix.size())) == prefix;
}

// The header lines for which `drop` is false, joined again by CR LF.
template <class Drop>
Text WithoutLines(std::string_view headerText, Drop drop) {
  Text out;
  for (const Text& line : Split(headerText, "\r\n")) {
    if (drop(line)) continue;
    if (!out.empty()) out += "\r\n";
    out += line;
  }
  return out;
}

// "host[:port]" after the scheme of an absolute address.
std::optional<Address> ParseAbsolute(bool secure, std::string_view rest) {
  // The authority ends at the first of these characters, so a query may follow the host directly:
  // "example.com:8080?q=1" gives port 8080 and object "/?q=1".
  const std::size_t end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  Address to{.secure = secure, .host = {}, .port = secure ? 443 : 80, .object = {}};
  const std::string_view tail = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  if (!tail.starts_with('/')) to.object.push_back('/');
  to.object.append(tail);
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);
  // The colons of a bracketed IPv6 literal are not the port's.
  const std::size_t close = authority.starts_with('[') ? authority.find(']') : 0;
  // `close` is 0 without a bracket and npos for one left open. After "]" only a port or the end
  // may follow, so "[::1]x" is refused.
  if (close == std::string_view::npos ||
      (close != 0 && close + 1 < authority.size() && authority[close + 1] != ':'))
    return std::nullopt;
  // Searching from `close` skips the colons inside the brackets: in "[::1]:8080" it finds the one
  // before 8080.
  if (const std::size_t colon = authority.find(':', close); colon != std::string_view::npos) {
    const std::string_view digits = authority.substr(colon + 1);
    int port = 0;
    const auto [ptr, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // The digits must be used up to the end, so "80a" and an empty port are refused rather than
    // read in part.
    if (error != std::errc() || ptr != digits.data() + digits.size() || port <= 0 || port > 65535)
      return std::nullopt;
    to.port = port;
    authority = authority.substr(0, colon);
  }
  if (authority.empty()) return std::nullopt;
  to.host = ToLowerAscii(authority);
  return to;
}

}  // namespace

int StatusCode(std::string_view rawHeaders) {
  if (!StartsWithIgnoringCase(rawHeaders, "http/")) return 0;
  const std::size_t blank = rawHeaders.find(' ');
  // The blank and three digits need four characters; a shorter text counts as having no status,
  // and 0 is no redirect status.
  if (blank == std::string_view::npos || rawHeaders.size() < blank + 4) return 0;
  // Three digits; from_chars alone would also take a minus sign.
  const std::string_view code = rawHeaders.substr(blank + 1, 3);
  int status = 0;
  for (const char c : code) {
    if (c < '0' || c > '9') return 0;
    status = status * 10 + (c - '0');
  }
  return status;
}

bool IsRedirectStatus(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::vector<std::string_view> HeaderLines(std::string_view rawHeaders) {
  std::vector<std::string_view> lines;
  // Starting at the first CR LF leaves out the status line; a block without one gives no lines.
  std::size_t at = rawHeaders.find("\r\n");
  while (at != std::string_view::npos) {
    const std::size_t begin = at + 2;
    const std::size_t end = rawHeaders.find("\r\n", begin);
    lines.push_back(rawHeaders.substr(begin, end == std::string_view::npos ? end : end - begin));
    at = end;
  }
  return lines;
}

// The match is at the line's start, so "location:" does not take a "Content-Location:" line. The
// value keeps its leading blank.
std::optional<std::string_view> HeaderValueOf(std::string_view line, std::string_view name) {
  if (!StartsWithIgnoringCase(line, name)) return std::nullopt;
  return line.substr(name.size());
}

std::optional<Text> LocationHeader(std::string_view rawHeaders) {
  if (HasNul(rawHeaders)) return std::nullopt;
  for (const std::string_view line : HeaderLines(rawHeaders)) {
    // The first Location line wins. Its value is copied into a Text, so it stays valid when the
    // raw headers passed in were a temporary.
    if (const auto value = HeaderValueOf(line, "location:")) return Text(TrimView(*value));
  }
  return std::nullopt;
}

// Expects `cookies` not to be empty, which SendHop checks first. "Cookie: a=1" with "b=2" becomes
// "Cookie: a=1; b=2"; later Cookie lines are left as they are.
Text WithStoredCookies(std::string_view headerText, std::string_view cookies) {
  Text out;
  bool added = false;
  for (const Text& line : Split(headerText, "\r\n")) {
    if (!out.empty()) out += "\r\n";
    out += line;
    if (!added && StartsWithIgnoringCase(line, "cookie:")) {
      out += "; ";
      out += cookies;
      added = true;
    }
  }
  if (!added) {
    if (!out.empty()) out += "\r\n";
    out += "Cookie: ";
    out += cookies;
  }
  return out;
}

std::string_view TrimView(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool HasNul(std::string_view rawHeaders) {
  return rawHeaders.find('\0') != std::string_view::npos;
}

Text WithoutControlLines(std::string_view headerText) {
  return WithoutLines(headerText, [](std::string_view line) { return HasControlCharacter(line); });
}

std::optional<Address> ResolveLocation(const Address& from, std::string_view location) {
  location = TrimView(location);
  if (location.empty() || HasControlCharacter(location)) return std::nullopt;
  if (StartsWithIgnoringCase(location, "https://")) return ParseAbsolute(true, location.substr(8));
  if (StartsWithIgnoringCase(location, "http://")) return ParseAbsolute(false, location.substr(7));
  if (location.starts_with("//")) return ParseAbsolute(from.secure, location.substr(2));
  // Any other scheme ("ftp:", "file:", "javascript:") is not followed.
  const std::size_t colon = location.find(':');
  // A colon before any "/", "?" or "#" ends a scheme name, so "mailto:x" is refused while
  // "page?u=a:b" is a relative path. With none of the three present, npos is greater than the
  // colon's position.
  if (colon != std::string_view::npos && location.find_first_of("/?#") > colon) return std::nullopt;
  Address to = from;
  if (location.front() == '/') {
    to.object = Text(location);
  } else {
    // The query is cut off first, so that a slash in it is not taken for the path's last: "d" from
    // "/a/b?x=/c" gives "/a/d".
    const std::string_view path = std::string_view(from.object).substr(0, from.object.find_first_of("?#"));
    to.object = Text(path.substr(0, path.rfind('/') + 1)) + Text(location);
  }
  return to;
}

Text WithoutCredentialLines(std::string_view headerText) {
  return WithoutLines(headerText, [](std::string_view line) {
    return StartsWithIgnoringCase(line, "cookie:") || StartsWithIgnoringCase(line, "authorization:") ||
           StartsWithIgnoringCase(line, "referer:");
  });
}

}  // namespace vexo::http
