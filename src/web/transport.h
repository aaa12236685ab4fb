// The few operations the request routine needs of an HTTP client, in the
// order it uses them. WinINet serves them on Windows, libcurl elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "web/request_limits.h"
#include "web/text.h"

namespace vexo {

// Request flags, with the values WinINet gives them, so that one set of
// numbers travels from the routine to either transport.
enum RequestFlag : std::uint32_t {
  kFlagReload = 0x80000000u,             // always from the server, never a cache
  kFlagNoCacheWrite = 0x4000000u,        // the body is never written to a cache file
  kFlagNoCookies = 0x80000u,             // no stored cookies sent, none stored
  kFlagNoAutoRedirect = 0x200000u,       // redirects not followed by the transport
  kFlagSecure = 0x800000u,               // TLS on the connection
  kFlagIgnoreRedirectToHttps = 0x4000u,  // an http to https redirect is followed
  // Ours, never passed to the platform: the address was reached from https
  // by a redirect, so no store adds a Cookie line to it.
  kFlagNoStoredCookieLine = 0x1u,
};

struct TransportOptions {
  // A server that never answers must not hold a worker for ever; a slow but
  // living one (a big page on a poor line) must still get through.
  int connectTimeoutMs = 15000;
  int receiveTimeoutMs = 30000;
  // Certificate authorities trusted instead of the system's (a PEM file); the
  // tests' own authority. Certificates are verified either way. libcurl only:
  // on Windows the authority goes into the certificate store.
  std::string caFile{};
};

class Transport {
 public:
  virtual ~Transport() = default;
  // The root handle: the agent, and "http=host:port" when a proxy is named.
  virtual bool Open(std::string_view agent, const std::optional<std::string>& proxyList) = 0;
  virtual bool Connect(std::string_view host, int port) = 0;
  // `object` is the path and query of the address.
  virtual bool OpenRequest(std::string_view verb, std::string_view object, std::uint32_t flags) = 0;
  // Header lines joined by CR LF; the body bytes (empty for none). The answer
  // is what reading and the raw headers then yield; false only says so.
  virtual bool Send(std::string_view headerText, std::string_view body) = 0;
  // Appends the next piece of the body to `body` (straight from the
  // transport's buffer: a big answer is copied once); returns its size, 0 at
  // the end of the body or on error.
  virtual std::size_t Read(Bytes& body) = 0;
  // The body size the answer announces, once reading has begun; a hint only.
  virtual std::optional<std::uint64_t> ContentLength() = 0;
  // The final answer's status line and header lines, each ending in CR LF,
  // then an empty line; empty when no answer came.
  virtual std::string RawHeaders() = 0;
  // Closes request, connection and root; harmless for what was never opened.
  virtual void Close() = 0;

  // Set before Open: the exchange ends by `deadline` whatever the server
  // does, and the transport follows at most `redirects` redirects itself.
  virtual void Limit(RequestClock::time_point deadline, int redirects) {
    (void)deadline;
    (void)redirects;
  }
  // Set before Open: an answer whose body passes `bytes` is abandoned
  // (kMaxBodyBytes when not set).
  virtual void LimitBody(std::uint64_t bytes) { (void)bytes; }
  // Redirects followed for this exchange.
  virtual int RedirectsFollowed() const { return 0; }
  // Whether the answer was cut short (deadline, body or header cap): the
  // routine then takes it for no answer at all.
  virtual bool Abandoned() const { return false; }
  // The routine took the answer as complete: only now may the cookies it set
  // be kept by the platform's store.
  virtual void Commit() {}
};

// One request on the wire, following no redirect: transport_wininet.cpp or
// transport_curl.cpp.
std::unique_ptr<Transport> MakeWireTransport(const TransportOptions& options);

// The platform's transport: the wire transport, with redirects followed
// the way the platform's client follows them, within the routine's bound.
std::unique_ptr<Transport> MakePlatformTransport(const TransportOptions& options = {});

}  // namespace vexo
