/*
 * Carries out a fault that was already chosen, at two points of an answer's life. ApplyBeforeRoute
 * can break the connection, hold the thread or answer in the route's place; ApplyToAnswer rewrites
 * the finished response. Each ignores the kinds that belong to the other, so the same fault can be
 * given to both.
 */
#include "sandbox/fault_answers.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace vexo::sandbox {

namespace {

int PortOf(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  // Matches no real port, so sockets of other families are passed over in SocketOf.
  return -1;
}

// The socket of the connection this request came on: the TLS session's, or
// the one whose two ends are the request's (httplib does not hand it out).
int SocketOf(const httplib::Request& req) {
  if (req.ssl) return SSL_get_fd(req.ssl);
  std::error_code error;
  // With the error argument an unreadable directory gives an empty loop, and so -1, instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    int fd = -1;
    try {
      fd = std::stoi(entry.path().filename().string());
    } catch (...) {
      continue;
    }
    sockaddr_storage local{}, peer{};
    socklen_t localSize = sizeof local, peerSize = sizeof peer;
    // Open files fail here because they are not sockets; listening sockets fail at the next call
    // because they have no peer.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0) continue;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) continue;
    if (PortOf(local) == req.local_port && PortOf(peer) == req.remote_port) return fd;
  }
  return -1;
}

// The connection goes without an answer: a close with no lingering sends
// a reset once httplib closes the socket, and the shutdown makes its
// answer fail to go out.
void ResetConnection(const httplib::Request& req) {
  // The descriptor is left open, since httplib owns it and closes it later.
  const int fd = SocketOf(req);
  if (fd < 0) return;
  const linger abort{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  shutdown(fd, SHUT_RDWR);
}

// Checks every 50 ms, so a stop is noticed after about one step instead of after the whole delay.
void SleepUnlessCutShort(int milliseconds, const std::function<bool()>& cutShort) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!cutShort() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

void SetBody(httplib::Response& res, std::string body) {
  // Headers are a multimap and set_header adds to it; without the erase there would be two
  // lengths.
  res.headers.erase("Content-Length");
  res.set_header("Content-Length", std::to_string(body.size()));
  res.body = std::move(body);
}

}  // namespace

bool ApplyBeforeRoute(const Fault& fault, const httplib::Request& req, httplib::Response& res,
                      const std::function<bool()>& cutShort) {
  switch (fault.kind) {
    case FaultKind::kReset:
      ResetConnection(req);
      res.status = 200;
      return true;
    case FaultKind::kSilence:
    case FaultKind::kDelay:
      SleepUnlessCutShort(fault.delayMs, cutShort);
      // The route still runs after the wait, so the client gets the real answer, only late.
      return false;
    case FaultKind::kStatus500:
    case FaultKind::kStatus503:
      res.status = fault.kind == FaultKind::kStatus500 ? 500 : 503;
      res.set_content("<html><body>Server busy</body></html>", "text/html");
      return true;
    default:
      return false;
  }
}

void ApplyToAnswer(const Fault& fault, httplib::Response& res) {
  switch (fault.kind) {
    case FaultKind::kCutHalf: {
      // The full length announced, half of the body sent, the connection closed.
      const std::string whole = std::move(res.body);
      res.body.clear();
      res.headers.erase("Content-Length");
      res.set_header("Content-Length", std::to_string(whole.size()));
      res.content_length_ = whole.size();
      // The provider runs after this function has returned and so keeps its own copy of the body.
      // Returning false ends the transfer: of 101 announced bytes 50 are sent.
      res.content_provider_ = [whole](size_t, size_t, httplib::DataSink& sink) {
        sink.write(whole.data(), whole.size() / 2);
        return false;
      };
      break;
    }
    case FaultKind::kGarbage:
      // At least 64 bytes, so that an empty answer turns into garbage too.
      SetBody(res, GarbageBytes(std::max<size_t>(res.body.size(), 64), fault.draw));
      break;
    case FaultKind::kOtherEncoding:
      SetBody(res, InOtherEncoding(res.body));
      break;
    case FaultKind::kOversize: {
      res.body.clear();
      res.headers.erase("Content-Length");
      res.set_header("Content-Length", std::to_string(kOversizeBytes));
      res.content_length_ = kOversizeBytes;
      // Sends one shared block again and again, so the large body never has to exist in memory;
      // min trims the last piece.
      res.content_provider_ = [](size_t offset, size_t length, httplib::DataSink& sink) {
        static const std::string block(64 * 1024, 'x');
        const size_t size = std::min(length, block.size());
        return sink.write(block.data(), size) && offset + size <= kOversizeBytes;
      };
      break;
    }
    default:
      break;
  }
}

}  // namespace vexo::sandbox
