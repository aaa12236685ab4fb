// Where the request routine's wire tests find the sandbox's "/lab/"
// endpoints, and the transport they go through. One test program per
// transport defines Lab(): libcurl against an in-process sandbox, WinINet
// under Wine against the sandbox running natively.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "web/http.h"

namespace vexo::test {

class HttpLab {
 public:
  virtual ~HttpLab() = default;
  virtual std::string HttpBase() const = 0;       // "http://127.0.0.1:port"
  virtual std::string HttpsBase() const = 0;      // "https://localhost:port"
  virtual std::string ProxyHostPort() const = 0;  // a sandbox server, acting as HTTP proxy
  virtual int HostilePort() const = 0;            // the misbehaving servers
  // The misbehaving servers as an HTTP proxy ("host:port"), to hosts of any name.
  std::string HostileProxy() const { return "127.0.0.1:" + std::to_string(HostilePort()); }
  // Requests the sandbox received whose target holds `needle`.
  virtual int CountRequests(std::string_view needle) = 0;
  // How the transport takes an answer whose header block holds a NUL.
  enum class NulInHeaders {
    kNoAnswer,   // a broken answer (libcurl)
    kKept,       // the raw header text holds it (WinINet on Windows)
    kCutUnseen,  // the rest of its line is gone before any call shows it (Wine's WinINet)
  };
  virtual NulInHeaders NulHandling() const = 0;
  // The platform transport, trusting the sandbox's authority.
  virtual TransportFactory Transport(TransportOptions options = {}) const = 0;
  // A transport that does not trust the sandbox's authority; null where the
  // authority is trusted for the whole test environment.
  virtual TransportFactory UntrustingTransport() const = 0;
  // Bytes the platform keeps in its web cache for addresses holding `needle`.
  virtual std::uint64_t CacheBytes(std::string_view needle) const = 0;
};

// The process's figures, for the table of misbehaving servers.
std::chrono::milliseconds ProcessCpuTime();
std::uint64_t PeakMemoryBytes();

HttpLab& Lab();

}  // namespace vexo::test
