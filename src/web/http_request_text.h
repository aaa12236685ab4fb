// The texts of one request and one answer of the request routine: the agent,
// the completed header text, the answer's cookies and Location.
#pragma once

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
// Adds Referer, Accept, Accept-Language and Content-Type where absent (names
// compared with exact case), then the Cookie line when `cookies` is not empty.
CompletedHeaders CompleteHeaders(std::string_view headers, std::string_view url, std::string_view cookies);

struct AnswerHeaders {
  Text newCookies;  // name=value of each Set-Cookie line, joined by "; "
  Text location;    // the last Location value; empty when none
};
AnswerHeaders ScanAnswerHeaders(std::string_view rawHeaders);

// Whether the status line reads "HTTP/1.1 301 Moved ...".
bool IsMovedPermanently(std::string_view rawHeaders);

// Whether the body is UTF-8: "utf-8" starting at one of its first 499 bytes,
// or anywhere in the raw headers with any case.
bool IsUtf8Answer(std::string_view body, std::string_view rawHeaders);

}  // namespace vexo::http
