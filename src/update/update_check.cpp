#include "update/update_check.h"

#include "app/globals.h"
#include "app/main_window.h"
#include "app/workers.h"
#include "platform/files.h"
#include "platform/messagebox.h"
#include "platform/process.h"
#include "update/bulletin.h"
#include "update/updater_image.h"

namespace vexo {

void StartUpdateCheck() {
  StartWorker(UpdateCheckJob);
  const Text updater = RunDirectoryFile(kUpdaterFileName);
  if (platform::FileExists(updater)) platform::DeleteFileAt(updater);
  MainForm().时钟1.SetInterval(0);
}

void UpdateCheckJob() {
  const Bulletin bulletin = ParseBulletin(FetchBulletinText());
  if (bulletin.version.empty() || bulletin.version == AppVersion) return;
  if (!platform::AskYesNoUnowned(kUpdateQuestion, kUpdateCaption)) return;
  // Always our own image, and only when it was written: a file that someone
  // else left under that name (read-only, say) is never started in its place.
  // When the updater cannot be written or started the client stays and says why.
  const Text updater = RunDirectoryFile(kUpdaterFileName);
  const auto image = UpdaterImageBytes();
  if (!image || !platform::WriteFileBytes(updater, *image)) {
    platform::TellUnowned(kUpdaterNotWritten + updater + kUpdaterNotWrittenWhy, kUpdateCaption);
    return;
  }
  if (!platform::StartProgram(updater)) {
    platform::TellUnowned(kUpdaterNotStarted + updater, kUpdateCaption);
    return;
  }
  EndProgram(0);
}

void BindUpdateCheck(MainWindow& form) {
  form.时钟1.onTick = StartUpdateCheck;
}

}  // namespace vexo
