// Play routing and the now-playing page: the four play actions all end in
// PlayCurrentLink, which shows page 3 of A高级选择夹 and navigates
// 正在播放浏览器. Window thread only.
#pragma once

#include <string>

namespace vexo {

inline constexpr const char* kPlayModeExternal = "0";  // the external cloud-play page
inline constexpr const char* kPlayModeCloud = "1";     // the cloud's own player page
// What the status texts since the last play must contain to reveal the browser.
inline constexpr const char* kPlayCompletionMarker = "完成完成完成";
inline constexpr const char* kNoVideoAddressText = "请输入有效的视频地址！";

std::string PlayApiUrl();
std::string CloudPlayerUrl();

// Callers set PlayMode and CurrentLink first.
void PlayCurrentLink();
// 云播BN pressed: the text of 云播地址框 through the external page.
void PlayPastedLink();
// "双击播放" and a double click on 视频列表框: the selected cloud file.
void PlayCloudVideo();
// "破解迅雷" of the result list and of the favourites.
void PlayResultLink();
void PlayFavoriteLink();
// A status text of 正在播放浏览器 (the engine's end-of-load text arrives as "完成").
void WatchPlayerStatus(const std::string& statusText);
// A document's context menu in any browser of the main window: none is shown.
bool BlockContextMenu();

}  // namespace vexo
