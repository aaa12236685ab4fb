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
  // Always our own image: a file that someone else left under that name is
  // never started in its place.
  const Text updater = RunDirectoryFile(kUpdaterFileName);
  if (const auto image = UpdaterImageBytes()) platform::WriteFileBytes(updater, *image);
  if (platform::FileExists(updater)) platform::StartProgram(updater);
  EndProgram(0);
}

void BindUpdateCheck(MainWindow& form) {
  form.时钟1.onTick = StartUpdateCheck;
}

}  // namespace vexo
