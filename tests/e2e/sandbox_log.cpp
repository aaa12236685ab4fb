/*
 * Reads the sandbox's state over its local admin port and clears its cookies from WinINet. The log
 * text is fetched anew on each call, split into entries and then counted by prefix, so a count
 * covers what was logged up to that moment.
 */
#include "e2e/sandbox_log.h"

#include <windows.h>
// after windows.h
#include <wininet.h>

#include <cstring>
#include <sstream>

#include "web/http.h"

namespace vexo::e2e {

std::string Admin(const std::string& query) {
  return HttpFetchText("http://127.0.0.1:" + std::to_string(VEXO_SANDBOX_ADMIN_PORT) + query);
}

std::string RequestLog() {
  return Admin("/admin/requests");
}

// The log's entries: "=== service method target", the header lines, an
// empty line and the body.
std::vector<LoggedRequest> Requests() {
  const std::string log = RequestLog();
  std::vector<LoggedRequest> requests;
  const std::string mark = "=== ";
  // The first entry may open the log with no line break before its mark; later marks must follow
  // one, so "=== " inside a line starts no entry. An empty log gives npos and no entries.
  for (size_t at = log.rfind(mark, 0) == 0 ? 0 : log.find("\r\n" + mark); at != std::string::npos;) {
    if (log.compare(at, 2, "\r\n") == 0) at += 2;
    const size_t next = log.find("\r\n" + mark, at);
    // With at = 0 and next = 50, this takes 46 characters from offset 4.
    const std::string entry =
        log.substr(at + mark.size(), next == std::string::npos ? std::string::npos : next - at - mark.size());
    LoggedRequest r;
    const size_t lineEnd = entry.find("\r\n");
    std::istringstream first(entry.substr(0, lineEnd));
    first >> r.service >> r.method >> r.target;
    const size_t bodyAt = entry.find("\r\n\r\n");
    if (bodyAt != std::string::npos) {
      r.body = entry.substr(bodyAt + 4);
      while (!r.body.empty() && (r.body.back() == '\n' || r.body.back() == '\r')) r.body.pop_back();
    }
    requests.push_back(std::move(r));
    at = next;
  }
  return requests;
}

int Sent(const std::string& service, const std::string& path, const std::string& body) {
  int count = 0;
  // An empty body prefix matches every body.
  for (const LoggedRequest& r : Requests())
    if (r.service == service && r.target.rfind(path, 0) == 0 && r.body.rfind(body, 0) == 0) ++count;
  return count;
}

bool ForgetStoredCookies() {
  bool forgotten = true;
  for (const char* url :
       {"http://127.0.0.1/", "https://127.0.0.1/", "http://localhost/", "https://localhost/"}) {
    char jar[8192];
    DWORD size = sizeof jar;
    // Without the HTTPONLY flag, WinINet would leave HttpOnly cookies out of the list.
    if (!InternetGetCookieExA(url, nullptr, jar, &size, INTERNET_COOKIE_HTTPONLY, nullptr)) continue;
    std::istringstream pairs(std::string(jar, strnlen(jar, sizeof jar)));
    for (std::string pair; std::getline(pairs, pair, ';');) {
      const size_t start = pair.find_first_not_of(' ');
      if (start == std::string::npos) continue;
      // For " b=2", start is 1 and '=' is at 2, giving "b".
      const std::string name = pair.substr(start, pair.find('=', start) - start);
      InternetSetCookieExA(url, name.c_str(), "deleted; expires=Thu, 01-Jan-1970 00:00:00 GMT; path=/",
                           INTERNET_COOKIE_HTTPONLY, 0);
    }
    // The first read overwrote size, so the full capacity is restored before reading again.
    size = sizeof jar;
    if (InternetGetCookieExA(url, nullptr, jar, &size, INTERNET_COOKIE_HTTPONLY, nullptr) && jar[0] != 0)
      forgotten = false;
  }
  return forgotten;
}

}  // namespace vexo::e2e
