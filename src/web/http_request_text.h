// The texts of one request and one answer of the request routine: the agent,
// the completed header text, the answer's cookies and Location.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "web/text.h"

namespace vexo::http {

// The agent named by a "User-Agent:" line of `headers` (any case), trimmed;
// `fallback` when there is none.
Text AgentFrom(std::string_view headers, std::string_view fallback);

struct CompletedHeaders {
  Text withoutCookie;  // the defaults added; what a "301" follow-up starts from
  Text sent;           // the same with the Cookie line, when there is a cookie text
};
// Adds Referer (unless `withReferer` is false), Accept, Accept-Language and
// Content-Type where absent (names compared with exact case), then the Cookie
// line when `cookies` is not empty.
CompletedHeaders CompleteHeaders(std::string_view headers, std::string_view url, std::string_view cookies,
                                 bool withReferer = true);

struct AnswerHeaders {
  Text newCookies;  // name=value of each Set-Cookie line, joined by "; "
  Text location;    // the last Location value; empty when none
};
AnswerHeaders ScanAnswerHeaders(std::string_view rawHeaders);

// Whether the status line reads "HTTP/1.1 301 Moved ...".
bool IsMovedPermanently(std::string_view rawHeaders);

// The body length a "Content-Length" line announces (the largest, when there
// are several; a number too big for 64 bits as the largest there is);
// nothing for a chunked answer or one without a usable length.
std::optional<std::uint64_t> AnnouncedLength(std::string_view rawHeaders);

// Whether the body is UTF-8: "utf-8" starting at one of its first 499 bytes,
// or anywhere in the raw headers with any case.
bool IsUtf8Answer(std::string_view body, std::string_view rawHeaders);

}  // namespace vexo::http
