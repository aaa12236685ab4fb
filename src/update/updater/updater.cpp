#include "update/updater/updater.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>
#include <thread>

#include "app/form/updater_window.h"
#include "app/startup.h"
#include "platform/files.h"
#include "platform/held_file.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "platform/thread.h"
#include "update/bulletin.h"
#include "update/updater/code_signature.h"
#include "update/updater/pe_image.h"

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
  std::atomic<bool> stopped{false};  // the display shows the outcome; ticks leave it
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

// The update did not happen: the display stops and says so. (A download
// that ended is marked over by the caller, after this.)
void ShowFailure() {
  UpdaterWindow& form = UpdaterForm();
  Run().stopped = true;
  form.时钟1.SetInterval(0);
  form.标签6.SetText(kUpdateFailedText);
}

void StartDownload() {
  UpdaterRun& run = Run();
  // The timer runs before the download can report: a download that fails at
  // once stops it for good instead of racing its start.
  UpdaterForm().时钟1.SetInterval(100);
  bool started = false;
  {
    std::lock_guard lock(run.mutex);
    started = run.download.Start(run.bulletin.address, RunDirectoryFile(NewProgramName() + kDownloadSuffix),
                                 DownloadEvent);
  }
  if (!started) {
    ShowFailure();
    run.over = true;
  }
}

// The version of the client being replaced: its file's version resource,
// else the "Ver" it wrote into the settings; nullopt when neither says.
std::optional<FileVersion> RunningVersion(const Text& oldClient) {
  if (const auto file = platform::ReadFileBytes(oldClient))
    if (const auto version = ReadPeFileVersion(*file)) return version;
  return ParseVersionText(Run().ver);
}

// The checked download, held, becomes the program `target` and is started,
// with the old client moved aside to `aside` meanwhile. When anything fails
// the new file goes and the old client is put back as it was.
bool InstallHeld(platform::HeldFile& held, const Text& oldClient, const Text& aside, const Text& target) {
  const bool hadClient = platform::FileExists(oldClient);
  if (hadClient && !WithRetries([&] { return platform::RenameFile(oldClient, aside); })) return false;
  const bool renamed = WithRetries([&] { return held.RenameTo(target); });
  const bool started = renamed && platform::StartProgramConfirmed(target, kStartConfirmMs);
  held.Close();
  if (started) {
    if (hadClient) WithRetries([&] { return platform::DeleteFileAt(aside); });
    return true;
  }
  if (renamed) WithRetries([&] { return platform::DeleteFileAt(target); });
  if (hadClient) WithRetries([&] { return platform::RenameFile(aside, oldClient); });
  return false;
}

// The download is complete: only a program signed by the vendor, no older
// than the client, takes the new name, and the old client goes only once
// the new one has started.
void InstallDownload() {
  UpdaterRun& run = Run();
  const Text downloaded = RunDirectoryFile(NewProgramName() + kDownloadSuffix);
  const Text oldClient = RunDirectoryFile(run.exe);
  bool installed = false;
  // Checked, renamed and started while held: nobody can change the file
  // between the check and the start (on Linux the rename confirms it is
  // still the file checked).
  platform::HeldFile held;
  if (held.Open(downloaded) && IsAcceptableUpdate(held, RunningVersion(oldClient))) {
    platform::EndProcessesOfFile(oldClient);
    Pause(kAfterEndPauseMs);
    installed = InstallHeld(held, oldClient, oldClient + kAsideSuffix, RunDirectoryFile(NewProgramName()));
  }
  held.Close();
  if (installed) {
    UpdaterEnd(0);
    return;
  }
  // What did not become the new program goes (a swapped-in file included).
  // The window stays with its " 更新失败" until the user closes it: ending
  // here would take the message away before anybody could read it.
  platform::DeleteFileAt(downloaded);
  ShowFailure();
}

}  // namespace

std::function<void(int exitCode)> UpdaterEnd = [](int exitCode) { platform::EndProcess(exitCode); };

void UpdaterStart() {
  UpdaterRun& run = Run();
  run.over = false;
  run.stopped = false;
  run.total = 0;
  const Text settings = SettingsFile();
  run.exe = platform::ReadProfileText(settings, kUpdateSection, "Exe");
  run.ver = platform::ReadProfileText(settings, kUpdateSection, "Ver");
  UpdaterForm().标签4.SetText("当前：" + run.ver);
  // The old client stays until its successor is downloaded, checked and
  // started (InstallDownload), so that a failed update leaves a working
  // client.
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
  // An unreadable bulletin has no version: that is a failure, never "no
  // update needed".
  if (b.version.empty()) return ShowFailure();
  if (run.ver == b.version) return;
  // Both names must be plain file names in the run directory.
  if (b.name.empty() || !IsPlainProgramName(NewProgramName()) || !IsPlainProgramName(run.exe))
    return ShowFailure();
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
      // The bar stops where it was; the window stays for the user to close.
      ShowFailure();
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
  // A tick already on its way when the download ended must not cover the outcome.
  if (Run().stopped) return;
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
