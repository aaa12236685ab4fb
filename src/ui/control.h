// The base of every control handle. A handle is owned by its form and never
// copied or moved: the backend keeps a pointer to it to raise its events.
//
// Threads: the window thread owns the controls. Any operation below may be
// called from a worker; it then runs on the window thread while the worker
// waits (see window_thread.h). No lock may be held across such a call.
// Event slots are set on the window thread, before the form is loaded.
//
// Texts are GBK. Operations on a handle whose control does not exist (not
// yet created, or destroyed with its window) do nothing and read as empty.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ui/types.h"

namespace vexo::ui {

namespace detail {
struct Node;  // the backend's record of one control
}

class Control;

// Everything a control needs at creation. `parent` is nullptr only for a
// window; a control inside a tabbed container names the page it lies on.
struct ControlSpec {
  std::string name;  // the form's name of the control, GBK
  Control* parent = nullptr;
  int page = -1;  // page of a tabbed-container parent; -1 otherwise
  Rect place;
  std::string text;  // initial text or caption
  bool hidden = false;
  unsigned style = kStyleNone;
  int id = 0;  // the form's number of the control (0: none); a window backend's child ID
  // What a screen reader says for a picture button or a label acting as a
  // button, whose caption is drawn in a picture (GBK; empty: its text).
  std::string spokenName;
  // A sibling made before this control that is to lie in front of it (a
  // control made after some that follow it in its form); nullptr: the new
  // control lies in front of all its siblings.
  Control* under = nullptr;
  // Every sibling made so far is to lie in front of the new control: it goes
  // behind them all, where a window system puts a new child by itself (a form
  // that makes siblings from front to back needs no reordering for them).
  bool behindSiblings = false;
  // Colours it is made with (kDefaultColor: the control's own), so that it
  // is drawn in them from the start instead of being drawn again.
  Color textColor = kDefaultColor;
  Color backColor = kDefaultColor;
};

class Control {
 public:
  Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  ~Control();

  bool Exists() const;
  Kind GetKind() const { return kind_; }
  std::string Name() const;
  Control* Parent() const;
  int Page() const;  // page in a tabbed-container parent, -1 otherwise
  unsigned GetStyle() const;

  // Destroys the control and its children; the handle becomes empty.
  void Destroy();

  Rect Place() const;
  void SetPlace(Rect place);
  void Move(int left, int top);
  void Resize(int width, int height);
  int Left() const { return Place().left; }
  int Top() const { return Place().top; }
  int Width() const { return Place().width; }
  int Height() const { return Place().height; }
  void SetLeft(int left);
  void SetTop(int top);
  void SetWidth(int width);
  void SetHeight(int height);

  bool Visible() const;  // the control's own visible flag, whatever its parents show
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const;
  void SetEnabled(bool enabled);

  // Caption of a window, label or button; content of a text box.
  std::string Text() const;
  void SetText(std::string_view text);

  Color TextColor() const;
  void SetTextColor(Color color);
  Color BackColor() const;
  void SetBackColor(Color color);
  void SetFont(const Font& font);

  void SetFocus();
  bool HasFocus() const;

  // Events, raised on the window thread.
  std::function<void()> onClick;      // left button released over an enabled control
  std::function<void()> onMouseDown;  // left button pressed in the control
  std::function<void()> onFocusLost;
  std::function<void(int key)> onKeyDown;  // virtual-key code

  // For the backends only.
  detail::Node* node() const { return node_.get(); }
  void Attach(Kind kind, std::shared_ptr<detail::Node> node);

 protected:
  // Creates the control of the given kind; false when it cannot be made.
  bool CreateAs(Kind kind, const ControlSpec& desc);

 private:
  Kind kind_ = Kind::Label;
  std::shared_ptr<detail::Node> node_;
};

}  // namespace vexo::ui
