// The platform's transport: one wire request per hop, redirects followed here
// rather than by the platform's client, so that both transports follow them
// alike and within the routine's bound (WinINet's own following has none).
#include <utility>
#include <vector>

#include "web/cookie_jar.h"
#include "web/http_request_text.h"
#include "web/redirect.h"
#include "web/transport.h"

namespace vexo {
namespace {

class RedirectFollowingTransport final : public Transport {
 public:
  explicit RedirectFollowingTransport(TransportOptions options) : options_(std::move(options)) {}
  ~RedirectFollowingTransport() override { Close(); }

  void Limit(RequestClock::time_point deadline, int redirects) override {
    deadline_ = deadline;
    budget_ = redirects;
  }

  void LimitBody(std::uint64_t bytes) override { maxBody_ = bytes; }

  bool Open(std::string_view agent, const std::optional<std::string>& proxyList) override {
    agent_ = agent;
    proxyList_ = proxyList;
    wire_ = MakeWireTransport(options_);
    if (!wire_) return false;
    wire_->Limit(deadline_, 0);
    wire_->LimitBody(maxBody_);
    return wire_->Open(agent_, proxyList_);
  }

  bool Connect(std::string_view host, int port) override {
    at_.host = host;
    at_.port = port;
    return wire_ && wire_->Connect(host, port);
  }

  bool OpenRequest(std::string_view verb, std::string_view object, std::uint32_t flags) override {
    verb_ = verb;
    at_.object = object;
    at_.secure = (flags & kFlagSecure) != 0;
    flags_ = flags;
    return wire_ && wire_->OpenRequest(verb, object, WireFlags());
  }

  bool Send(std::string_view headerText, std::string_view body) override {
    headers_ = headerText;
    body_ = body;
    bool sent = SendHop();
    while ((flags_ & kFlagNoAutoRedirect) == 0 && followed_ < budget_ && !broken_ && !wire_->Abandoned()) {
      // The status and Location are known once the first piece is in.
      wire_->Read(pending_);
      const int status = http::StatusCode(wire_->RawHeaders());
      if (!http::IsRedirectStatus(status)) break;
      const std::optional<Text> location = http::LocationHeader(wire_->RawHeaders());
      const std::optional<http::Address> next =
          location ? http::ResolveLocation(at_, *location) : std::nullopt;
      if (!next) break;
      // A redirect is followed only once it has come whole: one cut short is
      // a failed request, and its cookies are not kept.
      if (!HopCameWhole()) {
        broken_ = true;
        return false;
      }
      ++followed_;
      pending_.clear();
      TakeCookiesOfHop();
      sent = NextHop(status, *next);
      if (!wire_ || broken_) return false;
    }
    return sent;
  }

  // The routine took the answer: the cookies of its hops go into the store
  // now, never from an answer that failed or was left.
  void Commit() override {
    if (!UsesStore() || Abandoned()) return;
    TakeCookiesOfHop();
    for (const auto& [from, values] : cookies_) http::KeepCookies(from, values);
    cookies_.clear();
  }

  std::size_t Read(Bytes& body) override {
    if (!wire_ || broken_) return 0;
    if (pending_.empty()) return wire_->Read(body);
    const std::size_t n = pending_.size();
    if (body.empty())
      body.swap(pending_);
    else
      body.append(pending_);
    pending_.clear();
    return n;
  }

  std::optional<std::uint64_t> ContentLength() override {
    return wire_ ? wire_->ContentLength() : std::nullopt;
  }
  std::string RawHeaders() override { return wire_ && !broken_ ? wire_->RawHeaders() : std::string(); }
  void Close() override {
    if (wire_) wire_->Close();
  }
  int RedirectsFollowed() const override { return followed_; }
  bool Abandoned() const override { return broken_ || (wire_ && wire_->Abandoned()); }

 private:
  // Sends the request again to `next`. A "303", and a "301" or "302" after a
  // POST, become a GET without body; going from https to http never carries
  // the body or the cookie line.
  bool NextHop(int status, const http::Address& next) {
    const bool downgrade = at_.secure && !next.secure;
    if (status == 303 || downgrade || ((status == 301 || status == 302) && verb_ == "POST")) {
      verb_ = "GET";
      body_.clear();
    }
    if (downgrade) {
      headers_ = http::WithoutCredentialLines(headers_);
      flags_ |= kFlagNoStoredCookieLine;
    }
    at_ = next;
    flags_ = (flags_ & ~(kFlagSecure | kFlagIgnoreRedirectToHttps)) |
             (next.secure ? kFlagSecure : kFlagIgnoreRedirectToHttps);
    wire_->Close();
    wire_ = MakeWireTransport(options_);
    if (!wire_) return false;
    wire_->Limit(deadline_, 0);
    wire_->LimitBody(maxBody_);
    if (!wire_->Open(agent_, proxyList_) || !wire_->Connect(at_.host, at_.port) ||
        !wire_->OpenRequest(verb_, at_.object, WireFlags())) {
      broken_ = true;  // a hop that cannot be opened: no answer
      return false;
    }
    return SendHop();
  }

  // Reads the rest of a redirect's body (within the deadline and the cap):
  // whether it came as long as announced.
  bool HopCameWhole() {
    while (wire_->Read(pending_) != 0) {
    }
    const std::optional<std::uint64_t> announced = http::AnnouncedLength(wire_->RawHeaders());
    return !wire_->Abandoned() && (!announced || pending_.size() >= *announced);
  }

  // The platform's store is ours: the wire never sends or keeps a cookie itself.
  bool UsesStore() const { return (flags_ & kFlagNoCookies) == 0; }
  std::uint32_t WireFlags() const {
    return (flags_ & ~std::uint32_t{kFlagNoStoredCookieLine}) | kFlagNoAutoRedirect | kFlagNoCookies;
  }

  bool SendHop() {
    // Headers are checked here once more: the store's line is added only now.
    if (!UsesStore() || (flags_ & kFlagNoStoredCookieLine) != 0)
      return wire_->Send(http::WithoutControlLines(headers_), body_);
    const Text line = http::StoredCookieLine(at_);
    if (line.empty()) return wire_->Send(headers_, body_);
    return wire_->Send(http::WithoutControlLines(http::WithStoredCookies(headers_, line)), body_);
  }

  void TakeCookiesOfHop() {
    if (!UsesStore() || !wire_) return;
    std::vector<Text> values = http::SetCookieValues(wire_->RawHeaders());
    if (!values.empty()) cookies_.emplace_back(at_, std::move(values));
  }

  TransportOptions options_;
  std::unique_ptr<Transport> wire_;
  RequestClock::time_point deadline_ = RequestClock::time_point::max();
  int budget_ = 0, followed_ = 0;
  std::uint64_t maxBody_ = kMaxBodyBytes;
  bool broken_ = false;
  std::string agent_;
  std::optional<std::string> proxyList_;
  http::Address at_;
  std::string verb_, headers_, body_;
  std::uint32_t flags_ = 0;
  Bytes pending_;  // the first piece of an answer read to learn its status
  std::vector<std::pair<http::Address, std::vector<Text>>> cookies_;  // set by the hops so far
};

}  // namespace

std::unique_ptr<Transport> MakePlatformTransport(const TransportOptions& options) {
  return std::make_unique<RedirectFollowingTransport>(options);
}

}  // namespace vexo
