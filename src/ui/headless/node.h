// The headless backend's record of one control. Touched only on the window
// thread; workers reach it through RunOnWindowThread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/browser_status.h"
#include "ui/control.h"
#include "ui/pictures.h"

namespace vexo::ui::detail {

struct Column {
  std::string title;
  int width = 0;
  Align align = Align::Left;
};

struct Node {
  Kind kind = Kind::Label;
  Control* owner = nullptr;  // the handle whose events this node raises
  bool alive = true;
  std::uint64_t serial = 0;  // creation order
  std::string name;
  Node* parent = nullptr;
  std::vector<std::shared_ptr<Node>> children;
  int page = -1;
  Rect place;
  bool visible = true;
  int shows = 0;  // calls that showed it (Show, SetVisible(true))
  bool enabled = true;
  std::string text;
  Color textColor = kBlack;
  Color backColor = kDefaultColor;
  unsigned style = kStyleNone;
  Font font;

  // window
  bool framed = false;
  bool minimized = false;
  // picture button, picture box, window
  ButtonPictures pictures;
  Picture picture;
  bool checked = false;
  // canvas
  std::string image;
  // list view
  std::vector<Column> columns;
  std::vector<std::vector<std::string>> rows;
  int selection = -1;
  int rowHeight = 0;
  // tab control
  std::vector<std::string> pages;
  int currentPage = 0;
  // web browser: its address, and its engine as the reported events tell it
  std::string address;
  EngineReadiness engine;
  std::shared_ptr<EngineStatusTexts> statusTexts;
  bool statusTextsChinese = true;
  // timer
  int interval = 0;
  std::int64_t due = 0;
  // progress bar
  int minimum = 0;
  int maximum = 100;
  int position = 0;
};

}  // namespace vexo::ui::detail
