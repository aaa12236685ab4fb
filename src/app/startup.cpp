#include "app/startup.h"

#include <functional>

#include "app/favorites_template.h"
#include "app/globals.h"
#include "app/hosts.h"
#include "app/main_window.h"
#include "app/prompt.h"
#include "app/workers.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "platform/startup_trace.h"
#include "ui/window_thread.h"

namespace vexo {
namespace {

using ui::PictureId;

void SetButton(ui::PictureButton& button, PictureId normal, PictureId hover,
               PictureId disabled = PictureId::None) {
  ui::ButtonPictures pictures;
  pictures.normal = normal;
  pictures.hover = hover;
  pictures.disabled = disabled;
  button.SetPictures(pictures);
}

// The shortcut is made unless the program runs from the desktop folder itself;
// the folders are compared as exact texts, case and all.
void WriteDesktopShortcut() {
  const std::string programFolder = platform::ProgramFolder() + "\\";
  const std::string desktopFolder = platform::DesktopFolder();
  // A desktop the shell cannot name would put the shortcut in the drive's root.
  if (desktopFolder.empty()) return;
  const std::string desktop = desktopFolder + "\\";
  if (programFolder == desktop) return;
  platform::CreateShortcut(desktop + kShortcutName, programFolder + platform::ProgramFileName());
}

}  // namespace

std::string NoticeUrl() { return std::string("http://") + hosts::NoticeHost + "/SOFT/Main.html"; }

namespace {

// Assigns the pictures of the skin to the controls that `selected` picks.
void AssignSkin(const std::function<bool(const ui::Control&)>& selected) {
  MainWindow& form = MainForm();
  auto button = [&](ui::PictureButton& b, PictureId normal, PictureId hover,
                    PictureId disabled = PictureId::None) {
    if (selected(b)) SetButton(b, normal, hover, disabled);
  };
  auto box = [&](ui::PictureBox& b, PictureId picture) {
    if (selected(b)) b.SetPicture(picture);
  };
  if (selected(form.window)) form.window.SetBackground(PictureId::MainBackground);
  button(form.最小化BN, PictureId::MinimizeNormal, PictureId::MinimizeHover);
  button(form.关闭窗口BN, PictureId::CloseNormal, PictureId::CloseHover);
  button(form.我的影片BN, PictureId::MyMoviesNormal, PictureId::MyMoviesHover, PictureId::MyMoviesDisabled);
  button(form.影片搜索BN, PictureId::SearchTabNormal, PictureId::SearchTabHover,
         PictureId::SearchTabDisabled);
  button(form.电视直播BN, PictureId::LiveTvNormal, PictureId::LiveTvHover, PictureId::LiveTvDisabled);
  button(form.正在播放BN, PictureId::NowPlayingNormal, PictureId::NowPlayingHover,
         PictureId::NowPlayingDisabled);
  button(form.云在线播放器BN, PictureId::CloudPlayerNormal, PictureId::CloudPlayerHover,
         PictureId::CloudPlayerDisabled);
  button(form.登录百度账号BN, PictureId::LoginPageNormal, PictureId::LoginPageHover,
         PictureId::LoginPageDisabled);
  button(form.百度云播放记录BN, PictureId::CloudHistoryNormal, PictureId::CloudHistoryHover,
         PictureId::CloudHistoryDisabled);
  button(form.正在下载文件BN, PictureId::DownloadingNormal, PictureId::DownloadingHover,
         PictureId::DownloadingDisabled);
  button(form.我的收藏BN, PictureId::FavoritesNormal, PictureId::FavoritesHover,
         PictureId::FavoritesDisabled);
  box(form.云播放背景框, PictureId::CloudPlayBackground);
  box(form.登录百度背景框, PictureId::LoginBackground);
  box(form.百度云播记录背景框, PictureId::ListBackground);
  box(form.正在下载背景框, PictureId::ListBackground);
  box(form.我的收藏背景框, PictureId::ListBackground);
  box(form.影片搜索背景框, PictureId::SearchBackground);
  button(form.搜索BN, PictureId::SearchNormal, PictureId::SearchHover);
  button(form.登录百度BN, PictureId::LoginNormal, PictureId::LoginHover);
  button(form.注册百度BN, PictureId::RegisterNormal, PictureId::RegisterHover);
  button(form.提交BN, PictureId::SubmitNormal, PictureId::SubmitHover);
  button(form.加载更多BN, PictureId::LoadMoreNormal, PictureId::LoadMoreHover);
  // The form's own pictures beyond the page skin.
  button(form.关闭电视直播, PictureId::CloseLiveTvNormal, PictureId::CloseLiveTvHover);
  button(form.关闭正在播放, PictureId::CloseNowPlayingNormal, PictureId::CloseNowPlayingHover);
  if (selected(form.记住账号BN)) {
    ui::ButtonPictures remember;
    remember.normal = PictureId::RememberOff;
    remember.hover = PictureId::RememberOffHover;
    remember.checkedNormal = PictureId::RememberOn;
    remember.checkedHover = PictureId::RememberOnHover;
    form.记住账号BN.SetPictures(remember);
  }
  box(form.载入图片框, PictureId::Loading);
  box(form.图片框2, PictureId::PromptIcon);
  if (selected(form.我的影片BN)) form.我的影片BN.SetEnabled(false);
}

bool OnFirstSight(const ui::Control& control) {
  return MainForm().OnFirstSight(control);
}

}  // namespace

void ApplySkin() {
  AssignSkin([](const ui::Control&) { return true; });
}

std::span<const ui::PictureId> FirstSightPictures() {
  // The two large ones first: the first decoding also starts the decoder.
  static constexpr PictureId kPictures[] = {
      PictureId::MainBackground,     PictureId::CloudPlayBackground, PictureId::MinimizeNormal,
      PictureId::CloseNormal,        PictureId::MyMoviesDisabled,    PictureId::SearchTabNormal,
      PictureId::LiveTvNormal,       PictureId::CloudPlayerNormal,   PictureId::LoginPageNormal,
      PictureId::CloudHistoryNormal, PictureId::DownloadingNormal,   PictureId::FavoritesNormal,
  };
  return kPictures;
}

void SetListRowHeight(ui::ListView& list) { list.SetRowHeight(kListRowHeight); }

// What the window shows at first sight; the rest waits until it is drawn.
void MainWindowCreated() {
  platform::NoteStartupStep("window and first controls made");
  // The skin in two parts: the controls made now, then those made once the window is drawn.
  AssignSkin(OnFirstSight);
  platform::NoteStartupStep("pictures assigned");
  MainForm().版本号标签.SetText(AppVersion);
  platform::NoteStartupStep("version shown");
}

// The rest of the start-up, in its order, once the window has been drawn and
// before the message loop handles any input. The list pages are not on
// screen yet, and the announcement browser shows white until its page comes.
void MainWindowShown() {
  platform::NoteStartupStep("other controls made");
  AssignSkin([](const ui::Control& control) { return !OnFirstSight(control); });
  platform::NoteStartupStep("other pictures assigned");
  MainWindow& form = MainForm();
  const std::string documents = platform::DocumentsFolder();
  // A documents folder the shell cannot name leaves both paths empty: the
  // data would otherwise go to the root of the drive. Every file step then
  // passes over them.
  const std::string dataFolder = documents.empty() ? "" : documents + "\\" + kDataFolderName;
  SettingsPath = dataFolder.empty() ? "" : dataFolder + "\\" + kSettingsFileName;
  FavoritesPath = dataFolder.empty() ? "" : dataFolder + "\\" + kFavoritesFileName;
  platform::NoteStartupStep("data paths formed");
  platform::CreateFolder(dataFolder);
  platform::NoteStartupStep("data folder made");
  WriteDesktopShortcut();
  platform::NoteStartupStep("desktop shortcut written");
  WriteFavoritesTemplateWhenMissing(FavoritesPath);
  platform::NoteStartupStep("favourites database checked");
  // SearchLock exists for the whole process (see globals.h): nothing to create.
  for (ui::ListView* list : {&form.超级列表框1, &form.视频列表框, &form.离线列表框, &form.收藏列表框})
    SetListRowHeight(*list);
  platform::NoteStartupStep("list rows 28 pixels high");
  platform::WriteProfileText(SettingsPath, kUpdateSection, "Ver", AppVersion);
  platform::WriteProfileText(SettingsPath, kUpdateSection, "Exe", platform::ProgramFileName());
  platform::NoteStartupStep("settings keys written");
  form.网页公告区.Navigate(NoticeUrl());
  platform::NoteStartupStep("announcement page asked for");
}

void MainWindowDestroyed() {
  // SearchLock is not destroyed: a search job may still hold it.
  EndLatestWorker();
  // Every road out (Alt+F4, the taskbar's close) ends the process at once,
  // as the close button does: leaving through the loop and the runtime's exit
  // would run static destructors while workers still use the objects.
  EndProgram(0);
  ui::QuitMessageLoop(0);
}

void MinimizeMainWindow() { MainForm().window.Minimize(); }

void QuitProgram() { EndProgram(0); }

void BindShell() {
  MainWindow& form = MainForm();
  form.window.onCreated = MainWindowCreated;
  form.window.onShown = MainWindowShown;
  form.window.onDestroyed = MainWindowDestroyed;
  form.最小化BN.onClick = MinimizeMainWindow;
  form.关闭窗口BN.onClick = QuitProgram;
  form.右键菜单.OnPick("退出软件", QuitProgram);

  struct PlaceholderBox {
    ui::TextBox& box;
    const char* placeholder;
  };
  for (const PlaceholderBox& p : {PlaceholderBox{form.搜索内容框, kSearchPlaceholder},
                                  PlaceholderBox{form.云播地址框, kCloudPlayPlaceholder}}) {
    ui::TextBox* box = &p.box;
    const char* placeholder = p.placeholder;
    box->onMouseDown = [box] { PlaceholderMouseDown(*box); };
    box->onFocusLost = [box, placeholder] { PlaceholderFocusLost(*box, placeholder); };
  }
}

}  // namespace vexo
