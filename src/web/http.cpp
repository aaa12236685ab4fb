#include "web/http.h"

#include <new>
#include <optional>

#include "web/cookies.h"
#include "web/encoding.h"
#include "web/http_request_text.h"
#include "web/url.h"

namespace vexo {
namespace {

struct Answer {
  Bytes body;
  Text rawHeaders;
};

std::uint32_t FlagsFor(std::string_view url, bool cookiesGiven, bool noRedirect) {
  std::uint32_t flags = kFlagReload | kFlagNeedFile;
  if (cookiesGiven) flags |= kFlagNoCookies;
  if (noRedirect) flags |= kFlagNoAutoRedirect;
  flags |= ToLowerAscii(Left(url, 5)) == "https" ? kFlagSecure : kFlagIgnoreRedirectToHttps;
  return flags;
}

Bytes ReadBody(Transport& transport) {
  Bytes body;
  if (transport.Read(body) == 0) return body;
  // Once the answer has begun, its announced size spares the regrowing.
  if (const auto announced = transport.ContentLength(); announced && *announced <= kMaxBodyReserve)
    body.reserve(static_cast<std::size_t>(*announced));
  while (transport.Read(body) != 0) {
  }
  return body;
}

// Steps 3 to 10 of one request: nullopt when a handle cannot be opened, and
// then `headers` and `bodyBytes` are left as they were.
std::optional<Answer> Exchange(const TransportFactory& makeTransport, std::string_view url,
                               const HttpArgs& args, bool cookiesGiven, std::string_view agent,
                               const Text& headersToSend, Text& headersOut, Bytes& bodyBytes) {
  std::unique_ptr<Transport> transport = makeTransport();
  if (!transport) return std::nullopt;
  struct Closer {
    Transport& t;
    ~Closer() { t.Close(); }
  } closer{*transport};

  std::optional<std::string> proxyList;
  if (args.proxy) proxyList = "http=" + *args.proxy;
  if (!transport->Open(agent, proxyList)) return std::nullopt;
  if (!transport->Connect(UrlHost(url), UrlPort(url))) return std::nullopt;
  const bool withBody = args.method != 0;
  if (!transport->OpenRequest(args.method == 1 ? "POST" : "GET", UrlPath(url),
                              FlagsFor(url, cookiesGiven, args.noRedirect)))
    return std::nullopt;

  headersOut = headersToSend;
  if (withBody && bodyBytes.empty()) bodyBytes = Bytes(args.formBody);
  // A failed send is not examined: the answer is then simply empty.
  transport->Send(headersOut, withBody ? std::string_view(bodyBytes) : std::string_view());
  Answer answer;
  answer.body = ReadBody(*transport);
  answer.rawHeaders = transport->RawHeaders();
  return answer;
}

Bytes Fetch(std::string_view firstUrl, const HttpArgs& args, bool asText, const TransportFactory& make) {
  const bool cookiesGiven = args.cookies != nullptr;
  Text cookies = cookiesGiven ? *args.cookies : Text();
  Text headers = args.headers ? *args.headers : Text();
  Bytes bodyBytes = args.bodyBytes ? *args.bodyBytes : Bytes();
  Text location = args.location ? *args.location : Text();
  Text url(firstUrl);

  for (int followUps = 0;; ++followUps) {
    const Text agent = http::AgentFrom(headers, RoutineUserAgent);
    const http::CompletedHeaders completed = http::CompleteHeaders(headers, url, cookies);
    Text sent;
    std::optional<Answer> answer =
        Exchange(make, url, args, cookiesGiven, agent, completed.sent, sent, bodyBytes);
    if (!answer) return {};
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

    if (http::IsMovedPermanently(answer->rawHeaders) && followUps < kMaxMovedFollowUps) {
      // The path and query of this address go after the Location value, even
      // when that value has a path of its own.
      url = location + UrlPath(url);
      location.clear();
      headers = completed.withoutCookie;  // the follow-up adds the merged cookie line itself
      continue;
    }
    if (!asText) return std::move(answer->body);
    Bytes text = http::IsUtf8Answer(answer->body, answer->rawHeaders) ? Utf8BytesToGbk(answer->body)
                                                                      : std::move(answer->body);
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
