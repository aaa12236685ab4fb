// Start-up and shutdown of the client, and the main window's own buttons.
#pragma once

#include <span>
#include <string>

#include "ui/list_view.h"
#include "ui/pictures.h"

namespace vexo {

inline constexpr const char* kDataFolderName = "Vexo影音";
inline constexpr const char* kSettingsFileName = "my.vxb";
inline constexpr const char* kFavoritesFileName = "Favorites.mdb";
inline constexpr const char* kShortcutName = "Vexo影音盒.lnk";
// The updater reads the version and program name from this section.
inline constexpr const char* kUpdateSection = "Updata";
// Rows of every list view are this high, also while the list is empty.
inline constexpr int kListRowHeight = 28;

std::string NoticeUrl();

void ApplySkin();
// The pictures that the window shows at first sight: its background, the home
// page and the buttons in their first state.
std::span<const ui::PictureId> FirstSightPictures();
void SetListRowHeight(ui::ListView& list);
// The start-up: what the window shows at first sight when it has been
// created, the rest once it has been shown and drawn.
void MainWindowCreated();
void MainWindowShown();
void MainWindowDestroyed();
void MinimizeMainWindow();
// 关闭窗口BN and "退出软件": the program ends at once, without asking.
void QuitProgram();

// Binds the window's creation and destruction, its own buttons, the exit
// menu item and the placeholder boxes (the timer is the update check's).
void BindShell();

}  // namespace vexo
