/*
 * Brings the program up in a fixed order: window thread, pictures, globals, handlers, then the
 * main window and its message loop.
 */
#include "program/program.h"

#include "app/globals.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "cloud/login_job.h"
#include "cloud/offline_bind.h"
#include "favorites/favorites_page.h"
#include "platform/startup_trace.h"
#include "play/play_bind.h"
#include "program/navigation.h"
#include "search/search_actions.h"
#include "ui/window_thread.h"
#include "update/update_check.h"

namespace vexo {

void BindMainWindowHandlers() {
  BindShell();
  BindNavigation();
  BindSearchHandlers(MainForm());
  BindLoginHandlers(MainForm());
  BindOfflineHandlers(MainForm());
  BindFavoritesHandlers(MainForm());
  BindPlayHandlers(MainForm());
  BindUpdateCheck(MainForm());
}

int RunProgram() {
  platform::NoteStartupStep("program entered");
  if (!ui::InitWindowThread()) return 0;
  platform::NoteStartupStep("window thread ready");
  ui::PreparePictures(FirstSightPictures(), MainWindow::kPlace);
  InitGlobals();
  BindMainWindowHandlers();
  platform::NoteStartupStep("handlers bound");
  // Loading comes after binding, so events raised while the window is being created already find
  // their handlers. A failed load returns 0, the same exit code as a normal end.
  if (!MainForm().Load()) return 0;
  platform::EndStartupTrace();
  ui::RunMessageLoop();
  return 0;
}

}  // namespace vexo
