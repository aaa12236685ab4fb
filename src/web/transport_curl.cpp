// The transport over libcurl, for the Linux build. One easy handle per
// request, driven through a multi handle so that the body is read piece by
// piece as it arrives instead of being gathered whole first.
#include <curl/curl.h>
#include <sys/mman.h>

#include <algorithm>
#include <new>

#include "web/text.h"
#include "web/transport.h"

namespace vexo {
namespace {

void EnsureCurlReady() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)ready;
}

class CurlTransport final : public Transport {
 public:
  explicit CurlTransport(TransportOptions options) : options_(std::move(options)) {}
  ~CurlTransport() override { Close(); }
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  bool Open(std::string_view agent, const std::optional<std::string>& proxyList) override {
    EnsureCurlReady();
    easy_ = curl_easy_init();
    multi_ = curl_multi_init();
    agent_ = agent;
    constexpr std::string_view kHttpProxy = "http=";
    if (proxyList && proxyList->starts_with(kHttpProxy)) httpProxy_ = proxyList->substr(kHttpProxy.size());
    return easy_ && multi_;
  }

  bool Connect(std::string_view host, int port) override {
    if (!easy_ || host.empty() || port <= 0 || port > 65535) return false;
    host_ = host;
    port_ = port;
    return true;
  }

  bool OpenRequest(std::string_view verb, std::string_view object, std::uint32_t flags) override {
    if (host_.empty()) return false;
    verb_ = verb;
    object_ = object;
    flags_ = flags;
    return true;
  }

  bool Send(std::string_view headerText, std::string_view body) override {
    if (!easy_ || !multi_ || host_.empty()) return false;
    const bool secure = (flags_ & kFlagSecure) != 0;
    const std::string url =
        std::string(secure ? "https://" : "http://") + host_ + ":" + std::to_string(port_) + object_;
    curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy_, CURLOPT_USERAGENT, agent_.c_str());
    // The answer's status line is read as "HTTP/1.1 ...": never HTTP/2.
    curl_easy_setopt(easy_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, kReceiveBuffer);
    SetTimeouts();
    SetTls();
    // The proxy list names a proxy for http only, as WinINet reads it; an
    // empty proxy also keeps libcurl from taking one from the environment.
    curl_easy_setopt(easy_, CURLOPT_PROXY, secure ? "" : httpProxy_.c_str());
    // Redirects are followed above the wire, within the routine's bound.
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L);
    // libcurl's cookie engine stays off: it would keep the cookies of an
    // answer as its headers arrive, also of one that then fails. The store
    // above the wire keeps them once the answer is taken.
    SetHeaders(headerText);
    body_ = body;
    if (verb_ == "POST") {
      curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size()));
      curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, body_.data());
    } else if (verb_ == "GET") {
      curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
    } else {
      curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, verb_.c_str());
    }
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) {
      done_ = true;
      return false;
    }
    added_ = true;
    return true;
  }

  std::size_t Read(Bytes& body) override {
    if (!added_) return 0;
    const std::size_t before = body.size();
    sink_ = &body;
    sinkStart_ = before;
    while (body.size() == before && !done_) Pump();
    sink_ = nullptr;
    return body.size() - before;
  }

  std::optional<std::uint64_t> ContentLength() override {
    curl_off_t length = -1;
    if (!easy_ || curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK ||
        length < 0)
      return std::nullopt;
    return static_cast<std::uint64_t>(length);
  }

  std::string RawHeaders() override { return rawHeaders_; }

  void Limit(RequestClock::time_point deadline, int) override { deadline_ = deadline; }
  void LimitBody(std::uint64_t bytes) override { maxBody_ = std::min(bytes, kMaxBodyBytes); }
  bool Abandoned() const override { return abandoned_; }

  void Close() override {
    if (multi_ && easy_ && added_) curl_multi_remove_handle(multi_, easy_);
    added_ = false;
    if (easy_) curl_easy_cleanup(easy_);
    if (multi_) curl_multi_cleanup(multi_);
    if (headerList_) curl_slist_free_all(headerList_);
    easy_ = nullptr;
    multi_ = nullptr;
    headerList_ = nullptr;
  }

 private:
  // Bigger than libcurl's 16 KB: fewer wake-ups on a big answer.
  static constexpr long kReceiveBuffer = 256 * 1024;

  void SetTimeouts() {
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeoutMs));
    // No byte for the receive time-out ends the request; libcurl counts in seconds.
    const long seconds = std::max(1L, static_cast<long>((options_.receiveTimeoutMs + 999) / 1000));
    curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_TIME, seconds);
    // The whole exchange, connect and TLS included: a trickle defeats the above.
    curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<std::int64_t>(1, RemainingMs())));
  }

  std::int64_t RemainingMs() const {
    if (deadline_ == RequestClock::time_point::max()) return std::int64_t{1} << 40;
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - RequestClock::now()).count();
  }

  void SetTls() {
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options_.caFile.empty()) curl_easy_setopt(easy_, CURLOPT_CAINFO, options_.caFile.c_str());
  }

  void SetHeaders(std::string_view headerText) {
    for (const Text& line : Split(headerText, "\r\n")) {
      if (line.find(':') == Text::npos) continue;  // libcurl would read a bare name as "remove"
      headerList_ = curl_slist_append(headerList_, line.c_str());
    }
    // WinINet sends a body at once; libcurl would wait for "100 Continue".
    headerList_ = curl_slist_append(headerList_, "Expect:");
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headerList_);
  }

  void Pump() {
    if (RemainingMs() <= 0) {
      done_ = abandoned_ = true;
      return;
    }
    int running = 0;
    if (curl_multi_perform(multi_, &running) != CURLM_OK) {
      done_ = true;
      return;
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      done_ = true;
      // Any error ends the answer as none: a body cut short of its length,
      // a stall of the receive time-out, libcurl's own clock at the deadline.
      if (message->data.result != CURLE_OK) abandoned_ = true;
    }
    if (!done_ && !Received())
      curl_multi_poll(multi_, nullptr, 0,
                      static_cast<int>(std::clamp<std::int64_t>(RemainingMs(), 1, kPollMs)), nullptr);
  }
  // Before the first body bytes: room for the announced size at once, in
  // huge pages where it is big. Touching 64 MB of fresh small pages costs
  // more than receiving them.
  void PrepareSink() {
    sinkPrepared_ = true;
    const auto length = ContentLength();
    if (!length || *length > maxBody_) return;
    sink_->reserve(sink_->size() + static_cast<std::size_t>(*length));
    constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;
    if (*length < 4 * kHugePage) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(sink_->data());
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + sink_->capacity()) & ~(kHugePage - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);  // advice only
  }

  bool Received() const { return sink_ && sink_->size() > sinkStart_; }
  static constexpr int kPollMs = 200;

  // libcurl's callbacks are C: nothing may be thrown through them. Returning
  // less than was given ends the transfer, which is then abandoned.
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self) noexcept {
    // Only called from Pump, inside Read, so there is always a sink.
    auto* transport = static_cast<CurlTransport*>(self);
    const std::size_t n = size * count;
    if (!transport->sink_) return 0;  // ends the transfer rather than lose bytes
    if (transport->received_ + n > transport->maxBody_) return transport->Abandon();
    try {
      if (!transport->sinkPrepared_) transport->PrepareSink();
      transport->sink_->append(data, n);
      transport->received_ += n;
    } catch (const std::bad_alloc&) {
      return transport->Abandon();
    }
    return n;
  }

  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self) noexcept {
    auto* transport = static_cast<CurlTransport*>(self);
    auto& raw = transport->rawHeaders_;
    std::string_view line(data, size * count);
    if (raw.size() + line.size() > kMaxRawHeaderBytes) return transport->Abandon();
    // An interim answer ("100 Continue") starts anew: only the final one counts.
    if (line.starts_with("HTTP/")) raw.clear();
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    try {
      raw.append(line);
      raw.append("\r\n");
    } catch (const std::bad_alloc&) {
      return transport->Abandon();
    }
    return size * count;
  }

  std::size_t Abandon() {
    abandoned_ = true;
    return 0;
  }

  TransportOptions options_;
  CURL* easy_ = nullptr;
  CURLM* multi_ = nullptr;
  curl_slist* headerList_ = nullptr;
  bool added_ = false;
  bool done_ = false;
  std::string agent_, httpProxy_, host_, verb_, object_, body_;
  int port_ = 0;
  std::uint32_t flags_ = 0;
  Bytes* sink_ = nullptr;  // the body being read into, during Read
  bool sinkPrepared_ = false;
  std::size_t sinkStart_ = 0;
  std::string rawHeaders_;
  RequestClock::time_point deadline_ = RequestClock::time_point::max();
  bool abandoned_ = false;
  std::uint64_t received_ = 0;  // body bytes of this answer so far
  std::uint64_t maxBody_ = kMaxBodyBytes;
};

}  // namespace

std::unique_ptr<Transport> MakeWireTransport(const TransportOptions& options) {
  return std::make_unique<CurlTransport>(options);
}

}  // namespace vexo
