// The transport over the Windows Internet functions. Texts cross the API as
// UTF-16 (the W functions) converted from GBK, so the bytes on the wire are
// the same on every Windows locale; bodies cross it as bytes.
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/codepage.h"
#include "platform/live_objects.h"
#include "web/transport.h"

namespace vexo {
namespace {

std::wstring Wide(std::string_view gbk) {
  const std::u16string wide = platform::MultiByteToWide(platform::kCodePageGbk, gbk);
  return std::wstring(wide.begin(), wide.end());
}

std::string Gbk(std::wstring_view wide) {
  return platform::WideToMultiByte(platform::kCodePageGbk, std::u16string(wide.begin(), wide.end()));
}

struct CloseInternetHandle {
  void operator()(HINTERNET handle) const { InternetCloseHandle(handle); }
};
// A session, connection or request handle, closed once by its owner.
using InternetHandle =
    platform::LiveHandle<platform::LiveKind::InternetHandle, HINTERNET, CloseInternetHandle>;

// Read whole, however long: a login answer's Set-Cookie block easily passes
// a few thousand characters.
std::string QueryRawHeaders(HINTERNET request) {
  DWORD bytes = 0;
  HttpQueryInfoW(request, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &bytes, nullptr);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || bytes == 0 || bytes > kMaxRawHeaderBytes * 2) return {};
  std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (!HttpQueryInfoW(request, HTTP_QUERY_RAW_HEADERS_CRLF, text.data(), &bytes, nullptr)) return {};
  text.resize(std::min<std::size_t>(bytes / sizeof(wchar_t), text.size()));
  // A NUL inside the block stays: cut there, a Location would read shorter
  // than the one sent. Only the terminator goes.
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return Gbk(text);
}

std::optional<std::uint64_t> QueryContentLength(HINTERNET request) {
  DWORD length = 0;
  DWORD size = sizeof(length);
  if (!HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length, &size, nullptr))
    return std::nullopt;
  return length;
}

// One request's handles and answer, shared by the calling thread and the
// helper thread that makes the blocking calls. WinINet's own time-outs do not
// bound a trickling answer or a stalled TLS handshake, so the caller waits
// for the helper only until the deadline; then it leaves, closing the request
// handle to abort the pending call, and the helper closes the rest whenever
// its call returns. The handles are touched only under the lock, and never
// once the exchange is abandoned.
struct Exchange {
  std::mutex mutex;
  // Signalled when the headers are in, a piece arrives and at the end.
  std::condition_variable changed;
  bool started = false, headersIn = false, done = false, abandoned = false, inCall = false;
  InternetHandle root, connection, request;
  std::wstring headers;
  std::string body;
  // What has come of the body and is not read yet: pieces stream in, so a
  // download can show its progress while it runs.
  Bytes answer;
  std::string rawHeaders;
  std::optional<std::uint64_t> contentLength;
  bool cut = false;
  RequestClock::time_point deadline = RequestClock::time_point::max();
  TransportOptions timeouts;  // the caller's own; the deadline only shortens them
  std::uint64_t maxBody = kMaxBodyBytes;

  // The caller gives up (deadline passed, or closed early): a pending call
  // is aborted by closing its handle; the helper closes the rest.
  void AbandonLocked() {
    abandoned = true;
    if (inCall && request) request.Reset();
  }

  void CloseHandles() {
    request.Reset();
    connection.Reset();
    root.Reset();
  }

  // Runs `call` on the request handle unless the exchange was abandoned. A
  // deadline that passes between the check and the call is caught by the
  // caller closing the handle, which the pending call then fails on.
  template <class Call>
  bool Blocking(Call call) {
    HINTERNET handle = nullptr;
    {
      std::lock_guard lock(mutex);
      if (abandoned || !request) return false;
      inCall = true;
      handle = request.Get();
    }
    LimitCall(handle);
    const bool ok = call(handle);
    std::lock_guard lock(mutex);
    inCall = false;
    return ok && !abandoned;
  }

  // WinINet's own time-outs end a blocking call at the deadline at the
  // latest: where closing the handle does not abort a pending call (Wine),
  // the helper thread then still ends near the deadline instead of holding
  // its connection for as long as the server likes.
  void LimitCall(HINTERNET handle) const {
    if (deadline == RequestClock::time_point::max()) return;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - RequestClock::now()).count();
    const auto within = [left](int ms) {
      DWORD value = static_cast<DWORD>(std::clamp<long long>(std::min<long long>(left, ms), 1, 0x7FFFFFFF));
      return value;
    };
    DWORD connect = within(timeouts.connectTimeoutMs), receive = within(timeouts.receiveTimeoutMs);
    InternetSetOptionW(handle, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof(connect));
    InternetSetOptionW(handle, INTERNET_OPTION_SEND_TIMEOUT, &receive, sizeof(receive));
    InternetSetOptionW(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &receive, sizeof(receive));
  }

  // The helper's part: send, take the headers, read the body piece by piece.
  void Run() {
    Blocking([this](HINTERNET r) {
      return HttpSendRequestW(r, headers.c_str(), static_cast<DWORD>(headers.size()),
                              body.empty() ? nullptr : body.data(), static_cast<DWORD>(body.size())) != FALSE;
    });
    std::string raw;
    std::optional<std::uint64_t> length;
    Blocking([&](HINTERNET r) {
      raw = QueryRawHeaders(r);
      length = QueryContentLength(r);
      return true;
    });
    {
      std::lock_guard lock(mutex);
      rawHeaders = std::move(raw);
      contentLength = length;
      headersIn = true;
      if (length && *length <= maxBody) {
        try {
          answer.reserve(static_cast<std::size_t>(*length));
        } catch (const std::bad_alloc&) {
        }
      }
    }
    changed.notify_all();
    bool over = false;
    try {
      Bytes piece(kReadPiece, '\0');
      for (;;) {
        DWORD read = 0;
        const bool ok = Blocking([&](HINTERNET r) {
          return InternetReadFile(r, piece.data(), static_cast<DWORD>(kReadPiece), &read) != FALSE;
        });
        if (!ok) over = true;  // an error in the body: what came is no answer
        if (!ok || read == 0) break;
        {
          std::lock_guard lock(mutex);
          // Unread bytes past the cap: nobody is taking the answer in.
          if (answer.size() + read > maxBody) {
            over = true;
            break;
          }
          answer.append(piece.data(), read);
        }
        changed.notify_all();
      }
    } catch (const std::bad_alloc&) {
      over = true;
    }
    std::lock_guard lock(mutex);
    cut = over;
    done = true;
    if (abandoned) CloseHandles();
    changed.notify_all();
  }

  // Bigger pieces than the customary 1 KB: the same bytes, fewer calls.
  static constexpr std::size_t kReadPiece = 64 * 1024;
};

class WinInetTransport final : public Transport {
 public:
  explicit WinInetTransport(TransportOptions options)
      : options_(std::move(options)), exchange_(std::make_shared<Exchange>()) {}
  ~WinInetTransport() override { Close(); }

  void Limit(RequestClock::time_point deadline, int) override { deadline_ = deadline; }
  void LimitBody(std::uint64_t bytes) override {
    std::lock_guard lock(exchange_->mutex);
    exchange_->maxBody = std::min(bytes, kMaxBodyBytes);
  }

  bool Open(std::string_view agent, const std::optional<std::string>& proxyList) override {
    const std::wstring agentW = Wide(agent);
    HINTERNET root = nullptr;
    if (proxyList) {
      const std::wstring proxyW = Wide(*proxyList);
      root = InternetOpenW(agentW.c_str(), INTERNET_OPEN_TYPE_PROXY, proxyW.c_str(), L"", 0);
    } else {
      root = InternetOpenW(agentW.c_str(), INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    }
    std::lock_guard lock(exchange_->mutex);
    exchange_->root.Reset(root);
    if (!root) return false;
    SetTimeout(root, INTERNET_OPTION_CONNECT_TIMEOUT, options_.connectTimeoutMs);
    SetTimeout(root, INTERNET_OPTION_RECEIVE_TIMEOUT, options_.receiveTimeoutMs);
    SetTimeout(root, INTERNET_OPTION_SEND_TIMEOUT, options_.receiveTimeoutMs);
    return true;
  }

  bool Connect(std::string_view host, int port) override {
    std::lock_guard lock(exchange_->mutex);
    if (!exchange_->root || port < 0 || port > 65535) return false;
    exchange_->connection.Reset(InternetConnectW(exchange_->root.Get(), Wide(host).c_str(),
                                                 static_cast<INTERNET_PORT>(port), L"", L"",
                                                 INTERNET_SERVICE_HTTP, 0, 0));
    return static_cast<bool>(exchange_->connection);
  }

  bool OpenRequest(std::string_view verb, std::string_view object, std::uint32_t flags) override {
    std::lock_guard lock(exchange_->mutex);
    if (!exchange_->connection) return false;
    // Redirects are followed above the wire, within the routine's bound:
    // WinINet's own following has none.
    HINTERNET request =
        HttpOpenRequestW(exchange_->connection.Get(), Wide(verb).c_str(), Wide(object).c_str(), L"HTTP/1.1",
                         nullptr, nullptr, flags | INTERNET_FLAG_NO_AUTO_REDIRECT, 0);
    exchange_->request.Reset(request);
    if (!request) return false;
    // Set on the request as well: not every WinINet passes the root's down.
    SetTimeout(request, INTERNET_OPTION_RECEIVE_TIMEOUT, options_.receiveTimeoutMs);
    SetTimeout(request, INTERNET_OPTION_SEND_TIMEOUT, options_.receiveTimeoutMs);
    return true;
  }

  bool Send(std::string_view headerText, std::string_view body) override {
    std::shared_ptr<Exchange> exchange = exchange_;
    {
      std::lock_guard lock(exchange->mutex);
      if (!exchange->request || exchange->started) return false;
      exchange->headers = Wide(headerText);
      exchange->body = body;
      exchange->deadline = deadline_;
      exchange->timeouts.connectTimeoutMs = options_.connectTimeoutMs;
      exchange->timeouts.receiveTimeoutMs = options_.receiveTimeoutMs;
      exchange->started = true;
    }
    try {
      std::thread([exchange] { exchange->Run(); }).detach();
    } catch (const std::system_error&) {
      exchange->Run();  // no thread to be had: unbounded, but an answer all the same
    }
    std::unique_lock lock(exchange->mutex);
    if (!WaitWithinDeadline(lock, [&] { return exchange->headersIn || exchange->done; })) return false;
    return !exchange->rawHeaders.empty();
  }

  std::size_t Read(Bytes& body) override {
    std::unique_lock lock(exchange_->mutex);
    if (!exchange_->started) return 0;
    const auto ready = [&] { return !exchange_->answer.empty() || exchange_->done || exchange_->abandoned; };
    if (!WaitWithinDeadline(lock, ready)) return 0;
    if (exchange_->abandoned || exchange_->answer.empty()) return 0;
    const std::size_t n = exchange_->answer.size();
    if (body.empty())
      body.swap(exchange_->answer);
    else
      body.append(exchange_->answer);
    exchange_->answer.clear();
    return n;
  }

  std::optional<std::uint64_t> ContentLength() override {
    std::lock_guard lock(exchange_->mutex);
    return exchange_->headersIn ? exchange_->contentLength : std::nullopt;
  }

  std::string RawHeaders() override {
    std::lock_guard lock(exchange_->mutex);
    return exchange_->headersIn && !exchange_->abandoned ? exchange_->rawHeaders : std::string();
  }

  bool Abandoned() const override {
    std::lock_guard lock(exchange_->mutex);
    return exchange_->abandoned || exchange_->cut;
  }

  void Close() override {
    std::lock_guard lock(exchange_->mutex);
    // A helper still in a call closes the handles itself when it returns.
    if (exchange_->started && !exchange_->done) {
      exchange_->AbandonLocked();
      return;
    }
    exchange_->CloseHandles();
  }

 private:
  // Waits on the exchange until `ready`, within the deadline; past it the
  // exchange is abandoned and false returned.
  template <class Ready>
  bool WaitWithinDeadline(std::unique_lock<std::mutex>& lock, Ready ready) {
    if (deadline_ == RequestClock::time_point::max()) {
      exchange_->changed.wait(lock, ready);
      return true;
    }
    if (exchange_->changed.wait_until(lock, deadline_, ready)) return true;
    exchange_->AbandonLocked();
    return false;
  }

  static void SetTimeout(HINTERNET handle, DWORD option, int ms) {
    DWORD value = static_cast<DWORD>(std::max(ms, 1));
    InternetSetOptionW(handle, option, &value, sizeof(value));
  }

  TransportOptions options_;
  RequestClock::time_point deadline_ = RequestClock::time_point::max();
  std::shared_ptr<Exchange> exchange_;
};

}  // namespace

std::unique_ptr<Transport> MakeWireTransport(const TransportOptions& options) {
  return std::make_unique<WinInetTransport>(options);
}

}  // namespace vexo
