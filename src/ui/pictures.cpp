/*
 * Holds the table of carried pictures and answers lookups by id, scale and resource name. The
 * table is indexed directly by PictureId, which a compile-time check makes possible. A caller
 * turns the screen's dpi into a drawn scale with PictureScaleFor, then passes that scale to
 * ScaledPictureSize and PictureResourceName.
 */
#include "ui/pictures.h"

#include <array>

namespace vexo::ui {
namespace {

using P = PictureId;

// Sizes equal the sizes of the controls that show the pictures, except the
// page backgrounds, which are one pixel narrower and lower than their boxes.
constexpr std::array<PictureInfo, static_cast<std::size_t>(P::Count) - 1> kPictures{{
    {P::MainBackground, "main_window", 700, 455},
    {P::MinimizeNormal, "min_normal", 32, 23},
    {P::MinimizeHover, "min_hover", 32, 23},
    {P::CloseNormal, "close_normal", 32, 23},
    {P::CloseHover, "close_hover", 32, 23},
    {P::MyMoviesNormal, "my_movies_normal", 160, 40},
    {P::MyMoviesHover, "my_movies_hover", 160, 40},
    {P::MyMoviesDisabled, "my_movies_disabled", 160, 40},
    {P::SearchTabNormal, "movie_search_normal", 120, 40},
    {P::SearchTabHover, "movie_search_hover", 120, 40},
    {P::SearchTabDisabled, "movie_search_disabled", 120, 40},
    {P::LiveTvNormal, "live_tv_normal", 120, 40},
    {P::LiveTvHover, "live_tv_hover", 120, 40},
    {P::LiveTvDisabled, "live_tv_disabled", 120, 40},
    {P::NowPlayingNormal, "now_playing_normal", 120, 40},
    {P::NowPlayingHover, "now_playing_hover", 120, 40},
    {P::NowPlayingDisabled, "now_playing_disabled", 120, 40},
    {P::CloudPlayerNormal, "cloud_player_normal", 174, 39},
    {P::CloudPlayerHover, "cloud_player_hover", 174, 39},
    {P::CloudPlayerDisabled, "cloud_player_disabled", 174, 39},
    {P::LoginPageNormal, "baidu_login_normal", 174, 39},
    {P::LoginPageHover, "baidu_login_hover", 174, 39},
    {P::LoginPageDisabled, "baidu_login_disabled", 174, 39},
    {P::CloudHistoryNormal, "play_history_normal", 174, 39},
    {P::CloudHistoryHover, "play_history_hover", 174, 39},
    {P::CloudHistoryDisabled, "play_history_disabled", 174, 39},
    {P::DownloadingNormal, "downloading_normal", 174, 39},
    {P::DownloadingHover, "downloading_hover", 174, 39},
    {P::DownloadingDisabled, "downloading_disabled", 174, 39},
    {P::FavoritesNormal, "favorites_normal", 174, 39},
    {P::FavoritesHover, "favorites_hover", 174, 39},
    {P::FavoritesDisabled, "favorites_disabled", 174, 39},
    {P::CloudPlayBackground, "page_home", 697, 373},
    {P::LoginBackground, "page_login", 697, 373},
    {P::ListBackground, "page_lists", 697, 373},
    {P::SearchBackground, "page_search", 698, 374},
    {P::SearchNormal, "search_normal", 82, 34},
    {P::SearchHover, "search_hover", 82, 34},
    {P::LoginNormal, "login_normal", 98, 40},
    {P::LoginHover, "login_hover", 98, 40},
    {P::RegisterNormal, "register_normal", 98, 40},
    {P::RegisterHover, "register_hover", 98, 40},
    {P::SubmitNormal, "submit_normal", 82, 30},
    {P::SubmitHover, "submit_hover", 82, 30},
    {P::LoadMoreNormal, "load_more_normal", 80, 28},
    {P::LoadMoreHover, "load_more_hover", 80, 28},
    // The two small tab-close buttons look alike on purpose.
    {P::CloseLiveTvNormal, "close_small_normal", 14, 16},
    {P::CloseLiveTvHover, "close_small_hover", 14, 16},
    {P::CloseNowPlayingNormal, "close_small_normal", 14, 16},
    {P::CloseNowPlayingHover, "close_small_hover", 14, 16},
    {P::RememberOff, "remember_off_normal", 67, 16},
    {P::RememberOffHover, "remember_off_hover", 67, 16},
    {P::RememberOn, "remember_on_normal", 67, 16},
    {P::RememberOnHover, "remember_on_hover", 67, 16},
    {P::Loading, "loading", 700, 376},
    {P::PromptIcon, "prompt_icon", 30, 30},
}};

// None is 0 and has no entry, so entry i must carry id i + 1. An id added to the enum without a
// row leaves a zero-filled last entry, whose id 0 fails this check; a row in the wrong place fails
// it too.
constexpr bool InIdOrder() {
  for (std::size_t i = 0; i < kPictures.size(); ++i) {
    if (static_cast<std::size_t>(kPictures[i].id) != i + 1) return false;
  }
  return true;
}
static_assert(InIdOrder(), "the picture table must follow the order of PictureId");

}  // namespace

std::span<const PictureInfo> PictureTable() {
  return kPictures;
}

const PictureInfo* FindPicture(PictureId id) {
  const int i = static_cast<int>(id);
  // Rejects None (0) and Count, which is one past the last entry. MinimizeNormal, with id 2, is
  // found at index 1. The returned pointer refers to the static table, so callers never free it.
  if (i < 1 || i > static_cast<int>(kPictures.size())) return nullptr;
  return &kPictures[static_cast<std::size_t>(i - 1)];
}

int PictureScaleFor(int dpi) {
  // A scale s suits a screen of `dpi` when s / 100 >= dpi / 96.
  for (int scale : kPictureScales) {
    // Multiplied out to stay in whole numbers. At 120 dpi the need is 12000: scale 100 gives 9600,
    // too little, and 150 gives 14400, so 150 is chosen. The first match is the smallest only
    // because kPictureScales ascends.
    if (scale * 96 >= dpi * 100) return scale;
  }
  // Above 192 dpi no drawn scale is large enough, so 240 dpi also gets 200.
  return kPictureScales.back();
}

int ScaledPictureSize(int logical, int scalePercent) {
  // Adding 50 before the division rounds halves up for sizes of 0 or more: 23 at 150 % is 3450 +
  // 50 = 3500, giving 35, where plain division would give 34.
  return (logical * scalePercent + 50) / 100;
}

std::string PictureResourceName(PictureId id, int scalePercent) {
  const PictureInfo* info = FindPicture(id);
  // None or an id out of range gives an empty name.
  if (info == nullptr) return {};
  std::string name = info->stem;
  for (char& c : name) {
    // Only ASCII a to z change, independent of the locale; underscores stay. Roles that share a
    // stem get the same name, as the two small close buttons do.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  // The scale is appended as given, without a check against kPictureScales: SearchNormal at 150
  // becomes SEARCH_NORMAL_150, and at 100 it has no suffix.
  if (scalePercent != 100) {
    name += '_';
    name += std::to_string(scalePercent);
  }
  return name;
}

}  // namespace vexo::ui
