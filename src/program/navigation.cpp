/*
 * Switches the pages of A高级选择夹 and B我的影片选择夹 and keeps the buttons in step with them. Clicks set a
 * container's current page, and the page-change handlers read it back to enable, disable, show or
 * hide buttons, so a page set from elsewhere, as a play does, gets the same treatment. Live TV and
 * now-playing have functions of their own because their browsers must also be loaded or blanked.
 */
#include "program/navigation.h"

#include "app/hosts.h"
#include "app/main_window.h"
#include "program/page_entry.h"

namespace vexo {
namespace {

constexpr const char* kBlankPage = "about:blank";

// A button that is disabled while its page is current.
void MarkCurrent(ui::PictureButton& button, bool current) { button.SetEnabled(!current); }

}  // namespace

std::string LiveTvUrl() { return std::string("http://") + hosts::TvHost + "/images/img/100/"; }

std::string SideAdvertUrl() { return std::string("http://") + hosts::NoticeHost + "/SOFT/pop.html"; }

void MainPageChanged() {
  MainWindow& form = MainForm();
  const int p = form.A高级选择夹.CurrentPage();
  if (p == kPageLiveTv) {
    form.关闭电视直播.Show();
    form.电视直播BN.SetEnabled(false);
  } else {
    form.电视直播BN.SetEnabled(true);
    form.关闭电视直播.Hide();
  }
  MarkCurrent(form.我的影片BN, p == kPageMyMovies);
  if (p == kPageSearch) {
    // The side advert is loaded once, on the first visit, and kept after that.
    if (form.右侧广告浏览器.Address().empty()) form.右侧广告浏览器.Navigate(SideAdvertUrl());
    form.影片搜索BN.SetEnabled(false);
  } else {
    form.影片搜索BN.SetEnabled(true);
  }
  if (p == kPageNowPlaying) {
    form.关闭正在播放.Show();
    form.正在播放BN.SetEnabled(false);
  } else {
    form.正在播放BN.SetEnabled(true);
    form.关闭正在播放.Hide();
  }
}

void MoviePageChanged() {
  MainWindow& form = MainForm();
  const int q = form.B我的影片选择夹.CurrentPage();
  MarkCurrent(form.云在线播放器BN, q == kPageHome);
  MarkCurrent(form.登录百度账号BN, q == kPageLogin);
  MarkCurrent(form.百度云播放记录BN, q == kPageCloudVideos);
  MarkCurrent(form.正在下载文件BN, q == kPageOffline);
  MarkCurrent(form.我的收藏BN, q == kPageFavorites);
  LoadMoviePageOnEntry(q);
}

void ShowLiveTv() {
  MainWindow& form = MainForm();
  form.A高级选择夹.SetCurrentPage(kPageLiveTv);
  const std::string live = LiveTvUrl();
  // Navigates only when the address differs, so coming back to the page does not reload it. After
  // CloseLiveTv the address is no longer the live one, so the next visit loads it again.
  if (form.电视直播浏览.Address() != live) form.电视直播浏览.Navigate(live);
}

void CloseLiveTv() {
  MainWindow& form = MainForm();
  form.A高级选择夹.SetCurrentPage(kPageMyMovies);
  // Leaving the page only hides the browser; going to the blank page is what unloads the live one.
  form.电视直播浏览.Navigate(kBlankPage);
}

void CloseNowPlaying() {
  MainWindow& form = MainForm();
  // The button stays hidden until PlayCurrentLink shows it again; the page change below only
  // enables it and hides 关闭正在播放.
  form.正在播放BN.Hide();
  form.正在播放浏览器.Navigate(kBlankPage);
  form.A高级选择夹.SetCurrentPage(kPageSearch);
}

void BindNavigation() {
  MainWindow& form = MainForm();
  form.A高级选择夹.onPageChanged = MainPageChanged;
  form.B我的影片选择夹.onPageChanged = MoviePageChanged;

  struct PageButton {
    ui::PictureButton& button;
    ui::TabControl& container;
    int page;
  };
  const PageButton pageButtons[] = {
      {form.我的影片BN, form.A高级选择夹, kPageMyMovies},
      {form.影片搜索BN, form.A高级选择夹, kPageSearch},
      {form.正在播放BN, form.A高级选择夹, kPageNowPlaying},
      {form.云在线播放器BN, form.B我的影片选择夹, kPageHome},
      {form.登录百度账号BN, form.B我的影片选择夹, kPageLogin},
      {form.百度云播放记录BN, form.B我的影片选择夹, kPageCloudVideos},
      {form.正在下载文件BN, form.B我的影片选择夹, kPageOffline},
      {form.我的收藏BN, form.B我的影片选择夹, kPageFavorites},
  };
  for (const PageButton& b : pageButtons) {
    // The click handlers outlive pageButtons, so each captures the container's pointer and the
    // page number by value. Capturing b by reference would leave it dangling once this function
    // returns.
    ui::TabControl* container = &b.container;
    const int page = b.page;
    b.button.onClick = [container, page] { container->SetCurrentPage(page); };
  }
  form.电视直播BN.onClick = ShowLiveTv;
  form.关闭电视直播.onClick = CloseLiveTv;
  form.关闭正在播放.onClick = CloseNowPlaying;
}

}  // namespace vexo
