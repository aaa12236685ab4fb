// The request routine over a scripted transport: what it asks of the
// transport (host, port, object, flags, agent, proxy list, header text) and
// what it makes of the answers. The wire itself is tested in http_cases.cpp.
#include <gtest/gtest.h>

#include <deque>

#include "web/http.h"

namespace vexo {
namespace {

// Each transport the routine creates adds one of these to the script, and the transport's calls
// fill it in as they arrive. A field still at its default means the matching call did not happen,
// or passed that same value.
struct Sent {
  std::string agent;
  std::optional<std::string> proxyList;
  std::string host;
  int port = 0;
  std::string verb, object;
  std::uint32_t flags = 0;
  std::string headers, body;
  // -1 tells "no limit was ever set" apart from 0, which is a real budget: follow nothing.
  int redirectBudget = -1;  // what the routine let the transport follow
};

// The script outlives the transports it makes: they hold a reference to it, take their answer from
// it and leave their records in it, so a test can look at a request after its transport is gone.
struct Script {
  struct Answer {
    std::string raw, body;
  };
  std::deque<Answer> answers;  // one per request; the last one repeats
  int failStep = 0;            // 1: open, 2: connect, 3: request
  int followsEach = 0;         // redirects the transport claims to follow per request, within its budget
  std::vector<Sent> sent;

  TransportFactory Factory();
};

// Stands in for the wire. Each step notes its arguments before it reports success or failure, so
// the arguments of a step told to fail are on record too.
class ScriptedTransport final : public Transport {
 public:
  // The record is added on construction, not on the first call. So the size of `sent` counts
  // transports made, and an empty `sent` proves that the routine gave up before it asked for one.
  explicit ScriptedTransport(Script& script) : script_(script) { script_.sent.emplace_back(); }
  bool Open(std::string_view agent, const std::optional<std::string>& proxyList) override {
    Now().agent = agent;
    Now().proxyList = proxyList;
    return script_.failStep != 1;
  }
  bool Connect(std::string_view host, int port) override {
    Now().host = host;
    Now().port = port;
    return script_.failStep != 2;
  }
  bool OpenRequest(std::string_view verb, std::string_view object, std::uint32_t flags) override {
    Now().verb = verb;
    Now().object = object;
    Now().flags = flags;
    return script_.failStep != 3;
  }
  bool Send(std::string_view headerText, std::string_view body) override {
    Now().headers = headerText;
    Now().body = body;
    // The answer is copied before the queue moves on, so reading it does not depend on the queue.
    // The last answer stays in place, which lets one "301" answer a whole chain of requests. With
    // no answers at all the reply is empty.
    if (!script_.answers.empty()) {
      answer_ = script_.answers.front();
      if (script_.answers.size() > 1) script_.answers.pop_front();
    }
    return true;
  }
  // In small pieces, as a slow line would bring them.
  std::size_t Read(Bytes& body) override {
    // 0 marks the end of the body. "landed" comes as 3, 3, 0 bytes and "body" as 3, 1, 0. `taken_`
    // cannot pass the size, so the unsigned subtraction does not wrap.
    const std::size_t n = std::min<std::size_t>(3, answer_.body.size() - taken_);
    body.append(answer_.body, taken_, n);
    taken_ += n;
    return n;
  }
  // This is the true size of the scripted body, whatever a Content-Length line in `raw` claims. A
  // test that wants a body to look cut short has to say so in the raw header text.
  std::optional<std::uint64_t> ContentLength() override { return answer_.body.size(); }
  std::string RawHeaders() override { return answer_.raw; }
  void Close() override {}
  void Limit(RequestClock::time_point, int redirects) override { Now().redirectBudget = redirects; }
  // The claim is cut to the budget set by Limit. With `followsEach` 3 and a budget of 0 it reports
  // 0, so the script cannot claim more redirects than it was allowed.
  int RedirectsFollowed() const override { return std::min(script_.followsEach, script_.sent.back().redirectBudget); }

 private:
  // This is the newest record, not one tied to this object. It fits as long as a transport is done
  // recording before the next one is made.
  Sent& Now() { return script_.sent.back(); }
  Script& script_;
  Script::Answer answer_;
  std::size_t taken_ = 0;
};

TransportFactory Script::Factory() {
  // The lambda keeps a pointer to this script, so the script must stay alive and in the same place
  // until the fetch returns. Each call makes a fresh transport with nothing read yet.
  return [this] { return std::make_unique<ScriptedTransport>(*this); };
}

// It has no Set-Cookie, Location or Content-Length line, so tests that use it see what the routine
// does when the answer offers none of them.
constexpr const char* kOk = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n";

TEST(HttpRoutine, PlainGetSendsTheDefaultHeadersInOrder) {
  Script script;
  script.answers.push_back({kOk, "body"});
  // Passed in empty, `headers` comes back holding the text that was sent. The argument is both
  // input and output.
  Text headers;
  EXPECT_EQ(HttpFetchText("http://Example.com/a/b?c=1", {.headers = &headers}, script.Factory()), "body");
  ASSERT_EQ(script.sent.size(), 1u);
  const Sent& s = script.sent[0];
  // The Referer keeps the address as the caller spelled it, capitals included, while the host to
  // connect to is lowered. Lines are joined by CRLF and the last one has none after it.
  EXPECT_EQ(s.headers,
            "Referer: http://Example.com/a/b?c=1\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n"
            "Content-Type: application/x-www-form-urlencoded");
  EXPECT_EQ(headers, s.headers);
  EXPECT_EQ(s.agent, RoutineUserAgent);
  EXPECT_EQ(s.host, "example.com");
  EXPECT_EQ(s.port, 80);
  EXPECT_EQ(s.object, "/a/b?c=1");
  EXPECT_EQ(s.verb, "GET");
  EXPECT_EQ(s.body, "");
  // No proxy is an absent value, not an empty string, so the transport can tell the two apart.
  EXPECT_FALSE(s.proxyList.has_value());
}

struct AddressCase {
  const char* url;
  const char* host;
  int port;
  const char* object;
};

class HttpRoutineAddress : public testing::TestWithParam<AddressCase> {};

TEST_P(HttpRoutineAddress, ConnectsToHostAndPortOfTheAddress) {
  Script script;
  script.answers.push_back({kOk, ""});
  HttpFetchBytes(GetParam().url, {}, script.Factory());
  ASSERT_EQ(script.sent.size(), 1u);
  EXPECT_EQ(script.sent[0].host, GetParam().host);
  EXPECT_EQ(script.sent[0].port, GetParam().port);
  EXPECT_EQ(script.sent[0].object, GetParam().object);
}

// An explicit port wins over the scheme's own, 443 for https and 80 for http. An address without a
// scheme is taken as http, and one without a path asks for "/". Scheme and host are matched
// without regard to case.
INSTANTIATE_TEST_SUITE_P(Addresses, HttpRoutineAddress,
                         testing::Values(AddressCase{"https://pan.example.com/x?y=1", "pan.example.com", 443,
                                                     "/x?y=1"},
                                         AddressCase{"HTTPS://Pan.Example.com", "pan.example.com", 443, "/"},
                                         AddressCase{"http://h.example:8080/p", "h.example", 8080, "/p"},
                                         AddressCase{"https://h.example:8443/", "h.example", 8443, "/"},
                                         AddressCase{"h.example/no-scheme", "h.example", 80, "/no-scheme"}));

struct FlagCase {
  const char* url;
  bool cookiesGiven;
  bool noRedirect;
  std::uint32_t flags;
};

class HttpRoutineFlags : public testing::TestWithParam<FlagCase> {};

TEST_P(HttpRoutineFlags, RequestFlagsFollowSchemeCookiesAndRedirects) {
  Script script;
  script.answers.push_back({kOk, ""});
  // The text stays empty on purpose of the check: kFlagNoCookies depends on whether a cookie
  // argument is given, not on what it holds.
  Text cookies;
  HttpFetchText(
      GetParam().url,
      {.cookies = GetParam().cookiesGiven ? &cookies : nullptr, .noRedirect = GetParam().noRedirect},
      script.Factory());
  ASSERT_EQ(script.sent.size(), 1u);
  EXPECT_EQ(script.sent[0].flags, GetParam().flags) << std::hex << script.sent[0].flags;
}

// These two are expected in every case below, whatever the scheme, cookies or redirect setting.
constexpr std::uint32_t kAlways = kFlagReload | kFlagNoCacheWrite;
// kFlagSecure and kFlagIgnoreRedirectToHttps exclude each other here: the first goes with https in
// any spelling, the second with http and with an address that has no scheme.
INSTANTIATE_TEST_SUITE_P(
    Flags, HttpRoutineFlags,
    testing::Values(FlagCase{"http://a/", false, false, kAlways | kFlagIgnoreRedirectToHttps},
                    FlagCase{"https://a/", false, false, kAlways | kFlagSecure},
                    FlagCase{"HtTpS://a/", true, false, kAlways | kFlagSecure | kFlagNoCookies},
                    FlagCase{"http://a/", true, true,
                             kAlways | kFlagIgnoreRedirectToHttps | kFlagNoCookies | kFlagNoAutoRedirect},
                    FlagCase{"a/", false, true, kAlways | kFlagIgnoreRedirectToHttps | kFlagNoAutoRedirect}));

TEST(HttpRoutine, AgentIsTakenFromTheHeaders) {
  // The header name is matched in any case and on any line, and blanks around the value are cut
  // off. Without such a line the routine's own agent is used.
  const struct {
    const char* headers;
    std::string_view agent;
  } cases[] = {
      {"User-Agent:  Vexo Agent 1 ", "Vexo Agent 1"},
      {"X-A: 1\r\nuser-agent: lower\r\nX-B: 2", "lower"},
      {"X-A: 1", RoutineUserAgent},
  };
  for (const auto& c : cases) {
    Script script;
    script.answers.push_back({kOk, ""});
    Text headers = c.headers;
    HttpFetchText("http://a/", {.headers = &headers}, script.Factory());
    ASSERT_EQ(script.sent.size(), 1u);
    EXPECT_EQ(script.sent[0].agent, c.agent) << c.headers;
    // The line itself is sent as well.
    EXPECT_EQ(script.sent[0].headers.rfind(c.headers, 0), 0u) << c.headers;
  }
}

TEST(HttpRoutine, ProxyGivenNamesTheHttpProxyList) {
  Script script;
  script.answers.push_back({kOk, ""});
  const Text proxy = "127.0.0.1:3128";
  HttpFetchText("http://a/", {.proxy = &proxy}, script.Factory());
  ASSERT_EQ(script.sent.size(), 1u);
  // The "http=" prefix is added by the routine; the caller gives just host and port.
  EXPECT_EQ(script.sent[0].proxyList, std::optional<std::string>("http=127.0.0.1:3128"));
}

TEST(HttpRoutine, PostSendsFormBodyUnlessBodyBytesAreGiven) {
  Script script;
  script.answers.push_back({kOk, ""});
  // An empty `bodyBytes` does not count as a body: the form text is sent and copied into it. In
  // the second request it holds bytes, and these replace the form text.
  Bytes bodyBytes;
  HttpFetchText("http://a/p", {.method = 1, .formBody = "a=1&b=%E4", .bodyBytes = &bodyBytes},
                script.Factory());
  // The length is given because the middle byte is zero; without it the string would end after one
  // byte.
  Bytes given("\x01\x00\x02", 3);
  HttpFetchText("http://a/p", {.method = 1, .formBody = "ignored", .bodyBytes = &given}, script.Factory());
  ASSERT_EQ(script.sent.size(), 2u);
  EXPECT_EQ(script.sent[0].verb, "POST");
  EXPECT_EQ(script.sent[0].body, "a=1&b=%E4");
  EXPECT_EQ(bodyBytes, "a=1&b=%E4");
  EXPECT_EQ(script.sent[1].body, Bytes("\x01\x00\x02", 3));
}

TEST(HttpRoutine, HandleFailureChangesNoArgument) {
  for (int step = 1; step <= 3; ++step) {
    Script script;
    script.answers.push_back({kOk, "x"});
    script.failStep = step;
    // Every argument starts with a value that a successful request would alter or could overwrite:
    // `headers`, for one, would gain the default lines. Since step 3 is covered too, nothing may
    // be written back before the request has been opened.
    Text cookies = "a=1", newCookies = "n", headers = "H: 1", location = "l", raw = "r";
    Bytes bodyBytes;
    EXPECT_EQ(HttpFetchText("http://a/",
                            {.method = 1,
                             .formBody = "f",
                             .cookies = &cookies,
                             .newCookies = &newCookies,
                             .headers = &headers,
                             .location = &location,
                             .bodyBytes = &bodyBytes,
                             .rawHeaders = &raw},
                            script.Factory()),
              "")
        << step;
    EXPECT_EQ(cookies, "a=1");
    EXPECT_EQ(newCookies, "n");
    EXPECT_EQ(headers, "H: 1");
    EXPECT_EQ(location, "l");
    EXPECT_EQ(raw, "r");
    EXPECT_EQ(bodyBytes, "");
  }
}

TEST(HttpRoutine, AnswerHeadersGiveCookiesAndLocation) {
  Script script;
  script.answers.push_back(
      {"HTTP/1.1 200 OK\r\nSet-Cookie: A=1; path=/\r\nSet-Cookie:  B=2 ;x\r\n"
       "Set-Cookie: C=3\r\nContent-Location: http://c.example/\r\n\r\n",
       ""});
  Text newCookies, location, raw;
  HttpFetchText("http://a/", {.newCookies = &newCookies, .location = &location, .rawHeaders = &raw},
                script.Factory());
  // A Set-Cookie line without ";" after its name gives an empty entry.
  EXPECT_EQ(newCookies, "A=1; B=2; ");
  // The answer has no Location line of its own, and Content-Location is taken in its place.
  EXPECT_EQ(location, "http://c.example/");
  EXPECT_EQ(raw, script.answers.front().raw);
}

TEST(HttpRoutine, LocationIsTheRawHeaderTextWhenThereIsNone) {
  Script script;
  script.answers.push_back({kOk, ""});
  Text location;
  HttpFetchText("http://a/", {.location = &location}, script.Factory());
  // Callers that read `location` must be ready for this: a result that is not empty does not prove
  // that the answer named an address.
  EXPECT_EQ(location, kOk);
}

TEST(HttpRoutine, GivenCookiesAreMergedWithTheAnswers) {
  Script script;
  script.answers.push_back(
      {"HTTP/1.1 200 OK\r\nSet-Cookie: b=3; p\r\nSet-Cookie: c=deleted; p\r\n"
       "Set-Cookie: d=4; p\r\n\r\n",
       ""});
  Text cookies = "a=1; b=2", newCookies;
  HttpFetchText("http://a/", {.cookies = &cookies, .newCookies = &newCookies}, script.Factory());
  // The answer's cookies come first, then the old ones it did not replace. b=3 takes the place of
  // b=2, c is dropped because its value is "deleted", d=4 is new and a=1 is carried over.
  EXPECT_EQ(cookies, "b=3; d=4; a=1");
  EXPECT_EQ(newCookies, "b=3;c=deleted;d=4");  // CookieMerge takes the blanks out of it too
  // The request goes out with the cookies as they were given; the merge happens after the answer.
  EXPECT_NE(script.sent[0].headers.find("\r\nCookie: a=1; b=2"), std::string::npos);
}

TEST(HttpRoutine, MovedIsFollowedWithFirstPathOnceMergedCookieAndSameHeaders) {
  Script script;
  script.answers.push_back(
      {"HTTP/1.1 301 Moved Permanently\r\nLocation: https://b.example\r\n"
       "Set-Cookie: s=2; path=/\r\n\r\n",
       "moved"});
  script.answers.push_back({"HTTP/1.1 200 OK\r\n\r\n", "landed"});
  Text cookies = "a=1", headers, newCookies = "x", location;
  EXPECT_EQ(HttpFetchText(
                "http://a.example/p/q?r=1",
                {.cookies = &cookies, .newCookies = &newCookies, .headers = &headers, .location = &location},
                script.Factory()),
            "landed");
  ASSERT_EQ(script.sent.size(), 2u);
  const Sent& follow = script.sent[1];
  EXPECT_EQ(follow.host, "b.example");
  EXPECT_EQ(follow.port, 443);
  EXPECT_EQ(follow.object, "/p/q?r=1");
  EXPECT_EQ(follow.flags & kFlagSecure, kFlagSecure);
  // The Referer still names the first address, not the new one. The cookie line is rebuilt from
  // the merged cookies, so it replaces the old "a=1" instead of adding a second line.
  EXPECT_EQ(follow.headers,
            "Referer: http://a.example/p/q?r=1\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\nCookie: s=2; a=1");
  EXPECT_EQ(headers, follow.headers);
  EXPECT_EQ(cookies, "s=2; a=1");
  EXPECT_EQ(newCookies, "");  // the follow-up's answer set none
  // `location` describes the last answer as well. That one has no Location, so the raw header text
  // is given rather than the address just followed.
  EXPECT_EQ(location, "HTTP/1.1 200 OK\r\n\r\n");
}

TEST(HttpRoutine, MovedFollowUpsAreBounded) {
  Script script;
  script.answers.push_back({"HTTP/1.1 301 Moved Permanently\r\nLocation: http://a.example\r\n\r\n", "again"});
  EXPECT_EQ(HttpFetchText("http://a.example/loop", {}, script.Factory()), "again");
  // The first request is not counted against the bound. When the bound is used up, the last "301"
  // is handed back as an ordinary answer, body included.
  EXPECT_EQ(static_cast<int>(script.sent.size()), 1 + kMaxRedirects);
}

TEST(HttpRoutine, FoundIsNotFollowedByTheRoutine) {
  // `noRedirect` keeps the transport from following, so a second request could come only from the
  // routine, which answers a "301" but not a "302" with one.
  Script script;
  script.answers.push_back({"HTTP/1.1 302 Found\r\nLocation: http://b.example/\r\n\r\n", "found"});
  EXPECT_EQ(HttpFetchText("http://a.example/", {.noRedirect = true}, script.Factory()), "found");
  EXPECT_EQ(script.sent.size(), 1u);
}

TEST(HttpRoutine, RawHeadersLongerThan5000AreReadWhole) {
  std::string raw = "HTTP/1.1 200 OK\r\n";
  // Each line is 105 or 106 characters, so the text grows to well over 8000. The Location line is
  // added last, where a cut at 5000 would lose it.
  for (int i = 0; i < 80; ++i)
    raw += "Set-Cookie: k" + std::to_string(i) + "=" + std::string(80, 'v') + "; path=/\r\n";
  raw += "Location: http://b.example/\r\n\r\n";
  ASSERT_GT(raw.size(), 5000u);
  Script script;
  script.answers.push_back({raw, ""});
  Text newCookies, location;
  HttpFetchText("http://a/", {.newCookies = &newCookies, .location = &location}, script.Factory());
  EXPECT_EQ(location, "http://b.example/");
  // Every cookie here has a ";" after it, so no empty entry is counted.
  EXPECT_EQ(Split(newCookies, "; ").size(), 80u);
}

// The transport's own following and the routine's "301" follow-ups share one
// bound: whatever the transport followed is gone from the routine's.
TEST(HttpRoutine, TransportRedirectsAndMovedFollowUpsShareOneBound) {
  Script script;
  script.followsEach = 3;
  script.answers.push_back({"HTTP/1.1 301 Moved Permanently\r\nLocation: http://a.example\r\n\r\n", "again"});
  EXPECT_EQ(HttpFetchText("http://a.example/loop", {}, script.Factory()), "again");
  ASSERT_EQ(script.sent.size(), 3u);
  EXPECT_EQ(script.sent[0].redirectBudget, kMaxRedirects);
  // One round costs the 3 redirects the transport followed plus 1 for the routine's own follow-up,
  // 4 in all; after two rounds 8 are gone.
  EXPECT_EQ(script.sent[1].redirectBudget, kMaxRedirects - 3 - 1);
  EXPECT_EQ(script.sent[2].redirectBudget, kMaxRedirects - 2 * (3 + 1));

  Script held;
  held.answers.push_back({"HTTP/1.1 200 OK\r\n\r\n", "x"});
  HttpFetchText("http://a.example/", {.noRedirect = true}, held.Factory());
  // Holding redirects back also reaches the transport as a budget of zero, not just as a request
  // flag.
  EXPECT_EQ(held.sent[0].redirectBudget, 0);
}

// A "301" from https to http: the follow-up is a GET without the body and
// without the cookie line; the answer's cookies are still merged.
TEST(HttpRoutine, MovedFromHttpsToHttpCarriesNoBodyAndNoCookieLine) {
  Script script;
  script.answers.push_back(
      {"HTTP/1.1 301 Moved Permanently\r\nLocation: http://b.example\r\nSet-Cookie: s=2; path=/\r\n\r\n", ""});
  script.answers.push_back({"HTTP/1.1 200 OK\r\n\r\n", "landed"});
  Text cookies = "a=1";
  EXPECT_EQ(HttpFetchText("https://a.example/p", {.method = 1, .formBody = "secret=1", .cookies = &cookies},
                          script.Factory()),
            "landed");
  ASSERT_EQ(script.sent.size(), 2u);
  EXPECT_EQ(script.sent[0].verb, "POST");
  EXPECT_EQ(script.sent[0].body, "secret=1");
  // The first request goes over TLS and must carry everything. Without this check, the missing
  // lines in the second would prove nothing.
  EXPECT_NE(script.sent[0].headers.find("Cookie: a=1"), std::string::npos);
  EXPECT_EQ(script.sent[1].verb, "GET");
  EXPECT_EQ(script.sent[1].body, "");
  EXPECT_EQ(script.sent[1].headers.find("Cookie"), std::string::npos) << script.sent[1].headers;
  EXPECT_EQ(cookies, "s=2; a=1");
}

// Neither a Cookie or Authorization line the caller wrote into `headers` nor
// a Referer (which names the https address and its query) leaves TLS for
// plain http, also when the caller gives no cookie text.
TEST(HttpRoutine, MovedFromHttpsToHttpDropsTheCallersCredentialsAndTheReferer) {
  // Cookies can reach a request from two sources, the caller's header text and the cookie
  // argument. Both passes carry the first; the second pass adds the other.
  for (const bool cookiesGiven : {false, true}) {
    Script script;
    script.answers.push_back({"HTTP/1.1 301 Moved Permanently\r\nLocation: http://b.example\r\n\r\n", ""});
    script.answers.push_back({"HTTP/1.1 200 OK\r\n\r\n", "landed"});
    Text cookies = "jar=1";
    // The small "a" in "authorization" checks that the names to drop are matched without regard to
    // case.
    Text headers = "Cookie: own=secret\r\nauthorization: Bearer token\r\nX-Kept: 1";
    EXPECT_EQ(
        HttpFetchText("https://a.example/p?session=abc",
                      {.cookies = cookiesGiven ? &cookies : nullptr, .headers = &headers}, script.Factory()),
        "landed");
    ASSERT_EQ(script.sent.size(), 2u);
    EXPECT_NE(script.sent[0].headers.find("Cookie: own=secret"), std::string::npos);
    EXPECT_NE(script.sent[0].headers.find("Referer: https://a.example/p?session=abc"), std::string::npos);
    const std::string& second = script.sent[1].headers;
    // "uthorization" lacks its first letter so that it finds either spelling. The values are
    // searched for as well, in case a line lost its name but kept its content.
    for (const char* gone :
         {"Cookie", "own=secret", "jar=1", "uthorization", "token", "Referer", "session=abc"})
      EXPECT_EQ(second.find(gone), std::string::npos) << gone << " in " << second;
    EXPECT_NE(second.find("X-Kept: 1"), std::string::npos) << second;
    // The kept line is followed directly by Accept: the dropped lines leave no blank line behind,
    // which would end the headers early, and no Referer stands between the two.
    EXPECT_EQ(second.rfind("X-Kept: 1\r\nAccept: */*", 0), 0u) << second;
  }
}

// A body shorter than its announced length is a failed request: no text, no
// bytes, no cookies, no Location and no follow-up, whatever the length says.
TEST(HttpRoutine, BodyShorterThanItsLengthIsNoAnswer) {
  // The body has 5 bytes, so each length is too long. 2147483648 is one past a signed 32-bit
  // number, the next still fits 64 bits and the one after does not. The last entry adds a second
  // Content-Length line; both 6 and 100 exceed 5.
  for (const char* length : {"100", "2147483648", "1000000000000000000", "99999999999999999999999999",
                             "6\r\nContent-Length: 100"}) {
    for (const bool asText : {true, false}) {
      Script script;
      script.answers.push_back({std::string("HTTP/1.1 301 Moved Permanently\r\nLocation: http://b.example\r\n"
                                            "Set-Cookie: s=2; path=/\r\nContent-Length: ") +
                                    length + "\r\n\r\n",
                                "short"});
      script.answers.push_back({"HTTP/1.1 200 OK\r\n\r\n", "landed"});
      Text cookies = "a=1", newCookies, location, raw;
      const HttpArgs args{
          .cookies = &cookies, .newCookies = &newCookies, .location = &location, .rawHeaders = &raw};
      const Bytes got = asText ? HttpFetchText("http://a.example/", args, script.Factory())
                               : HttpFetchBytes("http://a.example/", args, script.Factory());
      EXPECT_EQ(got, "") << length;
      // The answer is a "301" with a usable Location, so a second request would show that the
      // length was checked too late.
      EXPECT_EQ(script.sent.size(), 1u) << length;
      EXPECT_EQ(cookies, "a=1") << length;
      EXPECT_EQ(newCookies, "") << length;
      EXPECT_EQ(raw, "") << length;
    }
  }
  // The whole body, and a chunked answer whose stray length means nothing.
  for (const char* headers :
       {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n",
        "HTTP/1.1 200 OK\r\nContent-Length: 500\r\nTransfer-Encoding: chunked\r\n\r\n"}) {
    // In HTTP, Transfer-Encoding overrides Content-Length, so the 500 does not make this 5-byte
    // body a short one.
    Script script;
    script.answers.push_back({headers, "whole"});
    EXPECT_EQ(HttpFetchText("http://a.example/", {}, script.Factory()), "whole") << headers;
  }
}

// A "301" Location with a control character is not followed: the answer
// itself is the result and nothing of the Location reaches a request.
TEST(HttpRoutine, MovedToAnAddressWithAControlCharacterIsNotFollowed) {
  // A lone CR does not end a header line the way CRLF does, so it arrives as part of the Location
  // value. The other two put a control character in the path and 0x7f in the host.
  for (const char* location :
       {"http://b.example/cr\rX-Injected: yes", "http://b.example/\x01", "http://b.\x7f/"}) {
    Script script;
    script.answers.push_back(
        {std::string("HTTP/1.1 301 Moved Permanently\r\nLocation: ") + location + "\r\n\r\n", "moved"});
    script.answers.push_back({"HTTP/1.1 200 OK\r\n\r\n", "landed"});
    EXPECT_EQ(HttpFetchText("http://a.example/", {}, script.Factory()), "moved");
    EXPECT_EQ(script.sent.size(), 1u);
  }
  Script direct;
  direct.answers.push_back({"HTTP/1.1 200 OK\r\n\r\n", "x"});
  EXPECT_EQ(HttpFetchText("http://a.example/\rX-Injected: yes", {}, direct.Factory()), "");
  // The caller's own address is held to the same rule, and is refused before a transport is even
  // made.
  EXPECT_TRUE(direct.sent.empty());
}

// The body cap of each kind: up to it an answer, past it none.
TEST(HttpRoutine, BodyCapPerKind) {
  for (const RequestKind kind : {RequestKind::kAnswer, RequestKind::kSearchPage, RequestKind::kPicture}) {
    const std::size_t cap = static_cast<std::size_t>(MaxBodyBytes(kind));
    // The cap itself is still allowed: `cap` bytes come back whole, while one byte more gives an
    // empty body.
    for (const std::size_t size : {cap, cap + 1}) {
      Script script;
      // The header text announces no length, so a refusal here comes from the cap and not from the
      // check for short bodies.
      script.answers.push_back(
          {"HTTP/1.1 200 OK\r\nSet-Cookie: s=1; path=/\r\n\r\n", std::string(size, 'b')});
      Text newCookies;
      const Bytes body =
          HttpFetchBytes("http://a.example/", {.newCookies = &newCookies, .kind = kind}, script.Factory());
      EXPECT_EQ(body.size(), size <= cap ? size : 0u) << static_cast<int>(kind);
      // A body past the cap counts as no answer at all, so its cookies are withheld too.
      EXPECT_EQ(newCookies, size <= cap ? "s=1" : "") << static_cast<int>(kind);
    }
  }
  EXPECT_LE(MaxBodyBytes(RequestKind::kPicture), MaxBodyBytes(RequestKind::kAnswer));
  EXPECT_EQ(MaxBodyBytes(RequestKind::kDownload), kMaxBodyBytes);
}

}  // namespace
}  // namespace vexo
