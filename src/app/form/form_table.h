// One row per control of a window form, and the loader that creates a form
// from its rows. Rows are in table order: a parent before its children, and
// siblings from back to front. The loader makes a tabbed container's pages
// right after the container, and siblings from front to back, each behind
// those made before it (ControlSpec::behindSiblings), or right behind the
// control its `under` names. A form may make its rows in two calls: those
// the window shows first, then the others.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "ui/controls.h"

namespace vexo::form {

template <class Form>
struct Row {
  using Create = bool (*)(Form&, const ui::ControlSpec&);
  using Access = ui::Control& (*)(Form&);

  Create create = nullptr;
  Access control = nullptr;
  const char* name = "";
  Access parent = nullptr;
  int page = -1;
  ui::Rect place;
  const char* text = "";
  bool hidden = false;
  unsigned style = ui::kStyleNone;
  ui::Color textColor = ui::kDefaultColor;
  ui::Color backColor = ui::kDefaultColor;
  std::vector<std::string> pages;  // a tabbed container's page titles
  const char* spoken = "";         // what a screen reader says for a control acting as a button

  template <auto Member>
  static ui::Control& Get(Form& form) {
    return form.*Member;
  }
  template <auto Member>
  static bool Make(Form& form, const ui::ControlSpec& desc) {
    return (form.*Member).Create(desc);
  }
  // A row for the member `Member`, inside `Parent` (a member of the form).
  template <auto Member, auto Parent>
  static Row Of(const char* name, int page, ui::Rect place) {
    Row row;
    row.create = &Make<Member>;
    row.control = &Get<Member>;
    row.name = name;
    row.parent = &Get<Parent>;
    row.page = page;
    row.place = place;
    return row;
  }

  Row&& Text(const char* initial) && {
    text = initial;
    return std::move(*this);
  }
  Row&& Hidden() && {
    hidden = true;
    return std::move(*this);
  }
  Row&& WithStyle(unsigned s) && {
    style |= s;
    return std::move(*this);
  }
  Row&& Colors(ui::Color foreground, ui::Color background) && {
    textColor = foreground;
    backColor = background;
    return std::move(*this);
  }
  // The caption of a button whose caption is drawn in a picture, for screen readers.
  Row&& Spoken(const char* caption) && {
    spoken = caption;
    return std::move(*this);
  }
  Row&& Pages(std::vector<std::string> titles) && {
    pages = std::move(titles);
    return std::move(*this);
  }
};

// A control's number is its row's place in the table from kFirstControlId
// on: stable for a given table, so a program outside (the end-to-end driver)
// finds a control by its form name.
inline constexpr int kFirstControlId = 1000;

template <class Form>
int RowControlId(std::span<const Row<Form>> rows, std::string_view name) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (name == rows[i].name) return kFirstControlId + static_cast<int>(i);
  return 0;
}

// Which rows the window of `width` x `height` shows when it first shows: a
// row that is not hidden, lies on the first page of a tabbed parent (the
// current one at creation), inside a control that shows, and not wholly
// outside that control's area (a row without an area, a timer, is not
// outside). A parent that is no row is the window.
template <class Form>
std::vector<bool> FirstSightRows(Form& form, std::span<const Row<Form>> rows, int width, int height) {
  std::vector<bool> shown(rows.size(), false);
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row<Form>& row = rows[i];
    const ui::Control* parent = &row.parent(form);
    bool parentShown = true;
    ui::Rect area{0, 0, width, height};
    for (size_t j = 0; j < i; ++j) {
      if (&rows[j].control(form) != parent) continue;
      parentShown = shown[j];
      area = rows[j].place;
    }
    const ui::Rect& place = row.place;
    const bool outside = place.width > 0 && place.height > 0 &&
                         (place.left >= area.width || place.top >= area.height ||
                          place.left + place.width <= 0 || place.top + place.height <= 0);
    shown[i] = parentShown && !row.hidden && row.page <= 0 && !outside;
  }
  return shown;
}

namespace detail {

inline constexpr size_t kNoRow = static_cast<size_t>(-1);

// A tabbed container lies behind all its siblings, whatever its row.
template <class Form>
bool IsContainerRow(const Row<Form>& row) {
  return !row.pages.empty();
}

// The row of each row's parent; kNoRow where the parent is no row (the window).
template <class Form>
std::vector<size_t> ParentRows(Form& form, std::span<const Row<Form>> rows) {
  std::vector<size_t> parents(rows.size(), kNoRow);
  for (size_t i = 0; i < rows.size(); ++i) {
    const ui::Control* parent = &rows[i].parent(form);
    for (size_t j = 0; j < i && parents[i] == kNoRow; ++j)
      if (&rows[j].control(form) == parent) parents[i] = j;
  }
  return parents;
}

// The order the rows are made in: a parent before its children, and
// siblings from front to back (the later in the table first, a tabbed
// container after the others). Each control then belongs behind the
// siblings made before it, which is where a window system puts a new child.
template <class Form>
std::vector<size_t> CreationOrder(std::span<const Row<Form>> rows, const std::vector<size_t>& parents) {
  std::vector<size_t> order;
  order.reserve(rows.size());
  auto childrenOf = [&](auto& self, size_t parent) -> void {
    for (const bool containers : {false, true}) {
      for (size_t i = rows.size(); i-- > 0;) {
        if (parents[i] != parent || IsContainerRow(rows[i]) != containers) continue;
        order.push_back(i);
        self(self, i);
      }
    }
  };
  childrenOf(childrenOf, kNoRow);
  return order;
}

// Whether `sibling` and `row` share a parent and a page and `sibling` has a window.
template <class Form>
bool IsMadeSibling(Form& form, std::span<const Row<Form>> rows, size_t row, size_t sibling) {
  if (sibling == row || &rows[sibling].parent(form) != &rows[row].parent(form) ||
      rows[sibling].page != rows[row].page)
    return false;
  const ui::Control& control = rows[sibling].control(form);
  return control.Exists() && control.GetKind() != ui::Kind::Timer;
}

// A control made after siblings that follow it in the table goes behind the
// first of them that exists. Timers have no window, and a tabbed container
// lies behind all its siblings whatever its row: neither can be that sibling.
template <class Form>
ui::Control* SiblingInFront(Form& form, std::span<const Row<Form>> rows, size_t row) {
  for (size_t j = row + 1; j < rows.size(); ++j) {
    if (!IsMadeSibling(form, rows, row, j) || IsContainerRow(rows[j])) continue;
    return &rows[j].control(form);
  }
  return nullptr;
}

// Whether every sibling made so far is to lie in front of the row's control.
template <class Form>
bool BehindAllMade(Form& form, std::span<const Row<Form>> rows, size_t row) {
  if (IsContainerRow(rows[row])) return true;
  for (size_t j = 0; j < rows.size(); ++j) {
    if (IsMadeSibling(form, rows, row, j) && (j < row || IsContainerRow(rows[j]))) return false;
  }
  return true;
}

}  // namespace detail

// Creates the control of every row that `made` selects (all when empty),
// parents first and siblings from front to back; false at the first one that
// cannot be made. Rows made in a second call take the places among their
// siblings that the table gives them.
template <class Form>
bool CreateRows(Form& form, std::span<const Row<Form>> rows, const std::vector<bool>& made = {}) {
  for (const size_t i : detail::CreationOrder(rows, detail::ParentRows(form, rows))) {
    if (!made.empty() && !made[i]) continue;
    const Row<Form>& row = rows[i];
    ui::ControlSpec desc;
    desc.id = kFirstControlId + static_cast<int>(i);
    desc.name = row.name;
    desc.parent = &row.parent(form);
    desc.page = row.page;
    desc.place = row.place;
    desc.text = row.text;
    desc.hidden = row.hidden;
    desc.style = row.style;
    desc.spokenName = row.spoken;
    desc.under = detail::SiblingInFront(form, rows, i);
    desc.behindSiblings = detail::BehindAllMade(form, rows, i);
    desc.textColor = row.textColor;
    desc.backColor = row.backColor;
    if (!row.create(form, desc)) return false;
    if (!row.pages.empty()) {
      auto& tabs = static_cast<ui::TabControl&>(row.control(form));
      for (const std::string& title : row.pages) tabs.AddPage(title);
    }
  }
  return true;
}

// Raises one of the window's events (onCreated, onShown) with a copy of the
// slot: the handler may rebind it.
inline void Raise(const std::function<void()>& slot) {
  auto handler = slot;
  if (handler) handler();
}

}  // namespace vexo::form
