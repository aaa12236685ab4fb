// The pictures that the program carries as resources, by role. The artwork
// script (assets/) makes assets/pictures/<stem>.gif for every entry of
// PictureTable(), at exactly the size given, and the same picture drawn at
// 150 % and 200 % in pictures/150/ and pictures/200/, each carried as an
// RCDATA resource (PictureResourceName); the headless backend only records
// which picture a control shows. Two roles may share one stem.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <utility>

namespace vexo::ui {

enum class PictureId : int {
  None = 0,
  MainBackground,  // the main window, 700 x 455
  MinimizeNormal,
  MinimizeHover,
  CloseNormal,
  CloseHover,
  MyMoviesNormal,  // 我的影片BN, 160 x 40
  MyMoviesHover,
  MyMoviesDisabled,
  SearchTabNormal,  // 影片搜索BN, 120 x 40
  SearchTabHover,
  SearchTabDisabled,
  LiveTvNormal,  // 电视直播BN
  LiveTvHover,
  LiveTvDisabled,
  NowPlayingNormal,  // 正在播放BN
  NowPlayingHover,
  NowPlayingDisabled,
  CloudPlayerNormal,  // 云在线播放器BN, 174 x 39
  CloudPlayerHover,
  CloudPlayerDisabled,
  LoginPageNormal,  // 登录百度账号BN
  LoginPageHover,
  LoginPageDisabled,
  CloudHistoryNormal,  // 百度云播放记录BN
  CloudHistoryHover,
  CloudHistoryDisabled,
  DownloadingNormal,  // 正在下载文件BN
  DownloadingHover,
  DownloadingDisabled,
  FavoritesNormal,  // 我的收藏BN
  FavoritesHover,
  FavoritesDisabled,
  CloudPlayBackground,  // 云播放背景框, 697 x 373
  LoginBackground,      // 登录百度背景框
  ListBackground,       // shared by 百度云播记录背景框, 正在下载背景框, 我的收藏背景框
  SearchBackground,     // 影片搜索背景框, 698 x 374
  SearchNormal,         // 搜索BN, 82 x 34
  SearchHover,
  LoginNormal,  // 登录百度BN, 98 x 40
  LoginHover,
  RegisterNormal,  // 注册百度BN
  RegisterHover,
  SubmitNormal,  // 提交BN, 82 x 30
  SubmitHover,
  LoadMoreNormal,  // 加载更多BN, 80 x 28
  LoadMoreHover,
  // Pictures of the form itself beyond the skin: the small close buttons of
  // the live-TV and now-playing tabs, the tick box, the loading picture of the
  // now-playing page and the prompt box's icon.
  CloseLiveTvNormal,  // 关闭电视直播, 14 x 16
  CloseLiveTvHover,
  CloseNowPlayingNormal,  // 关闭正在播放, 14 x 16
  CloseNowPlayingHover,
  RememberOff,  // 记住账号BN, 67 x 16
  RememberOffHover,
  RememberOn,
  RememberOnHover,
  Loading,     // 载入图片框, 700 x 376
  PromptIcon,  // 图片框2, 30 x 30
  Count
};

struct PictureInfo {
  PictureId id;
  const char* stem;  // file name without extension, ASCII
  int width;
  int height;
};

// Every picture, in the order of PictureId (entry i has id i + 1).
std::span<const PictureInfo> PictureTable();
// The entry of one picture; nullptr for None or an id out of range.
const PictureInfo* FindPicture(PictureId id);
// The scales, in percent, at which the artwork script draws every picture.
inline constexpr std::array<int, 3> kPictureScales{100, 150, 200};
// The drawn scale that a screen of `dpi` shows a picture from: the nearest at
// or above the screen's scale (scaled down from there), else the largest.
int PictureScaleFor(int dpi);
// A picture's width or height in pixels at a drawn scale (rounded half up).
int ScaledPictureSize(int logical, int scalePercent);
// The resource name of a picture at a drawn scale: its stem in upper case,
// with the scale after it when not 100 ("MAIN_WINDOW", "MAIN_WINDOW_150").
std::string PictureResourceName(PictureId id, int scalePercent = 100);

// A picture to show: a carried resource, or image bytes (GIF, PNG, JPEG)
// received at run time. An empty picture shows nothing.
struct Picture {
  PictureId id = PictureId::None;
  std::string bytes;

  Picture() = default;
  Picture(PictureId pictureId) : id(pictureId) {}  // NOLINT: a role reads naturally as a picture
  static Picture FromBytes(std::string imageBytes) {
    Picture p;
    p.bytes = std::move(imageBytes);
    return p;
  }
  bool empty() const { return id == PictureId::None && bytes.empty(); }
};

// The pictures of a picture button. A button without a mouse-over or
// disabled picture keeps its normal one in that state. The ticked pictures
// serve a checkable button while it is ticked.
struct ButtonPictures {
  Picture normal;
  Picture hover;
  Picture disabled;
  Picture checkedNormal;
  Picture checkedHover;
};

}  // namespace vexo::ui
