#include "update/updater/updater.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

#include "app/form/updater_window.h"
#include "app/startup.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "platform/thread.h"
#include "update/bulletin.h"
#include "update/updater/code_signature.h"

namespace vexo {
namespace {

// The state of one run of the updater.
struct UpdaterRun {
  Text exe;  // "Exe" of the settings: the old client's file name
  Text ver;  // "Ver" of the settings
  Bulletin bulletin;
  std::mutex mutex;  // guards worker and download
  platform::ThreadRef worker;
  Download download;
  std::atomic<double> total{0};  // 0 until the component reports a size
  std::atomic<bool> over{false};
};

UpdaterRun& Run() {
  static UpdaterRun run;
  return run;
}

void Pause(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Text SettingsFile() {
  return platform::DocumentsFolder() + "\\" + kDataFolderName + "\\" + kSettingsFileName;
}

Text NewProgramName() {
  return Run().bulletin.name + ".exe";
}

template <class Step>
bool WithRetries(Step step) {
  for (int attempt = 0; attempt < kRemoveAttempts; ++attempt) {
    if (step()) return true;
    Pause(kRemovePauseMs);
  }
  return false;
}

void StartDownload() {
  UpdaterRun& run = Run();
  {
    std::lock_guard lock(run.mutex);
    run.download.Start(run.bulletin.address, RunDirectoryFile(NewProgramName() + kDownloadSuffix),
                       DownloadEvent);
  }
  UpdaterForm().时钟1.SetInterval(100);
}

// The download is complete: only a program signed by the vendor takes the
// new name, and the old client goes only after that; then the new one starts.
void InstallDownload() {
  UpdaterRun& run = Run();
  const Text downloaded = RunDirectoryFile(NewProgramName() + kDownloadSuffix);
  const Text target = RunDirectoryFile(NewProgramName());
  if (IsVendorSigned(downloaded)) {
    const Text oldClient = RunDirectoryFile(run.exe);
    platform::EndProcessesOfFile(oldClient);
    Pause(kAfterEndPauseMs);
    if (WithRetries([&] { return platform::RenameFile(downloaded, target); })) {
      if (ToLowerAscii(run.exe) != ToLowerAscii(NewProgramName()))
        WithRetries([&] { return !platform::FileExists(oldClient) || platform::DeleteFileAt(oldClient); });
      platform::StartProgram(target);
    }
  }
  platform::DeleteFileAt(downloaded);
  UpdaterEnd(0);
}

}  // namespace

std::function<void(int exitCode)> UpdaterEnd = [](int exitCode) { platform::EndProcess(exitCode); };

void UpdaterStart() {
  UpdaterRun& run = Run();
  run.over = false;
  run.total = 0;
  const Text settings = SettingsFile();
  run.exe = platform::ReadProfileText(settings, kUpdateSection, "Exe");
  run.ver = platform::ReadProfileText(settings, kUpdateSection, "Ver");
  UpdaterForm().标签4.SetText("当前：" + run.ver);
  // The old client stays until its successor is downloaded and checked
  // (InstallDownload), so that a failed update leaves a working client.
  platform::ThreadRef worker = platform::StartThread(UpdaterJob);
  std::lock_guard lock(run.mutex);
  run.worker = std::move(worker);
}

void UpdaterJob() {
  UpdaterRun& run = Run();
  UpdaterWindow& form = UpdaterForm();
  run.bulletin = ParseBulletin(FetchBulletinText());
  const Bulletin& b = run.bulletin;
  form.标签5.SetText("新版：" + b.version);
  form.标签7.SetText(ReplaceAll(b.notes, "</p><p>", "\r\n"));
  if (b.status == "1") {
    form.标签7.SetText(kSuspendedMessage);
    return;
  }
  if (run.ver == b.version) return;
  // Both names must be plain file names in the run directory.
  if (b.name.empty() || !IsPlainProgramName(NewProgramName()) || !IsPlainProgramName(run.exe)) return;
  StartDownload();
}

void DownloadEvent(DownloadReport report, double value) {
  switch (report) {
    case DownloadReport::TotalKnown:
      Run().total = value;
      break;
    case DownloadReport::Finished:
      UpdaterForm().时钟1.SetInterval(0);
      InstallDownload();
      Run().over = true;
      break;
    case DownloadReport::Failed:
      // The display stops where it was; the window stays for the user to close.
      UpdaterForm().时钟1.SetInterval(0);
      Run().over = true;
      break;
  }
}

int ProgressPercent(double received, double total) {
  if (!(total > 0) || !(received >= 0)) return 0;
  const double value = received / total * 100;
  double whole = std::floor(value);
  if (value - whole >= 0.999999999999) whole += 1;
  return static_cast<int>(std::fmin(whole, 100.0));
}

void ProgressTick() {
  UpdaterWindow& form = UpdaterForm();
  const double total = Run().total;
  const std::uint64_t received = UpdaterBytesReceived();
  if (!(total > 0)) {
    // No size announced (yet): what has arrived, the bar waiting at 0.
    form.标签6.SetText(" 已下载：" + std::to_string(received / 1024) + "KB");
    return;
  }
  const int percent = ProgressPercent(static_cast<double>(received), total);
  form.标签6.SetText(" 更新进度：" + std::to_string(percent) + "%");
  form.进度条1.SetPosition(percent);
}

void UpdaterClosing() {
  UpdaterRun& run = Run();
  std::lock_guard lock(run.mutex);
  run.worker.EndNow();
}

std::uint64_t UpdaterBytesReceived() {
  UpdaterRun& run = Run();
  std::lock_guard lock(run.mutex);
  return run.download.Received();
}

bool UpdaterDownloadOver() {
  return Run().over;
}

platform::ThreadRef UpdaterWorker() {
  UpdaterRun& run = Run();
  std::lock_guard lock(run.mutex);
  return run.worker;
}

void BindUpdater(UpdaterWindow& form) {
  form.window.onCreated = UpdaterStart;
  form.window.onDestroyed = UpdaterClosing;
  form.时钟1.onTick = ProgressTick;
}

}  // namespace vexo
