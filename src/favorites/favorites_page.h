// The favourites page: storing a search result, listing the table sc in
// 收藏列表框 and the actions of its menu "收藏右键". All of it runs on the
// window thread; only "加入百度云" starts a worker (the add-task job).
#pragma once

#include <string>

namespace vexo {

class MainWindow;

inline constexpr const char* kFavoriteAddedText = "恭喜！加入收藏成功。";
inline constexpr const char* kFavoritesLoadingText = "正在读取收藏数据,请稍后......";
inline constexpr const char* kFavoriteDeletedText = "数据已删除完成......";
inline constexpr const char* kFavoriteToCloudText = "正在加入百度云,请耐心等待......";

// "加入收藏" of the result menu: the selected row of 超级列表框1 becomes a new
// favourite. The list of favourites is not refreshed here.
void AddToFavorites();
// Refills 收藏列表框 from the database (last row on top), then hides the
// prompt box after its delay, also when the database cannot be read.
void LoadFavorites();
// Right click on 收藏列表框: the menu, only over a row with a key.
void ShowFavoritesMenu();
// "magnet:?xt=urn:btih:" + the selected favourite's hash cell.
std::string SelectedFavoriteLink();
void AddFavoriteToCloud();
// Deletes the favourite whose ID the selected row's key holds, then reloads.
void DeleteFavorite();
void CopyFavoriteLink();

// Binds 收藏列表框, the items of 收藏右键 ("破解迅雷" is playback's), "加入收藏"
// of the result menu and the favourites page's loader.
void BindFavoritesHandlers(MainWindow& form);

}  // namespace vexo
