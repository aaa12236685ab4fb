// The layout of the real main window, as the product describes it: every
// control, its parent (and page of a tabbed parent), its place and size in
// logical pixels, and whether it starts hidden.
#pragma once

#include <functional>
#include <vector>

#include "app/main_window.h"

namespace vexo::test {

struct LayoutRow {
  const char* name;
  std::function<ui::Control&(MainWindow&)> control;
  std::function<ui::Control&(MainWindow&)> parent;
  int page;
  ui::Rect place;
  bool hidden;
};

const std::vector<LayoutRow>& MainWindowLayout();

}  // namespace vexo::test
