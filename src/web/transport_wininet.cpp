// The transport over the Windows Internet functions. Texts cross the API as
// UTF-16 (the W functions) converted from GBK, so the bytes on the wire are
// the same on every Windows locale; bodies cross it as bytes.
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <utility>

#include "platform/codepage.h"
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

class InternetHandle {
 public:
  InternetHandle() = default;
  explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
  ~InternetHandle() { Reset(); }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(InternetHandle&& other) noexcept {
    Reset();
    handle_ = std::exchange(other.handle_, nullptr);
    return *this;
  }
  void Reset() {
    if (handle_) InternetCloseHandle(handle_);
    handle_ = nullptr;
  }
  HINTERNET get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  HINTERNET handle_ = nullptr;
};

class WinInetTransport final : public Transport {
 public:
  explicit WinInetTransport(TransportOptions options) : options_(std::move(options)) {}
  ~WinInetTransport() override { Close(); }

  bool Open(std::string_view agent, const std::optional<std::string>& proxyList) override {
    const std::wstring agentW = Wide(agent);
    if (proxyList) {
      const std::wstring proxyW = Wide(*proxyList);
      root_ = InternetHandle(InternetOpenW(agentW.c_str(), INTERNET_OPEN_TYPE_PROXY, proxyW.c_str(), L"", 0));
    } else {
      root_ = InternetHandle(InternetOpenW(agentW.c_str(), INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
    }
    if (!root_) return false;
    SetTimeout(root_, INTERNET_OPTION_CONNECT_TIMEOUT, options_.connectTimeoutMs);
    SetTimeout(root_, INTERNET_OPTION_RECEIVE_TIMEOUT, options_.receiveTimeoutMs);
    SetTimeout(root_, INTERNET_OPTION_SEND_TIMEOUT, options_.receiveTimeoutMs);
    return true;
  }

  bool Connect(std::string_view host, int port) override {
    if (!root_ || port < 0 || port > 65535) return false;
    connection_ =
        InternetHandle(InternetConnectW(root_.get(), Wide(host).c_str(), static_cast<INTERNET_PORT>(port),
                                        L"", L"", INTERNET_SERVICE_HTTP, 0, 0));
    return static_cast<bool>(connection_);
  }

  bool OpenRequest(std::string_view verb, std::string_view object, std::uint32_t flags) override {
    if (!connection_) return false;
    request_ = InternetHandle(HttpOpenRequestW(connection_.get(), Wide(verb).c_str(), Wide(object).c_str(),
                                               L"HTTP/1.1", nullptr, nullptr, flags, 0));
    if (!request_) return false;
    // Set on the request as well: not every WinINet passes the root's down.
    SetTimeout(request_, INTERNET_OPTION_RECEIVE_TIMEOUT, options_.receiveTimeoutMs);
    SetTimeout(request_, INTERNET_OPTION_SEND_TIMEOUT, options_.receiveTimeoutMs);
    return true;
  }

  bool Send(std::string_view headerText, std::string_view body) override {
    if (!request_) return false;
    const std::wstring headersW = Wide(headerText);
    return HttpSendRequestW(request_.get(), headersW.c_str(), static_cast<DWORD>(headersW.size()),
                            body.empty() ? nullptr : const_cast<char*>(body.data()),
                            static_cast<DWORD>(body.size())) != FALSE;
  }

  std::size_t Read(Bytes& body) override {
    if (!request_) return 0;
    const std::size_t before = body.size();
    body.resize(before + kReadPiece);
    DWORD read = 0;
    if (!InternetReadFile(request_.get(), body.data() + before, static_cast<DWORD>(kReadPiece), &read))
      read = 0;
    body.resize(before + read);
    return read;
  }

  std::optional<std::uint64_t> ContentLength() override {
    if (!request_) return std::nullopt;
    DWORD length = 0;
    DWORD size = sizeof(length);
    if (!HttpQueryInfoW(request_.get(), HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length, &size,
                        nullptr))
      return std::nullopt;
    return length;
  }

  // Read whole, however long: a login answer's Set-Cookie block easily
  // passes a few thousand characters.
  std::string RawHeaders() override {
    if (!request_) return {};
    DWORD bytes = 0;
    HttpQueryInfoW(request_.get(), HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &bytes, nullptr);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || bytes == 0) return {};
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (!HttpQueryInfoW(request_.get(), HTTP_QUERY_RAW_HEADERS_CRLF, text.data(), &bytes, nullptr)) return {};
    text.resize(std::min<std::size_t>(bytes / sizeof(wchar_t), text.size()));
    if (const auto zero = text.find(L'\0'); zero != std::wstring::npos) text.resize(zero);
    return Gbk(text);
  }

  void Close() override {
    request_.Reset();
    connection_.Reset();
    root_.Reset();
  }

 private:
  static void SetTimeout(const InternetHandle& handle, DWORD option, int ms) {
    DWORD value = static_cast<DWORD>(std::max(ms, 1));
    InternetSetOptionW(handle.get(), option, &value, sizeof(value));
  }

  // Bigger pieces than the customary 1 KB: the same bytes, fewer calls.
  static constexpr std::size_t kReadPiece = 64 * 1024;

  TransportOptions options_;
  InternetHandle root_, connection_, request_;
};

}  // namespace

std::unique_ptr<Transport> MakePlatformTransport(const TransportOptions& options) {
  return std::make_unique<WinInetTransport>(options);
}

}  // namespace vexo
