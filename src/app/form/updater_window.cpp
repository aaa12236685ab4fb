/*
 * Builds the updater's window from a table of rows, parents first, and shows it once complete.
 * Load makes the rows in a single pass, sets the progress range and raises onCreated before Show,
 * so handlers can fill in texts before anything is seen.
 */
#include "app/form/updater_window.h"

#include "app/form/form_table.h"

namespace vexo {
namespace {

using R = form::Row<UpdaterWindow>;

#define VEXO_ROW(member, parent, left, top, width, height) \
  R::Of<&UpdaterWindow::member, &UpdaterWindow::parent>(#member, -1, {left, top, width, height})

constexpr ui::Color kFrame = ui::Rgb(0x2B, 0x7C, 0xD3);
constexpr ui::Color kFace = ui::Rgb(0xF3, 0xF8, 0xFE);

std::vector<R> Layout() {
  std::vector<R> rows;
  // Fills the whole window with the frame colour. 标签2 and 标签3 lie 1 inside it, which leaves a
  // border of 1.
  rows.push_back(VEXO_ROW(标签1, window, 0, 0, 340, 200).Colors(ui::kDefaultColor, kFrame));
  rows.push_back(VEXO_ROW(标签2, window, 1, 1, 338, 28)
                     .Text("  Vexo云播放影音盒自动更新程序")
                     .Colors(ui::kWhite, kFrame)
                     .WithStyle(ui::kVCentered));
  rows.push_back(VEXO_ROW(标签3, window, 1, 30, 338, 169).Colors(ui::kDefaultColor, kFace));
  rows.push_back(VEXO_ROW(标签7, window, 8, 34, 326, 103).Colors(ui::kBlack, kFace));
  rows.push_back(VEXO_ROW(图片框1, window, 8, 140, 326, 18));
  // Overhangs its parent by 3 on each side (-3 + 332 = 329 against 326, -3 + 24 = 21 against 18),
  // so the bar's own edge is cut off.
  rows.push_back(VEXO_ROW(进度条1, 图片框1, -3, -3, 332, 24));
  rows.push_back(VEXO_ROW(标签4, window, 8, 163, 105, 30).Colors(ui::kBlack, kFace));
  rows.push_back(VEXO_ROW(标签5, window, 118, 163, 105, 30).Colors(ui::kBlack, kFace));
  rows.push_back(VEXO_ROW(标签6, window, 228, 163, 106, 30).Text(" 无需更新").Colors(ui::kBlack, kFace));
  rows.push_back(VEXO_ROW(时钟1, window, 0, 0, 0, 0));
  return rows;
}

#undef VEXO_ROW

}  // namespace

bool UpdaterWindow::Load() {
  if (Loaded()) return true;
  ui::WindowSpec desc;
  desc.name = "UpdaterWindow";
  desc.caption = "Vexo云播放影音盒自动更新程序";
  desc.place = {50, 50, 340, 200};
  if (!window.Create(desc)) return false;
  const std::vector<R> rows = Layout();
  if (!form::CreateRows<UpdaterWindow>(*this, rows)) {
    window.Destroy();
    return false;
  }
  进度条1.SetRange(0, 100);
  form::Raise(window.onCreated);
  window.Show();
  return true;
}

UpdaterWindow& UpdaterForm() {
  static UpdaterWindow form;
  return form;
}

}  // namespace vexo
