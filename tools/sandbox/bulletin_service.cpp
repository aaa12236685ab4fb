/*
 * Serves an update bulletin and download bodies over HTTP, shaped by settings that can change
 * while a request is running. The bulletin is built afresh for each request from those settings.
 * File contents and generated bytes both go out through ServeBody, which can pause at the byte
 * offset given by the "hold" setting. Set and Reset wake such a paused answer through
 * holdChanged_, and WaitWhileHeld then looks at the setting again.
 */
#include "sandbox/bulletin_service.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace vexo::sandbox {
namespace {

// The bulletin is served in UTF-8; these literals are spelled as bytes so
// that the GBK build of the literals does not touch them.
constexpr const char* kName = "\xe5\x90\x8d\xe7\xa7\xb0\xef\xbc\x9a[";     // 名称：[
constexpr const char* kVersion = "\xe7\x89\x88\xe6\x9c\xac\xef\xbc\x9a[";  // 版本：[
constexpr const char* kStatus = "\xe7\x8a\xb6\xe6\x80\x81\xef\xbc\x9a[";   // 状态：[
constexpr const char* kAddress = "\xe5\x9c\xb0\xe5\x9d\x80\xef\xbc\x9a[";  // 地址：[
constexpr const char* kNotes =
    "\xe6\x9b\xb4\xe6\x96\xb0\xe5\x86\x85\xe5\xae\xb9\xef\xbc\x9a[";  // 更新内容：[
// "修复了若干问题</p><p>播放更流畅"
constexpr const char* kDefaultNotes =
    "\xe4\xbf\xae\xe5\xa4\x8d\xe4\xba\x86\xe8\x8b\xa5\xe5\xb9\xb2\xe9\x97\xae\xe9\xa2\x98</p><p>"
    "\xe6\x92\xad\xe6\x94\xbe\xe6\x9b\xb4\xe6\xb5\x81\xe7\x95\x85";

#ifndef VEXO_SANDBOX_UPDATE_FILES
#define VEXO_SANDBOX_UPDATE_FILES ""
#endif

std::string BulletinPage(const Service& s, const httplib::Request& req) {
  // An address that begins with "/" is a path on this host (tests do not know its port).
  std::string address = s.Setting("address", "/update/files/vexo-signed.exe");
  // The Host header carries the port that the client itself used, so the completed address leads
  // back to this server.
  if (address.rfind('/', 0) == 0) address = "http://" + req.get_header_value("Host") + address;
  // Settings go in unescaped, which the default notes need for their paragraph tags. The bracket
  // that closes the notes stands in a paragraph of its own, so a reader has to look for it beyond
  // the tags.
  return "<html><head><meta charset=\"utf-8\"><title>Vexo</title></head><body>"
         "<p>" +
         std::string(kName) + s.Setting("name", "vexo") +
         "]</p>"
         "<p>" +
         kVersion + s.Setting("version", "Ver 1.3.5") +
         "]</p>"
         "<p>" +
         kStatus + s.Setting("status", "0") +
         "]</p>"
         "<p>" +
         kAddress + address +
         "]</p>"
         "<p>" +
         kNotes + s.Setting("notes", kDefaultNotes) +
         "</p><p style=\"color:#888\">]</p>"
         "</body></html>";
}

// The whole text must be a number: "12k" or an empty text gives the fallback.
long long NumberOr(std::string_view text, long long fallback) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : fallback;
}

// Serves `body` in pieces, stopping at the hold point until the hold is
// changed; changed to "cut", the answer breaks off there.
void ServeBody(BulletinService& s, httplib::Response& res, std::shared_ptr<const std::string> body) {
  // The hold is read once per answer. Its text is kept beside the number because WaitWhileHeld
  // compares texts to notice a change; a value that is not a number gives -1, which means no
  // pause.
  const std::string holdValue = s.Setting("hold");
  const long long hold = NumberOr(holdValue, -1);
  // The provider runs after the handler has returned, so it shares ownership of the body; the
  // service is held by reference and must outlive the answer.
  res.set_content_provider(
      body->size(), "application/octet-stream",
      [&s, body, hold, holdValue](size_t offset, size_t length, httplib::DataSink& sink) {
        size_t end = offset + std::min<size_t>(length, 4096);
        if (hold >= 0 && offset == static_cast<size_t>(hold)) {
          // Returning false breaks the answer off, which also happens when nobody changes the hold
          // within 20 seconds.
          if (!s.WaitWhileHeld(holdValue, 20000) || s.Setting("hold") == "cut") return false;
        }
        // Ends the piece exactly at the hold, or the equality test above would miss it. With a
        // hold of 5000 and 10000 bytes the pieces end at 4096 and 5000, then after the pause at
        // 9096 and 10000.
        if (hold >= 0 && offset < static_cast<size_t>(hold)) end = std::min(end, static_cast<size_t>(hold));
        return sink.write(body->data() + offset, end - offset);
      });
}

}  // namespace

void BulletinService::AddRoutes(httplib::Server& server) {
  server.Get("/update/bulletin.html", [this](const httplib::Request& req, httplib::Response& res) {
    // A "page" setting replaces the whole bulletin, whatever the single fields say.
    res.set_content(Setting("page", BulletinPage(*this, req)), "text/html; charset=utf-8");
  });
  server.Get(R"(/update/files/([A-Za-z0-9._-]+))",
             [this](const httplib::Request& req, httplib::Response& res) {
               const std::filesystem::path folder = Setting("folder", VEXO_SANDBOX_UPDATE_FILES);
               std::ifstream in(folder / req.matches[1].str(), std::ios::binary);
               // With an empty folder the name would be looked up in the working directory, so
               // that case is answered 404 even if a file was opened.
               if (folder.empty() || !in) {
                 res.status = 404;
                 return;
               }
               auto body = std::make_shared<const std::string>(std::istreambuf_iterator<char>(in),
                                                               std::istreambuf_iterator<char>());
               ServeBody(*this, res, std::move(body));
             });
  // At most nine digits keep the number in range for NumberOr; the body is built in memory at its
  // full size.
  server.Get(R"(/update/bytes/(\d{1,9}))", [this](const httplib::Request& req, httplib::Response& res) {
    const auto size = static_cast<size_t>(NumberOr(req.matches[1].str(), 0));
    ServeBody(*this, res, std::make_shared<const std::string>(size, 'x'));
  });
}

void BulletinService::Set(std::string_view key, std::string_view value) {
  Service::Set(key, value);
  // Taken after the value is stored: a waiter holds this mutex from its check until it sleeps, so
  // it either sees the new value or gets the wake-up. Without the lock the notification could fall
  // in between and be lost.
  std::lock_guard lock(holdMutex_);
  holdChanged_.notify_all();
}

void BulletinService::Reset() {
  Service::Reset();
  std::lock_guard lock(holdMutex_);
  // Bodies paused on the old hold check again now instead of waiting out their limit.
  holdChanged_.notify_all();
}

bool BulletinService::WaitWhileHeld(const std::string& hold, int limitMs) {
  std::unique_lock lock(holdMutex_);
  // True once the setting differs from `hold`, false when the limit passes first. A change to
  // another key also wakes the waiter, which finds the same hold and sleeps on.
  return holdChanged_.wait_for(lock, std::chrono::milliseconds(limitMs),
                               [&] { return Setting("hold") != hold; });
}

}  // namespace vexo::sandbox
