// The updater's entry: no command line, no console; it ends with its window
// or when the new client has been started.
#include <windows.h>

#include "app/form/updater_window.h"
#include "ui/window_thread.h"
#include "update/updater/updater.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (!vexo::ui::InitWindowThread()) return 0;
  vexo::UpdaterWindow& form = vexo::UpdaterForm();
  vexo::BindUpdater(form);
  form.window.onDestroyed = [] {
    vexo::UpdaterClosing();
    vexo::ui::QuitMessageLoop(0);
  };
  if (!form.Load()) return 0;
  vexo::ui::RunMessageLoop();
  return 0;
}
