// Moving between pages. A button only sets the current page of a container;
// everything that entering a page does happens in the page-change handlers.
#pragma once

#include <string>

namespace vexo {

// Pages of A高级选择夹.
enum MainPage : int { kPageMyMovies = 0, kPageSearch = 1, kPageLiveTv = 2, kPageNowPlaying = 3 };
// Pages of B我的影片选择夹.
enum MoviePage : int { kPageHome = 0, kPageLogin = 1, kPageCloudVideos = 2, kPageOffline = 3, kPageFavorites = 4 };

std::string LiveTvUrl();
std::string SideAdvertUrl();

void MainPageChanged();
void MoviePageChanged();
void ShowLiveTv();
void CloseLiveTv();
void CloseNowPlaying();

// Loads the data of page q of B我的影片选择夹 on entry. The loaders of the
// login, video, offline and favourites pages come with their subsystems;
// until then entering a page loads nothing.
void LoadPageOnEntry(int q);

// Binds the navigation buttons and both containers' page-change events.
void BindNavigation();

}  // namespace vexo
