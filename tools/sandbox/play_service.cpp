/*
 * Serves the pages that a play opens and records what they were asked to play. Both play handlers
 * add their link to a PlayedLinks before they build the page, so a request that ends in an error
 * page is recorded as well. The play page takes its number of pop-ups from the query, else from
 * the setting, and each pop-up leads back to the advert page served here. PlayApiService::Reset
 * empties its own list; the cloud route writes to a list that its caller passes in.
 */
#include "sandbox/play_service.h"

#include <httplib.h>

#include <charconv>

#include "sandbox/cloud_service.h"

namespace vexo::sandbox {
namespace {

constexpr const char* kHtmlType = "text/html; charset=utf-8";
constexpr int kMaxPopups = 100;  // a page with more says nothing new

// The optional scheme and host let a route match a request sent as to a proxy, with the full URL
// in its request line, as well as a plain path.
std::string Route(const char* path) {
  return std::string("(?:https?://[^/]+)?") + path;
}

// One pass over the input, so the & of an added entity is not escaped again. UTF-8 passes through
// untouched, as its multi-byte characters hold no byte below 0x80.
std::string HtmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The whole text must be a number: "5x", "-1", an empty text or one too large for an int gives the
// fallback, while "250" gives 100.
int PopupCountOf(std::string_view text, int fallback) {
  int n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || n < 0) return fallback;
  return n > kMaxPopups ? kMaxPopups : n;
}

std::string PlayPage(const std::string& link, int popups) {
  std::string page =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Cloud play</title></head>"
      "<body style=\"margin:0;background:#000;color:#ddd;font-family:sans-serif\">"
      "<div style=\"padding:16px\"><h3>Cloud play</h3><p>Playing: " +
      HtmlEscaped(link) + "</p><video width=\"640\" height=\"300\" controls></video></div><script>\n";
  // Pop-ups opened one after the other, as such pages do for their adverts.
  for (int i = 1; i <= popups; ++i)
    page += "window.open('/popup.html?n=" + std::to_string(i) + "', 'ad" + std::to_string(i) + "');\n";
  page += "</script></body></html>";
  return page;
}

}  // namespace

void PlayedLinks::Add(std::string link) {
  std::lock_guard lock(mutex_);
  links_.push_back(std::move(link));
}

// A copy, taken under the lock, as server threads may add links while the caller reads.
std::vector<std::string> PlayedLinks::All() const {
  std::lock_guard lock(mutex_);
  return links_;
}

void PlayedLinks::Clear() {
  std::lock_guard lock(mutex_);
  links_.clear();
}

void PlayApiService::AddRoutes(httplib::Server& server) {
  server.Get(Route("/playapi.php"), [this](const httplib::Request& req, httplib::Response& res) {
    const std::string link = req.get_param_value("u");
    played.Add(link);
    // A query value that cannot be read falls back to the setting, and that in turn to 3.
    const int fallback = PopupCountOf(Setting("popups", "3"), 3);
    const int popups =
        req.has_param("popups") ? PopupCountOf(req.get_param_value("popups"), fallback) : fallback;
    res.set_content(PlayPage(link, popups), kHtmlType);
  });
  server.Get(Route("/popup.html"), [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Advert</title></head><body>Advert " +
            HtmlEscaped(req.get_param_value("n")) + "</body></html>",
        kHtmlType);
  });
}

void PlayApiService::Reset() {
  Service::Reset();
  played.Clear();
}

// The handler keeps references, so cloud and played must live for as long as the server can call
// it.
void AddCloudPlayerRoute(httplib::Server& server, CloudService& cloud, PlayedLinks& played) {
  server.Get(Route("/res/static/thirdparty/guanjia/guanjia_play.html"),
             [&cloud, &played](const httplib::Request& req, httplib::Response& res) {
               const std::string path = req.get_param_value("path");
               const std::string md5 = req.get_param_value("md5");
               played.Add(path + " " + md5);
               for (const CloudService::File& file : cloud.Files()) {
                 if (file.path != path || file.md5 != md5) continue;
                 res.set_content(
                     "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + HtmlEscaped(file.name) +
                         "</title></head><body style=\"margin:0;background:#000;color:#ddd\">"
                         "<p>Playing: " +
                         HtmlEscaped(file.path) +
                         "</p><video width=\"640\" height=\"300\" controls></video></body></html>",
                     kHtmlType);
                 return;
               }
               res.status = 404;
               res.set_content(
                   "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Error</title></head>"
                   "<body><p>No such file, or its md5 does not match.</p></body></html>",
                   kHtmlType);
             });
}

}  // namespace vexo::sandbox
