// Moving between pages. A button only sets the current page of a container;
// everything that entering a page does happens in the page-change handlers.
#pragma once

#include <string>

#include "app/pages.h"

namespace vexo {

std::string LiveTvUrl();
std::string SideAdvertUrl();

void MainPageChanged();
void MoviePageChanged();
void ShowLiveTv();
void CloseLiveTv();
void CloseNowPlaying();

// Binds the navigation buttons and both containers' page-change events.
void BindNavigation();

}  // namespace vexo
