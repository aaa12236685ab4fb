// A tabbed container whose tabs are not shown: only the program switches its
// pages. Controls are created on a page through ControlSpec::page.
#pragma once

#include <functional>
#include <string_view>

#include "ui/control.h"

namespace vexo::ui {

class TabControl : public Control {
 public:
  static constexpr Kind kKind = Kind::TabControl;
  bool Create(const ControlSpec& desc) { return CreateAs(kKind, desc); }

  // Pages are added by the form before any control is put on them.
  void AddPage(std::string_view title);
  int PageCount() const;
  std::string PageTitle(int page) const;

  int CurrentPage() const;  // 0 after creation
  // Shows `page`; onPageChanged runs after the change, and not at all when
  // `page` is already current or out of range.
  void SetCurrentPage(int page);

  std::function<void()> onPageChanged;
};

}  // namespace vexo::ui
