// The one request routine all network traffic of the client goes through.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "web/request_limits.h"
#include "web/text.h"
#include "web/transport.h"

namespace vexo {

// The agent when the caller's headers name none.
inline constexpr std::string_view RoutineUserAgent =
    "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1; KD9WQ; .NET CLR 2.0.50727; .NET CLR 3.0.04506.648; "
    ".NET CLR 3.5.21022)";

// The arguments after `url`, in their usual order. A pointer left null is an
// argument not given: for `cookies` and `proxy` that changes what the routine
// does; for the outputs it only means the caller does not want them.
//   HttpFetchText(url, {.method = 1, .formBody = body, .cookies = &jar});
struct HttpArgs {
  int method = 0;               // 0: GET without body; 1: POST with body
  std::string_view formBody{};  // POST body, already form-encoded
  Text* cookies = nullptr;      // given (even empty): our cookie text instead of the platform's store
  Text* newCookies = nullptr;   // out: the answer's cookies, name=value joined by "; "
  Text* headers = nullptr;      // in and out: extra header lines; on return the text sent
  Text* location = nullptr;     // out: Location value, else the whole raw header text
  bool noRedirect = false;      // the transport does not follow redirects
  Bytes* bodyBytes = nullptr;   // in and out: POST body bytes; set from formBody when empty
  const Text* proxy = nullptr;  // given: HTTP proxy "host:port"
  Text* rawHeaders = nullptr;   // out: the answer's raw header text
  // What the request is for: it sets the deadline of the whole call.
  RequestKind kind = RequestKind::kAnswer;
  // A deadline shorter than the kind's (tests of hostile servers); never longer.
  std::optional<std::chrono::milliseconds> shorterDeadline{};
};

// When the deadline passes, or the body passes its kind's cap (MaxBodyBytes), the call ends as
// a request that got no answer: empty body and raw headers. Redirects are
// bounded by kMaxRedirects for the whole call; after the last one the answer
// is returned as it is.

// The body as GBK text: UTF-8 answers converted, ending at the first zero byte.
Text HttpFetchText(std::string_view url, const HttpArgs& args = {});
// The body bytes exactly as received.
Bytes HttpFetchBytes(std::string_view url, const HttpArgs& args = {});

// The routine over a transport of the caller's choosing (a test's, or the
// platform's with other options). Each request gets a fresh transport.
using TransportFactory = std::function<std::unique_ptr<Transport>()>;
Text HttpFetchText(std::string_view url, const HttpArgs& args, const TransportFactory& makeTransport);
Bytes HttpFetchBytes(std::string_view url, const HttpArgs& args, const TransportFactory& makeTransport);

}  // namespace vexo
