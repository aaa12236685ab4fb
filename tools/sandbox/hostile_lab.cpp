/*
 * Plays deliberately broken HTTP and TLS answers over raw loopback sockets. One accept loop polls
 * the IPv4 and IPv6 listeners and gives each accepted socket its own thread, which reads the
 * request head, logs it and runs the branch its path selects. Socket traffic goes through one
 * wrapper whose loops recheck the shared stop flag and a per-connection deadline, because many
 * answers have no end of their own. Shutdown relies on that order: flag first, then the acceptor
 * is joined, the listeners closed and the connection threads joined.
 */
#include "sandbox/hostile_lab.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace vexo::sandbox {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTrickleStep = std::chrono::milliseconds(500);

// Owns the accepted socket, so whichever way Serve returns, the destructor closes it. The stop
// flag is held by reference and belongs to the lab, which therefore has to outlive the connection;
// Stop joins the threads for that reason.
class Connection {
 public:
  Connection(int socket, const std::atomic<bool>& stopping)
      : socket_(socket), stopping_(stopping), until_(Clock::now() + HostileLab::kConnectionLimit) {}
  ~Connection() { close(socket_); }

  // The condition of each loop in this class. Their polls wait 50 or 100 ms at a time, so an idle
  // client does not keep a loop from noticing the stop or the deadline.
  bool Alive() const { return !stopping_ && Clock::now() < until_; }

  // The port the client reached, on either loopback.
  int LocalPort() const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  }

  // False once the client has gone.
  bool Write(std::string_view bytes) {
    // A send may take only part of the bytes; the view then shrinks to the rest for the next
    // round. If the stop or the deadline comes first, bytes are left over and the result is false
    // too.
    while (!bytes.empty() && Alive()) {
      pollfd p{socket_, POLLOUT, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      // MSG_NOSIGNAL makes a write to a closed peer return an error; without it SIGPIPE would by
      // default end the whole process.
      const ssize_t n = send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return bytes.empty();
  }

  // Waits `step`, or less when the client closes; false once it has gone.
  bool Pause(Clock::duration step) {
    const auto end = Clock::now() + step;
    while (Alive() && Clock::now() < end) {
      pollfd p{socket_, POLLIN, 0};
      // Readable means either further data, which is dropped so that the next poll does not fire
      // on it again, or the close, which recv reports as 0.
      if (poll(&p, 1, 50) > 0) {
        char scratch[512];
        if (recv(socket_, scratch, sizeof scratch, 0) <= 0) return false;
      }
    }
    return Alive();
  }

  // The request head, up to its empty line; a TLS record comes back as it is.
  std::string ReadHead() {
    std::string head;
    // Ends at the empty line, at 64 KB, at the close or at the deadline, so the result can be
    // empty or incomplete. Body bytes that came in the same read stay in it.
    while (Alive() && head.size() < 64 * 1024 && head.find("\r\n\r\n") == std::string::npos) {
      pollfd p{socket_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t n = recv(socket_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      head.append(buffer, static_cast<std::size_t>(n));
      // 0x16 cannot begin an HTTP method, and a ClientHello need not hold an empty line, so
      // without this break the loop would go on waiting.
      if (static_cast<unsigned char>(head[0]) == 0x16) break;  // a TLS handshake record
    }
    return head;
  }

 private:
  int socket_;
  const std::atomic<bool>& stopping_;
  Clock::time_point until_;
};

// Sends the head at once, then one byte every 500 ms. A body announced as 100,000 bytes would take
// about 50,000 s, so the 120 s limit of the connection comes first, after some 240 bytes.
void Trickle(Connection& c, std::string_view head, char byte) {
  if (!c.Write(head)) return;
  while (c.Pause(kTrickleStep) && c.Write(std::string_view(&byte, 1))) {
  }
}

std::string HostOf(const std::string& head) {
  const auto at = head.find("\r\nHost:");
  if (at == std::string::npos) return "127.0.0.1";
  const auto begin = head.find_first_not_of(' ', at + 7);
  const auto end = head.find("\r\n", begin);
  return head.substr(begin, end - begin);
}

// For "/x?tag=a1&n=50" and "n" this gives "50"; a missing parameter gives an empty string. The
// name is matched as plain text, so it must not be the tail of an earlier parameter's name, and
// the value is not percent-decoded.
std::string ParamOf(const std::string& target, const std::string& name) {
  const auto query = target.find('?');
  if (query == std::string::npos) return {};
  const auto at = target.find(name + "=", query);
  if (at == std::string::npos) return {};
  const auto begin = at + name.size() + 1;
  // Without a following '&', npos minus begin is still longer than the rest of the target, and
  // substr cuts it to what is there.
  return target.substr(begin, target.find('&', begin) - begin);
}

// Tag "t7" and a count of 2 give ckt70 and ckt71. Each line ends in CRLF, so the result fits
// anywhere between header lines, and a count of 0 or less adds nothing.
std::string Cookies(const std::string& tag, int count, const std::string& attributes) {
  std::string lines;
  for (int i = 0; i < count; ++i)
    lines +=
        "Set-Cookie: ck" + tag + std::to_string(i) + "=" + std::string(20, 'v') + "; " + attributes + "\r\n";
  return lines;
}

// Stops at '/' and '?' as well as '&', since a client may append its path and query to a redirect:
// "/p?tag=t7/p?tag=t7" still yields "t7", and the target does not grow from round to round.
std::string TagOf(const std::string& target) {
  const auto at = target.find("tag=");
  if (at == std::string::npos) return {};
  const auto end = target.find_first_of("&/?", at + 4);
  return target.substr(at + 4, end == std::string::npos ? end : end - at - 4);
}

void Echo(Connection& c, const std::string& head) {
  c.Write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(head.size()) +
          "\r\nConnection: close\r\n\r\n" + head);
}

// The path of a target, also of the absolute one a client sends to a proxy.
std::string PathOf(const std::string& target) {
  std::string path = target.substr(0, target.find('?'));
  if (path.starts_with("http://")) {
    const auto slash = path.find('/', 7);
    path = slash == std::string::npos ? "/" : path.substr(slash);
  }
  return path;
}

// Exact paths are tested before the prefixes. Returning ends the connection, so the branches that
// stall or never finish stay in a loop until Write or Pause reports false.
void Misbehave(Connection& c, const std::string& head, const std::string& target) {
  const std::string path = PathOf(target);
  if (path == "/hostile/trickle-body") {
    Trickle(c, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 100000\r\n\r\n", 'b');
  } else if (path == "/hostile/trickle-header") {
    Trickle(c, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nX-Slow: ", 'h');
  } else if (path == "/hostile/endless-302" || path == "/hostile/endless-301") {
    const bool moved = path.ends_with("301");
    // Back to the same path and tag, however the client built this target
    // (the routine appends its own path and query to a "301" Location).
    c.Write(std::string(moved ? "HTTP/1.1 301 Moved Permanently" : "HTTP/1.1 302 Found") + "\r\nLocation: http://" +
            HostOf(head) + path + "?tag=" + TagOf(target) +
            "\r\nContent-Length: 4\r\nConnection: close\r\n\r\nloop");
  } else if (path == "/hostile/endless-body") {
    if (!c.Write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n"))
      return;
    // With no Content-Length announced, only the close could mark the end of this body.
    const std::string block(64 * 1024, 'e');
    while (c.Write(block)) {
    }
  } else if (path == "/hostile/huge-header") {
    if (!c.Write("HTTP/1.1 200 OK\r\n")) return;
    // Each line is 1,010 bytes with its CRLF. The empty line that would finish the header block is
    // not sent.
    const std::string line = "X-Huge: " + std::string(1000, 'h') + "\r\n";
    while (c.Write(line)) {
    }
  } else if (path == "/hostile/short-body") {
    // `len` is copied as text and not parsed, so a number too big for any integer type reaches the
    // client unchanged.
    c.Write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n" + Cookies(TagOf(target), 1, "path=/") +
            "Content-Length: " + ParamOf(target, "len") + "\r\nConnection: close\r\n\r\nshort");
  } else if (path == "/hostile/half-page") {
    if (!c.Write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 200000\r\n\r\n" +
                 std::string(100000, 'p')))
      return;
    // The socket stays open on purpose: a close would tell the client that the page was cut, while
    // silence leaves it waiting for the other 100,000 bytes.
    while (c.Pause(kTrickleStep)) {
    }
  } else if (path == "/hostile/cr-location" || path == "/hostile/cr-moved") {
    // If followed, the tag travels in the injected request too, and is counted.
    const bool moved = path.ends_with("moved");
    c.Write(std::string(moved ? "HTTP/1.1 301 Moved Permanently" : "HTTP/1.1 302 Found") +
            "\r\nLocation: http://" + HostOf(head) + "/hostile/cr\rX-Injected:%20yes?tag=" + TagOf(target) +
            "\r\nContent-Length: 5\r\nConnection: close\r\n\r\nmoved");
  } else if (path == "/hostile/cookie-flood") {
    const std::string tag = TagOf(target);
    int count = 0;
    // stoi throws on a missing, non-numeric or too large `n`; the count then stays 0 and the
    // answer is complete without cookies.
    try {
      count = std::stoi(ParamOf(target, "n"));
    } catch (...) {
    }
    c.Write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n" +
            Cookies(tag, count, "path=/hostile/" + tag + "/") +
            "Content-Length: 7\r\nConnection: close\r\n\r\nflooded");
  } else if (path == "/hostile/cookie-abandon") {
    // The header block is finished before the trickle starts, so the client holds all the cookies
    // while the body is still incomplete.
    Trickle(c,
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n" + Cookies(TagOf(target), 6000, "path=/") +
                "Content-Length: 100000\r\n\r\n",
            'b');
  } else if (path == "/hostile/cr-cookie") {
    // Cookies whose values hold control characters (with "nul" a NUL too);
    // with "moved", a "301" to a landing page that shows what the follow-up carried.
    const std::string tag = TagOf(target);
    const bool moved = !ParamOf(target, "moved").empty();
    // The literal is split after \x01 because 'b' is a hex digit and would join the escape. The
    // NUL is made by a std::string of length 1, as a plain literal would end there.
    c.Write(std::string(moved ? "HTTP/1.1 301 Moved Permanently\r\nLocation: http://" + HostOf(head) +
                                    "/hostile/landing\r\n"
                              : "HTTP/1.1 200 OK\r\n") +
            "Set-Cookie: ck" + tag + "0=v\rX-Injected: yes; path=/\r\n" + "Set-Cookie: ck" + tag +
            "1=a\x7F\x01"
            "b; path=/\r\n" +
            (ParamOf(target, "nul").empty()
                 ? ""
                 : "Set-Cookie: ck" + tag + "2=a" + std::string(1, '\0') + "b\r\n") +
            "Content-Length: 6\r\nConnection: close\r\n\r\ncookie");
  } else if (path == "/hostile/short-302") {
    c.Write("HTTP/1.1 302 Found\r\nLocation: http://" + HostOf(head) +
            "/hostile/landing?tag=" + TagOf(target) + "\r\n" + Cookies(TagOf(target), 1, "path=/") +
            "Content-Length: 100\r\nConnection: close\r\n\r\nshort");
  } else if (path == "/hostile/nul-location") {
    const bool moved = !ParamOf(target, "moved").empty();
    // A client that cuts the address at the NUL asks for "/hostile/landing" without the tag; one
    // that keeps the whole address carries the "X" and the tag along.
    c.Write(std::string(moved ? "HTTP/1.1 301 Moved Permanently" : "HTTP/1.1 302 Found") +
            "\r\nLocation: http://" + HostOf(head) + "/hostile/landing" + std::string(1, '\0') +
            "X?tag=" + TagOf(target) + "\r\nContent-Length: 5\r\nConnection: close\r\n\r\nmoved");
  } else if (path == "/hostile/domain-cookie") {
    c.Write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n" +
            Cookies(TagOf(target), 1, "path=/; Domain=" + ParamOf(target, "domain")) +
            "Content-Length: 6\r\nConnection: close\r\n\r\ncookie");
  } else if (path == "/hostile/to-ipv6") {
    // To the IPv6 loopback, on this port ("port") or the scheme's. A "301"
    // names the bare host: the client appends the path it asked for.
    const std::string host = HostOf(head);
    // A request already addressed to ::1 is the follow-up and gets the echo. Without this the
    // "301" to the bare host, completed with the same path, would redirect again.
    if (host.find("::1") != std::string::npos) return Echo(c, head);
    const bool moved = !ParamOf(target, "moved").empty();
    const std::string to =
        ParamOf(target, "port").empty() ? "[::1]" : "[::1]:" + std::to_string(c.LocalPort());
    c.Write(std::string(moved ? "HTTP/1.1 301 Moved Permanently\r\nLocation: http://" + to
                              : "HTTP/1.1 302 Found\r\nLocation: http://" + to + "/hostile/landing") +
            "\r\nContent-Length: 5\r\nConnection: close\r\n\r\nmoved");
  } else if (path.starts_with("/hostile/landing") || path.starts_with("/lab/")) {
    Echo(c, head);
  } else if (path.starts_with("/hostile/") && path.ends_with("/echo")) {
    Echo(c, head);
  } else if (path == "/hostile/silent") {
    while (c.Pause(kTrickleStep)) {
    }
  } else {
    c.Write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  }
}

}  // namespace

namespace {

// A loopback listener of `family` on `port` (any free one for 0); -1 when it cannot bind.
int Listen(int family, int port) {
  const int listener = socket(family, SOCK_STREAM, 0);
  if (listener < 0) return -1;
  const int yes = 1;
  // Lets a restarted lab bind its fixed port while old connections on it are still in TIME_WAIT.
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_storage address{};
  socklen_t length = 0;
  if (family == AF_INET6) {
    // Keeps this socket to IPv6 alone, so it does not compete with the IPv4 listener for the same
    // port number.
    setsockopt(listener, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
    auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
    v6.sin6_family = AF_INET6;
    v6.sin6_addr = in6addr_loopback;
    v6.sin6_port = htons(static_cast<std::uint16_t>(port));
    length = sizeof v6;
  } else {
    auto& v4 = reinterpret_cast<sockaddr_in&>(address);
    v4.sin_family = AF_INET;
    v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    v4.sin_port = htons(static_cast<std::uint16_t>(port));
    length = sizeof v4;
  }
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener, 64) != 0) {
    close(listener);
    return -1;
  }
  return listener;
}

// Reads back the port the system picked when 0 was asked for. It takes an IPv4 listener, as the
// address type shows.
int PortOf(int listener) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

}  // namespace

// Both listeners are set before the acceptor thread starts, since that thread reads them without a
// lock. A second Start needs a Stop in between: assigning to a std::thread that is still joinable
// terminates the program.
bool HostileLab::Start(int port) {
  stopping_ = false;
  listener_ = Listen(AF_INET, port);
  if (listener_ < 0) return false;
  port_ = PortOf(listener_);
  // The same port on the IPv6 loopback, for the redirects there; a machine
  // without IPv6 only goes without those.
  listener6_ = Listen(AF_INET6, port_);
  acceptor_ = std::thread([this] { AcceptLoop(); });
  return true;
}

// Can be called again, as the destructor does: the listeners are then -1, the acceptor is no
// longer joinable and the list is empty.
void HostileLab::Stop() {
  stopping_ = true;
  if (acceptor_.joinable()) acceptor_.join();
  for (int* listener : {&listener_, &listener6_}) {
    if (*listener >= 0) close(*listener);
    *listener = -1;
  }
  std::vector<std::thread> connections;
  {
    // With the acceptor joined no thread is added any more, so the swapped list is complete. The
    // joins follow outside the lock.
    std::lock_guard lock(mutex_);
    connections.swap(connections_);
  }
  for (std::thread& t : connections) t.join();
}

void HostileLab::AcceptLoop() {
  while (!stopping_) {
    pollfd p[2] = {{listener_, POLLIN, 0}, {listener6_, POLLIN, 0}};
    // Without an IPv6 listener only the first entry is polled, and the second is skipped below by
    // its fd of -1. The 100 ms timeout lets the loop see the stop flag when nobody connects.
    if (poll(p, listener6_ >= 0 ? 2 : 1, 100) <= 0) continue;
    for (const pollfd& ready : p) {
      if (ready.fd < 0 || (ready.revents & POLLIN) == 0) continue;
      const int socket = accept(ready.fd, nullptr, nullptr);
      if (socket < 0) continue;
      std::lock_guard lock(mutex_);
      // Finished threads stay in the list as well, until Stop joins them.
      connections_.emplace_back([this, socket] { Serve(socket); });
    }
  }
}

void HostileLab::Serve(int socket) {
  Connection c(socket, stopping_);
  const std::string head = c.ReadHead();
  if (head.empty()) return;
  if (static_cast<unsigned char>(head[0]) == 0x16) {
    log_.Add({"hostile", "TLS", "/hostile/tls-stall", {}, {}});
    // A server hello record of 16 KB announced, then its bytes one at a time.
    Trickle(c, std::string_view("\x16\x03\x03\x40\x00", 5), '\0');
    return;
  }
  const auto firstBlank = head.find(' ');
  const auto secondBlank = head.find(' ', firstBlank + 1);
  if (firstBlank == std::string::npos || secondBlank == std::string::npos) return;
  const std::string method = head.substr(0, firstBlank);
  // "GET /lab/x HTTP/1.1" has its blanks at 3 and 10, so the target is the 6 characters from 4 on.
  const std::string target = head.substr(firstBlank + 1, secondBlank - firstBlank - 1);
  // Logged before the answer starts, so a request shows in the log even while its answer is still
  // stalling.
  log_.Add({"hostile", method, target, {}, {}});
  Misbehave(c, head, target);
}

}  // namespace vexo::sandbox
