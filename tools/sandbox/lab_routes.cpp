/*
 * Registers a set of generic test endpoints on a cpp-httplib server, each for GET and POST and for
 * plain as well as absolute targets. The handlers keep nothing between requests: an answer follows
 * from the request's parameters and headers, apart from constant byte patterns and the stop flag.
 * Redirects back to the server itself take the port from the Host header, so the same handlers
 * work on whatever port the server listens. The echo answers show a test what its client really
 * sent, also after a redirect.
 */
#include "sandbox/lab_routes.h"

#include <httplib.h>

#include <string>
#include <thread>

namespace vexo::sandbox {
namespace {

// A route also matches the absolute target a client sends to a proxy.
std::string Route(const char* path) {
  return std::string("(?:https?://[^/]+)?") + path;
}

std::string Echo(const httplib::Request& req) {
  std::string text = req.method + " " + req.target + " " + req.version + "\r\n";
  for (const auto& [name, value] : req.headers) {
    // The library puts these four among the headers itself; the client did not send them, so they
    // would falsify the echo.
    if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
      continue;
    text += name + ": " + value + "\r\n";
  }
  return text + "\r\n" + req.body;
}

void AnswerEcho(const httplib::Request& req, httplib::Response& res) {
  res.set_content(Echo(req), "text/plain");
}

std::string Host(const httplib::Request& req) {
  return req.get_header_value("Host");
}
std::string PortOf(const httplib::Request& req) {
  const std::string host = Host(req);
  const auto colon = host.rfind(':');
  return colon == std::string::npos ? "80" : host.substr(colon + 1);
}

// The fallback serves for a missing parameter, one that does not begin with a number and one too
// large for int. Digits followed by other text still count: "12ab" is 12.
int IntParam(const httplib::Request& req, const char* name, int fallback) {
  if (!req.has_param(name)) return fallback;
  try {
    return std::stoi(req.get_param_value(name));
  } catch (...) {
    return fallback;
  }
}

// The texts of the charset cases: "你好" (U+4F60 U+597D) in UTF-8 and in GBK.
const std::string kUtf8Text = "\xE4\xBD\xA0\xE5\xA5\xBD";
// Two bytes a character here against three in UTF-8. Escapes fix the bytes, whatever encoding the
// source file is read in.
const std::string kGbkText = "\xC4\xE3\xBA\xC3";

void AnswerText(const httplib::Request& req, httplib::Response& res) {
  const std::string kind = req.get_param_value("kind");
  std::string body, type = "text/html";
  if (kind == "utf8-body-hint") {
    body = "<meta charset=\"utf-8\">" + kUtf8Text;
  } else if (kind == "utf8-upper-hint") {
    body = "<meta charset=\"UTF-8\">" + kUtf8Text;
  } else if (kind == "utf8-header-hint") {
    body = kUtf8Text;
    type = "text/html; charset=UTF-8";
  } else if (kind == "utf8-at") {
    // "utf-8" beginning at the 1-based byte `at` of the body.
    const int at = IntParam(req, "at", 500);
    // With `at` 500 there are 499 dots and "utf-8" starts at byte 500; values below 1 act like 1.
    // The content type names no charset, so the hint is in the body alone.
    body = std::string(static_cast<std::size_t>(std::max(at - 1, 0)), '.') + "utf-8|" + kUtf8Text;
  } else if (kind == "gbk-header-hint") {
    body = kGbkText;
    type = "text/html; charset=gbk";
  } else {  // gbk without a hint
    // Any unknown `kind` ends up here too.
    body = kGbkText;
  }
  res.set_content(body, type.c_str());
}

void AnswerCookies(const httplib::Request& req, httplib::Response& res) {
  const std::string tag = req.get_param_value("tag");
  res.set_header("Set-Cookie", tag + "a=1; path=/");
  res.set_header("Set-Cookie", tag + "b=2; Path=/; HttpOnly");
  // An expiry in the past tells the client to drop the cookie, so it should be missing from the
  // echo of a later request. set_header adds a line each time and does not replace the earlier
  // ones.
  res.set_header("Set-Cookie", tag + "old=deleted; expires=Thu, 01-Jan-1970 00:00:01 GMT; path=/");
  if (req.has_param("secure")) res.set_header("Set-Cookie", tag + "s=3; path=/; Secure");
  AnswerEcho(req, res);
}

// The default 60 cookies make about 7 KB of headers. No status is set, so the Location goes out
// with an ordinary 200 and is there only to be read.
void AnswerLongHeaders(const httplib::Request& req, httplib::Response& res) {
  const int count = IntParam(req, "n", 60);
  const std::string tag = req.get_param_value("tag");
  for (int i = 0; i < count; ++i)
    res.set_header("Set-Cookie", tag + "k" + std::to_string(i) + "=" + std::string(90, 'v') + "; path=/");
  res.set_header("Location", "http://127.0.0.1:" + PortOf(req) + "/lab/landing/long");
  res.set_content("long headers", "text/plain");
}

// "mb" megabytes of a 64 KB pattern of bytes, or with "text=utf8" of Chinese
// text in UTF-8 (a page the client converts to GBK), said so in the header.
void AnswerBig(const httplib::Request& req, httplib::Response& res) {
  // A negative "mb" becomes 0, and the widening comes before the multiplication, since 2048 MB
  // would already overflow an int.
  const std::size_t size = static_cast<std::size_t>(std::max(IntParam(req, "mb", 64), 0)) * 1024 * 1024;
  const bool utf8 = req.get_param_value("text") == "utf8";
  // Static, so built once and still there when the content provider, which holds it by reference,
  // runs after this handler has returned.
  static const std::string bytes = [] {
    std::string p(64 * 1024, '\0');
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<char>(i * 7 + 1);
    return p;
  }();
  // 4,096 units of 16 bytes fill exactly 64 KB, so no character is split where the pattern repeats
  // or where the body ends.
  static const std::string text = [] {
    std::string p;
    while (p.size() + 16 <= 64 * 1024) p += "\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C ab ";  // 16 bytes
    return p;
  }();
  const std::string& pattern = utf8 ? text : bytes;
  res.set_content_provider(size, utf8 ? "text/html; charset=UTF-8" : "application/octet-stream",
                           [&pattern](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                             // Each call writes at most up to the end of the pattern: at offset
                             // 65,530 that is 6 bytes, and the library asks again from 65,536,
                             // where the pattern starts over.
                             const std::size_t start = offset % pattern.size();
                             const std::size_t n = std::min(length, pattern.size() - start);
                             return sink.write(pattern.data() + start, n);
                           });
}

}  // namespace

void AddLabRoutes(httplib::Server& server, const std::atomic<bool>& stopping) {
  const auto both = [&server](const char* path, httplib::Server::Handler handler) {
    server.Get(Route(path), handler);
    server.Post(Route(path), handler);
  };
  both("/lab/echo", AnswerEcho);
  both("/lab/landing.*", AnswerEcho);
  both("/lab/cookies", AnswerCookies);
  both("/lab/text", AnswerText);
  both("/lab/zero", [](const httplib::Request&, httplib::Response& res) {
    // The explicit length keeps the NUL and "def"; without it the string would end after "abc".
    res.set_content(std::string("abc\0def", 7), "text/plain");
  });
  both("/lab/long-headers", AnswerLongHeaders);
  both("/lab/big", AnswerBig);
  // "301" to the bare scheme and host under the other name of loopback: the
  // client has to append the first path and query itself.
  both("/lab/moved", [](const httplib::Request& req, httplib::Response& res) {
    // The follow-up arrives under "localhost" and gets the echo, which ends the redirect and shows
    // the path and query the client appended.
    if (Host(req).starts_with("localhost")) return AnswerEcho(req, res);
    res.status = 301;
    res.set_header("Location", "http://localhost:" + PortOf(req));
    res.set_content("moved", "text/plain");
  });
  both("/lab/moved-to-path", [](const httplib::Request& req, httplib::Response& res) {
    res.status = 301;
    res.set_header("Location", "http://localhost:" + PortOf(req) + "/lab/landing");
    res.set_content("moved", "text/plain");
  });
  // "301" to itself, for ever.
  both("/lab/loop", [](const httplib::Request& req, httplib::Response& res) {
    res.status = 301;
    // Only the bare host is named; the loop closes because the client appends the path it asked
    // for and so arrives here again.
    res.set_header("Location", "http://" + Host(req));
    res.set_content("loop", "text/plain");
  });
  both("/lab/found", [](const httplib::Request& req, httplib::Response& res) {
    res.status = 302;
    res.set_header("Location", "http://127.0.0.1:" + PortOf(req) + "/lab/landing/found");
    res.set_content("found", "text/plain");
  });
  // A redirect of the asked status to the asked address ("to"), on any server.
  both("/lab/redirect", [](const httplib::Request& req, httplib::Response& res) {
    res.status = IntParam(req, "status", 302);
    res.set_header("Location", req.get_param_value("to"));
    res.set_content("redirect", "text/plain");
  });
  both("/lab/slow", [&stopping](const httplib::Request& req, httplib::Response& res) {
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(IntParam(req, "ms", 5000));
    // Sleeps in 20 ms slices so that a shutdown need not wait out the full delay. The flag is
    // captured by reference and must outlive the server.
    while (!stopping && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    res.set_content("slow", "text/plain");
  });
}

}  // namespace vexo::sandbox
