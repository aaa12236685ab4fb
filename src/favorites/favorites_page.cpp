#include "favorites/favorites_page.h"

#include <optional>
#include <string_view>

#include "app/globals.h"
#include "app/main_window.h"
#include "app/prompt.h"
#include "app/result_link.h"
#include "cloud/offline_add.h"
#include "favorites/store.h"
#include "platform/clipboard.h"

namespace vexo {

namespace {

// Columns of 收藏列表框: hidden key, name, size, hidden hash, hidden MD5.
constexpr int kKeyColumn = 0;
constexpr int kNameColumn = 1;
constexpr int kSizeColumn = 2;
constexpr int kHashColumn = 3;

std::string SelectedFavoriteCell(int column) {
  const ui::ListView& list = MainForm().收藏列表框;
  return list.Cell(list.Selection(), column);
}

}  // namespace

void AddToFavorites() {
  MainWindow& form = MainForm();
  const ui::ListView& results = form.超级列表框1;
  const int row = results.Selection();
  // Nothing is said unless the row was written: an unopenable database or a
  // text too long for its column must not be reported as a success.
  const std::optional<int32_t> id =
      favorites::StoreFavorite(FavoritesPath, results.Cell(row, kNameColumn), results.Cell(row, kSizeColumn),
                               results.Cell(row, kHashColumn));
  if (!id) return;
  ShowPrompt();
  form.提示框提示标签.SetText(kFavoriteAddedText);
  HidePromptLater();
}

void LoadFavorites() {
  ui::ListView& list = MainForm().收藏列表框;
  list.Clear();
  if (const auto rows = favorites::ReadFavorites(FavoritesPath)) {
    for (const favorites::FavoriteRow& favorite : *rows) {
      list.InsertRow(0, favorites::FavoriteKeyText(favorite.id));
      list.SetCell(0, kNameColumn, favorite.name);
      list.SetCell(0, kSizeColumn, favorite.size);
      list.SetCell(0, kHashColumn, favorite.hash);
    }
  }
  HidePromptLater();
}

void ShowFavoritesMenu() {
  if (SelectedFavoriteCell(kKeyColumn).empty()) return;
  MainForm().收藏右键.Popup();
}

std::string SelectedFavoriteLink() {
  return ResultLink(SelectedFavoriteCell(kHashColumn));
}

void AddFavoriteToCloud() {
  StartAddTask(SelectedFavoriteLink(), kFavoriteToCloudText);
}

void DeleteFavorite() {
  // The row is found by its ID as a number: the key cell never becomes part
  // of a query text.
  const std::optional<int32_t> id = favorites::FavoriteIdFromKeyText(SelectedFavoriteCell(kKeyColumn));
  if (!favorites::ReadFavorites(FavoritesPath)) return;
  MainWindow& form = MainForm();
  ShowPrompt();
  form.提示框提示标签.SetText(kFavoriteDeletedText);
  if (id) favorites::RemoveFavorite(FavoritesPath, *id);
  LoadFavorites();
}

void CopyFavoriteLink() {
  platform::SetClipboardText(SelectedFavoriteLink());
}

void BindFavoritesHandlers(MainWindow& form) {
  form.右键菜单.OnPick("加入收藏", AddToFavorites);
  form.收藏列表框.onRightClick = ShowFavoritesMenu;
  form.收藏右键.OnPick("加入百度云", AddFavoriteToCloud);
  form.收藏右键.OnPick("删除文件", DeleteFavorite);
  form.收藏右键.OnPick("复制地址", CopyFavoriteLink);
}

}  // namespace vexo
