// What entering a page of B我的影片选择夹 loads.
#pragma once

#include <functional>

namespace vexo {

// The loaders of the login and favourites pages belong to their subsystems,
// which bind them here; an unbound one makes entering its page load nothing.
struct MoviePageLoaders {
  std::function<void()> prefillAccount;  // page 1, on the window thread
  std::function<void()> loadFavorites;   // page 4, on the window thread; hides the prompt itself
};
MoviePageLoaders& PageLoaders();

// The last step of MoviePageChanged, with the page that has become current.
void LoadMoviePageOnEntry(int page);

}  // namespace vexo
