#include "web/http.h"

#include <new>
#include <optional>

#include "web/cookies.h"
#include "web/encoding.h"
#include "web/http_request_text.h"
#include "web/redirect.h"
#include "web/url.h"

namespace vexo {
namespace {

struct Answer {
  Bytes body;
  Text rawHeaders;
  int redirectsFollowed = 0;
};

bool IsHttps(std::string_view url) {
  return ToLowerAscii(Left(url, 5)) == "https";
}

std::uint32_t FlagsFor(std::string_view url, bool cookiesGiven, bool noRedirect) {
  std::uint32_t flags = kFlagReload | kFlagNoCacheWrite;
  if (cookiesGiven) flags |= kFlagNoCookies;
  if (noRedirect) flags |= kFlagNoAutoRedirect;
  flags |= IsHttps(url) ? kFlagSecure : kFlagIgnoreRedirectToHttps;
  return flags;
}

// The body up to its end, the deadline or the cap, whichever comes first.
Bytes ReadBody(Transport& transport, RequestClock::time_point deadline, std::uint64_t maxBody) {
  Bytes body;
  if (transport.Read(body) == 0) return body;
  // Once the answer has begun, its announced size spares the regrowing.
  if (const auto announced = transport.ContentLength(); announced && *announced <= maxBody)
    body.reserve(static_cast<std::size_t>(*announced));
  while (body.size() <= maxBody && RequestClock::now() < deadline && transport.Read(body) != 0) {
  }
  return body;
}

// What one request of the call sends.
struct Request {
  int method = 0;
  std::uint32_t flags = 0;
  int redirectsLeft = 0;  // for the transport's own following
  RequestClock::time_point deadline;
  std::uint64_t maxBody = kMaxBodyBytes;
};

// Steps 3 to 10 of one request: nullopt when a handle cannot be opened, and
// then `headers` and `bodyBytes` are left as they were. An answer cut short
// by the deadline or a cap comes back empty, as one that never came.
std::optional<Answer> Exchange(const TransportFactory& makeTransport, std::string_view url,
                               const HttpArgs& args, const Request& request, std::string_view agent,
                               const Text& headersToSend, Text& headersOut, Bytes& bodyBytes) {
  // A CR or LF in the address would write header lines of the server's
  // choosing (a Location it sent): no such request is made.
  if (HasControlCharacter(url)) return std::nullopt;
  std::unique_ptr<Transport> transport = makeTransport();
  if (!transport) return std::nullopt;
  struct Closer {
    Transport& t;
    ~Closer() { t.Close(); }
  } closer{*transport};
  transport->Limit(request.deadline, request.redirectsLeft);
  transport->LimitBody(request.maxBody);

  std::optional<std::string> proxyList;
  if (args.proxy) proxyList = "http=" + *args.proxy;
  if (!transport->Open(agent, proxyList)) return std::nullopt;
  if (!transport->Connect(UrlHost(url), UrlPort(url))) return std::nullopt;
  const bool withBody = request.method != 0;
  if (!transport->OpenRequest(request.method == 1 ? "POST" : "GET", UrlPath(url), request.flags))
    return std::nullopt;

  headersOut = headersToSend;
  if (withBody && bodyBytes.empty()) bodyBytes = Bytes(args.formBody);
  // A failed send is not examined: the answer is then simply empty.
  transport->Send(headersOut, withBody ? std::string_view(bodyBytes) : std::string_view());
  Answer answer;
  answer.body = ReadBody(*transport, request.deadline, request.maxBody);
  answer.rawHeaders = transport->RawHeaders();
  answer.redirectsFollowed = transport->RedirectsFollowed();
  // A body shorter than the length its headers announce was cut off: the
  // half of a page is no answer either.
  const std::optional<std::uint64_t> announced = http::AnnouncedLength(answer.rawHeaders);
  if (transport->Abandoned() || RequestClock::now() >= request.deadline ||
      answer.body.size() > request.maxBody || (announced && answer.body.size() < *announced))
    return Answer{.body = {}, .rawHeaders = {}, .redirectsFollowed = answer.redirectsFollowed};
  transport->Commit();
  return answer;
}

RequestClock::time_point DeadlineOf(const HttpArgs& args) {
  std::chrono::milliseconds bound = CallDeadline(args.kind);
  if (args.shorterDeadline && *args.shorterDeadline < bound) bound = *args.shorterDeadline;
  return RequestClock::now() + bound;
}

Bytes Fetch(std::string_view firstUrl, const HttpArgs& args, bool asText, const TransportFactory& make) {
  const bool cookiesGiven = args.cookies != nullptr;
  Text cookies = cookiesGiven ? *args.cookies : Text();
  Text headers = args.headers ? *args.headers : Text();
  Bytes bodyBytes = args.bodyBytes ? *args.bodyBytes : Bytes();
  Text location = args.location ? *args.location : Text();
  Text url(firstUrl);
  Request request{.method = args.method,
                  .flags = 0,
                  .redirectsLeft = 0,
                  .deadline = DeadlineOf(args),
                  .maxBody = MaxBodyBytes(args.kind)};
  int redirectsLeft = kMaxRedirects;
  // An https address sent on to http: no body, and no Cookie, Authorization
  // or Referer line, neither the caller's nor the routine's.
  bool downgraded = false;

  for (;;) {
    // No line with a control character is sent, whoever wrote it: the
    // caller, or a server through the cookie text.
    const Text agent = http::AgentFrom(http::WithoutControlLines(headers), RoutineUserAgent);
    const http::CompletedHeaders completed =
        downgraded ? http::CompleteHeaders(http::WithoutCredentialLines(headers), url, {}, false)
                   : http::CompleteHeaders(headers, url, cookies, true);
    request.flags = FlagsFor(url, cookiesGiven, args.noRedirect);
    // After a downgrade the platform's store adds no Cookie line either.
    if (downgraded) request.flags |= kFlagNoStoredCookieLine;
    request.redirectsLeft = args.noRedirect ? 0 : redirectsLeft;
    Text sent;
    std::optional<Answer> answer =
        Exchange(make, url, args, request, agent, http::WithoutControlLines(completed.sent), sent, bodyBytes);
    if (!answer) return {};
    redirectsLeft -= answer->redirectsFollowed;
    if (args.headers) *args.headers = sent;
    if (args.bodyBytes) *args.bodyBytes = bodyBytes;

    http::AnswerHeaders found = http::ScanAnswerHeaders(answer->rawHeaders);
    if (!found.location.empty()) location = found.location;
    if (cookiesGiven) {
      CookieMerge(cookies, found.newCookies);
      *args.cookies = cookies;
    }
    if (args.newCookies) *args.newCookies = found.newCookies;
    if (args.rawHeaders) *args.rawHeaders = answer->rawHeaders;
    if (location.empty()) location = answer->rawHeaders;
    if (args.location) *args.location = location;

    // The path and query of this address go after the Location value, even
    // when that value has a path of its own. A follow-up to an address with a
    // control character is refused: this answer is then the result.
    Text next = location + UrlPath(url);
    if (http::IsMovedPermanently(answer->rawHeaders) && redirectsLeft > 0 && !HasControlCharacter(next) &&
        !http::HasNul(answer->rawHeaders)) {
      --redirectsLeft;
      if (IsHttps(url) && !IsHttps(next)) {
        downgraded = true;
        request.method = 0;
      }
      url = std::move(next);
      location.clear();
      headers = completed.withoutCookie;  // the follow-up adds the merged cookie line itself
      continue;
    }
    if (!asText) return std::move(answer->body);
    Bytes text = http::IsUtf8Answer(answer->body, answer->rawHeaders) ? Utf8BytesToGbk(answer->body)
                                                                      : std::move(answer->body);
    // The conversion is part of the call: an answer it takes past the
    // deadline is none, like one that came too late.
    if (RequestClock::now() >= request.deadline) return {};
    if (const auto zero = text.find('\0'); zero != Bytes::npos) text.resize(zero);
    return text;
  }
}

Bytes FetchGuarded(std::string_view url, const HttpArgs& args, bool asText, const TransportFactory& make) {
  try {
    return Fetch(url, args, asText, make);
  } catch (const std::bad_alloc&) {
    return {};  // an answer too big for memory is a failed request like any other
  }
}

const TransportFactory& PlatformFactory() {
  static const TransportFactory factory = [] { return MakePlatformTransport(); };
  return factory;
}

}  // namespace

Text HttpFetchText(std::string_view url, const HttpArgs& args) {
  return FetchGuarded(url, args, true, PlatformFactory());
}
Bytes HttpFetchBytes(std::string_view url, const HttpArgs& args) {
  return FetchGuarded(url, args, false, PlatformFactory());
}
Text HttpFetchText(std::string_view url, const HttpArgs& args, const TransportFactory& makeTransport) {
  return FetchGuarded(url, args, true, makeTransport);
}
Bytes HttpFetchBytes(std::string_view url, const HttpArgs& args, const TransportFactory& makeTransport) {
  return FetchGuarded(url, args, false, makeTransport);
}

}  // namespace vexo
