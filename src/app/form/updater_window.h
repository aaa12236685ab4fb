// The updater program's one window (340 x 200 at 50, 50). See main_window.h
// for the build.
#pragma once

#include "ui/controls.h"

namespace vexo {

class UpdaterWindow {
 public:
  UpdaterWindow() = default;
  UpdaterWindow(const UpdaterWindow&) = delete;
  UpdaterWindow& operator=(const UpdaterWindow&) = delete;

  // Creates the window and its controls, raises window.onCreated and shows it.
  bool Load();
  bool Loaded() const { return window.Exists(); }

  ui::Window window;
  ui::Label 标签1;  // background
  ui::Label 标签2;  // title
  ui::Label 标签3;  // frame
  ui::Label 标签7;  // change notes or the suspension message
  ui::PictureBox 图片框1;
  ui::ProgressBar 进度条1;  // 0 to 100, inside 图片框1
  ui::Label 标签4;          // "当前：" + the client's version
  ui::Label 标签5;          // "新版：" + the bulletin's version
  ui::Label 标签6;          // " 无需更新", then the progress text
  ui::Timer 时钟1;          // stopped in the form
};

UpdaterWindow& UpdaterForm();

}  // namespace vexo
