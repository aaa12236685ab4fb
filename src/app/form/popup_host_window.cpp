/*
 * Makes a window that stays unshown, with a browser and a timer, and raises onCreated once both
 * exist. If a control fails, the window is destroyed and Load returns false.
 */
#include "app/form/popup_host_window.h"

#include "app/form/form_table.h"

namespace vexo {

bool PopupHostWindow::Load() {
  if (Loaded()) return true;
  using R = form::Row<PopupHostWindow>;
  ui::WindowSpec desc;
  desc.name = "PopupHostWindow";
  desc.place = {50, 50, 100, 100};
  if (!window.Create(desc)) return false;
  const R rows[] = {
      R::Of<&PopupHostWindow::互联网浏览器2, &PopupHostWindow::window>("互联网浏览器2", -1,
                                                                       {272, 64, 32, 32}),
      R::Of<&PopupHostWindow::时钟1, &PopupHostWindow::window>("时钟1", -1, {0, 0, 0, 0}),
  };
  if (!form::CreateRows<PopupHostWindow>(*this, rows)) {
    window.Destroy();
    return false;
  }
  // The form's visibility is off: the window is never shown.
  form::Raise(window.onCreated);
  return true;
}

PopupHostWindow& PopupHostForm() {
  // The object outlives its window: after a destroy, Load makes a new window in the same members.
  static PopupHostWindow form;
  return form;
}

}  // namespace vexo
