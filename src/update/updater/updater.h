// The updater program: reads the bulletin, downloads the new client with a
// progress display, checks its signature, puts it in place and starts it.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/thread.h"
#include "update/updater/download.h"
#include "web/text.h"

namespace vexo {

class UpdaterWindow;

inline constexpr const char* kSuspendedMessage = "很抱歉的通知您，软件被暂停使用！给您造成的不便，请您谅解。";
inline constexpr const char* kNoUpdateText = " 无需更新";
// Shown instead whenever the update did not happen: no bulletin, no usable
// name, a failed or refused download.
inline constexpr const char* kUpdateFailedText = " 更新失败";
// The download's name beside its target until it has been checked.
inline constexpr const char* kDownloadSuffix = ".download";
// The old client's name beside itself while its successor starts: it comes
// back when the new program does not start.
inline constexpr const char* kAsideSuffix = ".old";
// How long a started program has to reach its message loop, or to stay
// running, to count as started.
inline constexpr int kStartConfirmMs = 20000;
// An old client file that cannot be removed at once (still ending) is tried
// again this often, with this pause.
inline constexpr int kRemoveAttempts = 20;
inline constexpr int kRemovePauseMs = 250;
// Between ending the old client and starting the new one.
inline constexpr int kAfterEndPauseMs = 500;

void UpdaterStart();
void UpdaterJob();
void DownloadEvent(DownloadReport report, double value);
void ProgressTick();
void UpdaterClosing();

// Whole percent of received / total; a value within 1e-12 below the next
// whole number counts as that number. Kept within 0 to 100.
int ProgressPercent(double received, double total);

// The bytes the running download has received (0 before one starts).
std::uint64_t UpdaterBytesReceived();
// True once a started download has been handled to its end (installed or
// refused, or failed).
bool UpdaterDownloadOver();
// The thread UpdaterStart started (empty before).
platform::ThreadRef UpdaterWorker();
// Ends the updater's process; the headless driver replaces it.
extern std::function<void(int exitCode)> UpdaterEnd;

void BindUpdater(UpdaterWindow& form);

}  // namespace vexo
