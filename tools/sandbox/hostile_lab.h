// Servers that misbehave on purpose, for the request routine's bounds: a raw
// loopback socket, since a well-behaved HTTP server cannot trickle a header
// line or stall a TLS handshake. The path of the request picks the misdeed:
//   /hostile/trickle-body    headers, then the body at 2 bytes a second
//   /hostile/trickle-header  a header line at 2 bytes a second, never ended
//   /hostile/endless-302     "302" to itself, for ever
//   /hostile/endless-301     "301" to itself, for ever
//   /hostile/endless-body    a body without length that never ends
//   /hostile/huge-header     header lines without end
//   /hostile/silent          reads the request and answers nothing
//   /hostile/short-body      a cookie, a Content-Length of `len` (any digits),
//                            then 5 bytes and the connection closed
//   /hostile/half-page       half of an announced 200 KB page, then silence
//   /hostile/cr-location     "302" to a Location holding a bare CR
//   /hostile/cr-moved        the same as the routine's own "301"
//   /hostile/cookie-flood    `n` cookies (path /hostile/<tag>/) with a whole body
//   /hostile/cookie-abandon  6,000 cookies, then a trickled body
//   /hostile/<tag>/echo      the request head as the body
// Cookie names begin with "ck" and the request's tag, so a test can tell
// whether any of them travels on.
// A TLS ClientHello on the same port is answered with a handshake record
// that trickles and never completes.
//   /hostile/cr-cookie       cookies holding CR, DEL, 0x01 (with `nul` a NUL); with
//                            `moved`, a "301" to /hostile/landing
//   /hostile/short-302       a cookie and a "302" whose body is shorter than its length
//   /hostile/nul-location    "302" (with `moved` "301") to a Location holding a NUL
//   /hostile/domain-cookie   a cookie for the Domain `domain`
//   /hostile/to-ipv6         "302" to /hostile/landing on [::1] (with `moved` a "301" to
//                            the bare host), on this port with `port`, else the scheme's
//   /hostile/landing..., /lab/...   the request head as the body
// A target in the absolute form is served by its path: the lab is also an HTTP
// proxy to hosts of any name, which need not resolve.
// The lab listens on 127.0.0.1 and on [::1] at the same port.
// Every connection ends by itself after kConnectionLimit, or when the lab stops.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "sandbox/request_log.h"

namespace vexo::sandbox {

class HostileLab {
 public:
  explicit HostileLab(RequestLog& log) : log_(log) {}
  ~HostileLab() { Stop(); }
  HostileLab(const HostileLab&) = delete;
  HostileLab& operator=(const HostileLab&) = delete;

  // On 127.0.0.1:`port`, or any free port for 0; false when it cannot bind.
  bool Start(int port);
  void Stop();
  int Port() const { return port_; }

  static constexpr std::chrono::seconds kConnectionLimit{120};

 private:
  void AcceptLoop();
  void Serve(int socket);

  RequestLog& log_;
  std::atomic<bool> stopping_{false};
  int listener_ = -1;
  int listener6_ = -1;  // the same port on [::1]
  int port_ = 0;
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> connections_;
};

}  // namespace vexo::sandbox
