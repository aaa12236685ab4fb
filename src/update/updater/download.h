// The download component of the updater: one address into one local file, on
// a thread of its own, over the platform's HTTP transport (WinINet on
// Windows, libcurl elsewhere), with the bytes received readable at any time.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vexo {

enum class DownloadReport {
  TotalKnown,  // value: the announced size in bytes
  Finished,    // the whole body is in the file
  Failed,      // no answer, an error status, or the transfer broke off; the file is removed
};
using DownloadNotify = std::function<void(DownloadReport report, double value)>;

// A download larger than this is refused: an executable is never this big,
// and a lying server must not fill the disk.
inline constexpr std::uint64_t kMaxDownloadBytes = 512ull * 1024 * 1024;

class Download {
 public:
  // Starts fetching `url` into `gbkTargetPath` (created or replaced); reports
  // come on the download's thread. False when no thread could be started.
  bool Start(std::string url, std::string gbkTargetPath, DownloadNotify notify);
  std::uint64_t Received() const;
  bool Started() const { return state_ != nullptr; }

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace vexo
