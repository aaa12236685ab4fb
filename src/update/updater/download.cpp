/*
 * Fetches a URL into a file on a thread of its own and reports through the callback, which runs on
 * that thread. Start gives each download a new State, shared with the thread, so Received can poll
 * the count while Transfer adds to it. Finished or Failed comes last, after the file is closed.
 */
#include "update/updater/download.h"

#include <fstream>
#include <system_error>

#include "platform/files.h"
#include "platform/thread.h"
#include "web/request_limits.h"
#include "web/text.h"
#include "web/transport.h"
#include "web/url.h"

namespace vexo {

struct Download::State {
  std::atomic<std::uint64_t> received{0};
};

namespace {

bool IsSuccessStatus(std::string_view rawHeaders) {
  // "HTTP/1.1 200 OK": the status is the second word of the first line.
  const size_t space = rawHeaders.find(' ');
  return space != std::string_view::npos && rawHeaders.substr(space + 1, 3) == "200";
}

// The transfer itself; true when the whole body reached the file.
bool Transfer(const std::string& url, const std::filesystem::path& target,
              std::atomic<std::uint64_t>& received, const DownloadNotify& notify) {
  std::unique_ptr<Transport> transport = MakePlatformTransport();
  if (!transport) return false;
  // Closes on every return below; declared after the transport, it runs before the transport is
  // destroyed.
  struct Closer {
    Transport& t;
    ~Closer() { t.Close(); }
  } closer{*transport};
  transport->Limit(RequestClock::now() + CallDeadline(RequestKind::kDownload), kMaxRedirects);
  const bool secure = ToLowerAscii(url.substr(0, 5)) == "https";
  const std::uint32_t flags =
      kFlagReload | kFlagNoCookies | (secure ? kFlagSecure : kFlagIgnoreRedirectToHttps);
  if (!transport->Open("Vexo updater", std::nullopt) || !transport->Connect(UrlHost(url), UrlPort(url)) ||
      !transport->OpenRequest("GET", UrlPath(url), flags) || !transport->Send("", ""))
    return false;
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  Bytes piece;
  bool first = true;
  std::optional<std::uint64_t> announced;
  while (transport->Read(piece) != 0) {
    // The status is judged before anything is written, so the body of an error answer never
    // reaches the file.
    if (first) {
      first = false;
      if (!IsSuccessStatus(transport->RawHeaders())) return false;
      announced = transport->ContentLength();
      if (announced && *announced > kMaxDownloadBytes) return false;
      if (announced && *announced > 0) notify(DownloadReport::TotalKnown, static_cast<double>(*announced));
    }
    // Written through before it is counted: what the display shows is on disk.
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    out.flush();
    if (!out) return false;
    // This running total also caps a body whose size was not announced or was announced too small.
    const std::uint64_t now = received += piece.size();
    piece.clear();
    if (now > kMaxDownloadBytes) return false;
  }
  out.close();
  // A transfer that stops short of its announced size broke off.
  return !first && out && (!announced || received == *announced);
}

}  // namespace

// True means only that the thread started; the outcome comes through notify. A second call
// replaces the state, while an earlier thread keeps counting in its own.
bool Download::Start(std::string url, std::string gbkTargetPath, DownloadNotify notify) {
  state_ = std::make_shared<State>();
  const platform::ThreadRef thread =
      platform::StartThread([state = state_, url = std::move(url), path = std::move(gbkTargetPath), notify] {
        const std::filesystem::path target = platform::ToFsPath(path);
        if (Transfer(url, target, state->received, notify)) {
          notify(DownloadReport::Finished, 0);
        } else {
          // Transfer has returned, so its stream no longer holds the file open. Whatever lies at
          // the target goes, even when the transfer failed before opening it.
          std::error_code ignored;
          std::filesystem::remove(target, ignored);
          notify(DownloadReport::Failed, 0);
        }
      });
  return !thread.Empty();
}

std::uint64_t Download::Received() const {
  return state_ ? state_->received.load() : 0;
}

}  // namespace vexo
