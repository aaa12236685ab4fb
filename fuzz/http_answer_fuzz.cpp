// The request routine reading answers it did not expect: status lines,
// header blocks (Set-Cookie, Location, Content-Location, charset hints) and
// bodies built from the input, one or more answers per call ("301" chains),
// through an in-memory transport. Also the redirect reading of the platform
// transport. No crash, no hang, and the bounds the callers rely on.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <deque>
#include <string>

#include "web/http.h"
#include "web/http_request_text.h"
#include "web/redirect.h"

namespace {

using namespace vexo;

// Aborts instead of using assert, so a broken bound still stops the fuzzer where NDEBUG is
// defined.
void Check(bool ok) {
  if (!ok) std::abort();
}

// One scripted reply: raw is the status line with its header block, body the bytes that Read deals
// out.
struct Answer {
  std::string raw, body;
};

// Plays the server from a queue of answers. The queue and the request counter are held by
// reference, so every transport the factory makes during one fetch continues the same chain and
// adds to the same count.
class MemoryTransport final : public Transport {
 public:
  MemoryTransport(std::deque<Answer>& answers, int& requests, std::size_t piece)
      : answers_(answers), requests_(requests), piece_(piece) {}
  bool Open(std::string_view, const std::optional<std::string>&) override { return true; }
  bool Connect(std::string_view host, int) override { return !host.empty(); }
  bool OpenRequest(std::string_view, std::string_view object, std::uint32_t) override {
    return !object.empty() && object.front() == '/';
  }
  // Picks the answer for this request. The last answer is never popped but served again: with a
  // single 301 in the queue, each further request gets that 301, which drives the caller to its
  // redirect limit.
  bool Send(std::string_view, std::string_view) override {
    ++requests_;
    if (!answers_.empty()) {
      answer_ = answers_.front();
      if (answers_.size() > 1) answers_.pop_front();
    }
    return true;
  }
  // Appends at most piece_ bytes and returns how many; 0 marks the end. On a fresh transport a
  // 600-byte body with piece_ 256 arrives as 256, 256, 88, then 0.
  std::size_t Read(Bytes& body) override {
    const std::size_t n = std::min(piece_, answer_.body.size() - taken_);
    body.append(answer_.body, taken_, n);
    taken_ += n;
    return n;
  }
  std::optional<std::uint64_t> ContentLength() override { return answer_.body.size(); }
  std::string RawHeaders() override { return answer_.raw; }
  void Close() override {}

 private:
  std::deque<Answer>& answers_;
  int& requests_;
  std::size_t piece_;
  Answer answer_;
  std::size_t taken_ = 0;
};

const char* const kStatusLines[] = {"HTTP/1.1 200 OK", "HTTP/1.1 301 Moved Permanently", "HTTP/1.1 302 Found",
                                    "HTTP/1.1 307 Temporary Redirect", "HTTP/1.0 404 Not Found", "HTTP/1.1 ",
                                    "http/1.1 301 moved", ""};
const char* const kHeaderNames[] = {"Set-Cookie: ", "Location: ", "Content-Location: ", "Content-Type: ",
                                    "location:", "X-Set-Cookie", "Set-Cookie:", ""};
const char* const kValueParts[] = {"a=1", "; path=/", "=deleted", "http://", "https://h:443", "/p?q",
                                   "utf-8", "UTF-8", "text/html; charset=", " ", "\xA1\xA1", ";"};

// Joins up to four parts, possibly none. The random parts may hold CR, LF or NUL, so one value can
// spill into further header lines.
std::string Value(FuzzedDataProvider& in) {
  std::string value;
  for (int n = in.ConsumeIntegralInRange(0, 4); n > 0; --n)
    value += in.ConsumeBool() ? std::string(in.PickValueInArray(kValueParts)) : in.ConsumeRandomLengthString(24);
  return value;
}

// Each header is preceded by CRLF and the block closes with an empty line, so a reply without
// headers is the status line followed by two CRLFs.
Answer MakeAnswer(FuzzedDataProvider& in) {
  Answer a;
  a.raw = in.ConsumeBool() ? std::string(in.PickValueInArray(kStatusLines)) : in.ConsumeRandomLengthString(40);
  for (int n = in.ConsumeIntegralInRange(0, 8); n > 0; --n) {
    a.raw += "\r\n";
    a.raw += in.PickValueInArray(kHeaderNames);
    a.raw += Value(in);
  }
  a.raw += "\r\n\r\n";
  // The run of dots gives bodies several hundred bytes long for only a few bytes of fuzzer input.
  if (in.ConsumeBool()) a.body = std::string(in.ConsumeIntegralInRange<std::size_t>(0, 600), '.');
  a.body += Value(in);
  a.body += in.ConsumeRandomLengthString(200);
  return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  std::deque<Answer> answers;
  for (int n = in.ConsumeIntegralInRange(1, 3); n > 0; --n) answers.push_back(MakeAnswer(in));
  // Copied before the fetch, because Send may pop the front answer off the queue.
  const Answer first = answers.front();
  const bool giveCookies = in.ConsumeBool();
  const bool noRedirect = in.ConsumeBool();
  const bool asText = in.ConsumeBool();
  // At least 1: a piece of 0 would make Read report the end of the body at once.
  const std::size_t piece = in.ConsumeIntegralInRange<std::size_t>(1, 4096);
  std::string url = in.ConsumeBool() ? "http://a.example/p?q=1" : in.ConsumeRandomLengthString(60);
  Text cookies = in.ConsumeRandomLengthString(40), newCookies, headers = in.ConsumeRandomLengthString(60),
       location, raw;
  int requests = 0;
  // Captures by reference, so the queue, counter and piece size must outlive the fetch below.
  const TransportFactory make = [&] { return std::make_unique<MemoryTransport>(answers, requests, piece); };
  HttpArgs args{.method = in.ConsumeIntegralInRange(0, 1),
                .formBody = "x=1",
                .cookies = giveCookies ? &cookies : nullptr,
                .newCookies = &newCookies,
                .headers = &headers,
                .location = &location,
                .noRedirect = noRedirect,
                .bodyBytes = nullptr,
                .proxy = nullptr,
                .rawHeaders = &raw,
                .kind = RequestKind::kAnswer,
                .shorterDeadline = std::nullopt};
  const Bytes result = asText ? HttpFetchText(url, args, make) : HttpFetchBytes(url, args, make);
  // The first request plus the permitted redirects. Send does the counting, so a repeated 301 that
  // was followed without limit would show up here.
  Check(requests <= 1 + kMaxRedirects);
  // Only the text form promises a result without NUL bytes; the byte form may carry them.
  Check(!asText || result.find('\0') == Bytes::npos);

  // The pieces on their own, over the first answer.
  const http::AnswerHeaders found = http::ScanAnswerHeaders(first.raw);
  Check(found.newCookies.size() <= first.raw.size());
  (void)http::IsMovedPermanently(first.raw);
  (void)http::IsUtf8Answer(first.body, first.raw);
  const int status = http::StatusCode(first.raw);
  // A status has at most three digits, and an unreadable status line must still give a number
  // within this range.
  Check(status >= 0 && status <= 999);
  if (const std::optional<Text> to = http::LocationHeader(first.raw)) {
    // The base object lies in a directory, so a relative Location has a path to be resolved
    // against.
    const http::Address from{.secure = false, .host = "a", .port = 80, .object = "/d/p"};
    if (const std::optional<http::Address> next = http::ResolveLocation(from, *to)) {
      // A resolved address must satisfy what Connect and OpenRequest above demand: a host that is
      // not empty and an object starting with a slash.
      Check(!next->host.empty() && next->port > 0 && next->port <= 65535);
      Check(!next->object.empty() && next->object.front() == '/');
    }
  }
  // Dropping lines can only shorten the block, never lengthen it.
  Check(http::WithoutCredentialLines(first.raw).size() <= first.raw.size());
  return 0;
}
