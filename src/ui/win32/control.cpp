// The operations every control has, over its window. Called off the window
// thread, each runs there while the caller waits (OnUi).
#include "ui/control.h"

#include "platform/startup_trace.h"
#include "ui/win32/browser_host.h"
#include "ui/win32/dpi.h"
#include "ui/win32/kinds.h"
#include "ui/win32/wide.h"

namespace vexo::ui {

using win32::OnUi;

// Clearing the owner comes first, because the window procedure raises onDestroyed through it. The
// node is then unbound and its handle cleared before DestroyWindow, so the messages sent during
// destruction no longer find the node.
Control::~Control() {
  if (!node_) return;
  win32::Node* n = node_.get();
  n->owner = nullptr;  // no events reach a handle that is going away
  if (OnWindowThread()) {
    if (n->kind == Kind::Timer) win32::ForgetTimer(n);
    n->browser.reset();
    if (n->hwnd) {
      HWND hwnd = n->hwnd;
      win32::UnbindNode(hwnd);
      n->hwnd = nullptr;
      DestroyWindow(hwnd);
    }
  }
}

// A timer has no window, so its own flag decides. For the other kinds a stored handle is not
// enough: the window may have gone with its parent, which is why IsWindow is asked too.
bool Control::Exists() const {
  return node_ && OnUi([&] {
           return node_->kind == Kind::Timer ? node_->timerAlive : node_->hwnd && IsWindow(node_->hwnd);
         });
}

std::string Control::Name() const {
  return node_ ? node_->name : std::string();
}
Control* Control::Parent() const {
  return node_ ? node_->parent : nullptr;
}
int Control::Page() const {
  return node_ ? node_->page : -1;
}
unsigned Control::GetStyle() const {
  return node_ ? node_->style : kStyleNone;
}

// The node stays attached, so Name, Parent, Page and Place still answer afterwards. Its owner
// stays set as well: unlike in the destructor, destroying a window this way does raise onDestroyed
// from WM_DESTROY.
void Control::Destroy() {
  if (!node_) return;
  OnUi([&] {
    if (node_->kind == Kind::Timer) {
      win32::ForgetTimer(node_.get());
      return;
    }
    if (node_->hwnd) DestroyWindow(node_->hwnd);
  });
}

// The answer is the rectangle last stored in the node, not one measured from the window. Without a
// node it is an empty Rect.
Rect Control::Place() const {
  return node_ ? OnUi([&] { return node_->place; }) : Rect{};
}

void Control::SetPlace(Rect place) {
  if (!node_) return;
  OnUi([&] {
    // Stored before the move, because MoveToPlace is handed only the node. Without a window the
    // new place is simply remembered.
    node_->place = place;
    if (node_->hwnd) win32::MoveToPlace(*node_);
  });
}

// SetPlace replaces the whole rectangle, so the current one is read first to keep the size; Resize
// keeps the position the same way.
void Control::Move(int left, int top) {
  Rect r = Place();
  r.left = left;
  r.top = top;
  SetPlace(r);
}
void Control::Resize(int width, int height) {
  Rect r = Place();
  r.width = width;
  r.height = height;
  SetPlace(r);
}
void Control::SetLeft(int left) {
  Move(left, Top());
}
void Control::SetTop(int top) {
  Move(Left(), top);
}
void Control::SetWidth(int width) {
  Resize(width, Height());
}
void Control::SetHeight(int height) {
  Resize(Width(), height);
}

// Reports the control's own flag, not what is on screen: a control stays visible here while its
// parent is hidden.
bool Control::Visible() const {
  return node_ && OnUi([&] { return node_->visible; });
}

void Control::SetVisible(bool visible) {
  if (!node_) return;
  OnUi([&] {
    node_->visible = visible;
    HWND hwnd = node_->hwnd;
    if (!hwnd) return;
    if (node_->kind == Kind::Window) {
      // Its pictures ready first, the window is drawn whole at once, controls
      // and all; the work that follows a showing must not hold up its first picture.
      if (visible) win32::DecodeShownPictures(hwnd);
      ShowWindow(hwnd, visible ? SW_SHOW : SW_HIDE);
      if (visible) {
        // ShowWindow only leaves the painting pending; RDW_UPDATENOW has it done before this call
        // returns, and RDW_ALLCHILDREN includes the controls.
        RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        platform::NoteStartupStep("window shown and drawn");
        // Set once the window has been drawn: under Wine each setting has the
        // display driver convert the icon again, as it did from the class's
        // when the window was made.
        win32::SetClassIcons(hwnd);
      }
    } else if (visible) {
      // What is shown comes to the front of its siblings (the prompt box over the pages).
      SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    } else {
      ShowWindow(hwnd, SW_HIDE);
    }
  });
}

bool Control::Enabled() const {
  return node_ && OnUi([&] {
           if (node_->kind == Kind::Timer) return node_->timerAlive;
           return node_->hwnd != nullptr && IsWindowEnabled(node_->hwnd) != FALSE;
         });
}

void Control::SetEnabled(bool enabled) {
  if (!node_) return;
  OnUi([&] {
    if (node_->hwnd) {
      EnableWindow(node_->hwnd, enabled ? TRUE : FALSE);
      InvalidateRect(node_->hwnd, nullptr, TRUE);
    }
  });
}

std::string Control::Text() const {
  if (!node_) return {};
  return OnUi([&] {
    HWND hwnd = node_->hwnd;
    // A browser's window text is the address its host keeps there, not a caption, so it is
    // reported as empty here and left alone by SetText.
    if (!hwnd || node_->kind == Kind::WebBrowser) return std::string();
    int length = GetWindowTextLengthW(hwnd);
    // One character more than the length, for the terminating null that GetWindowTextW writes: for
    // "abcde" the buffer holds 6 and the call returns 5. The resize then drops the null, and a
    // result of 0 gives an empty string.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    int got = GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    return win32::FromWide(text);
  });
}

void Control::SetText(std::string_view text) {
  if (!node_) return;
  OnUi([&] {
    if (!node_->hwnd || node_->kind == Kind::WebBrowser) return;
    SetWindowTextW(node_->hwnd, win32::ToWide(text).c_str());
    InvalidateRect(node_->hwnd, nullptr, TRUE);
  });
}

Color Control::TextColor() const {
  return node_ ? OnUi([&] { return node_->textColor; }) : kBlack;
}

void Control::SetTextColor(Color color) {
  if (!node_) return;
  OnUi([&] {
    node_->textColor = color;
    if (node_->hwnd) InvalidateRect(node_->hwnd, nullptr, TRUE);
  });
}

Color Control::BackColor() const {
  return node_ ? OnUi([&] { return node_->backColor; }) : kDefaultColor;
}

void Control::SetBackColor(Color color) {
  if (!node_) return;
  OnUi([&] {
    node_->backColor = color;
    // ChildColors makes a brush only when none is kept, so without this reset the old colour would
    // go on being painted behind the text.
    node_->backBrush.Reset();
    if (node_->hwnd) InvalidateRect(node_->hwnd, nullptr, TRUE);
  });
}

void Control::SetFont(const Font& font) {
  if (!node_) return;
  OnUi([&] {
    if (!node_->hwnd) return;
    HFONT made = win32::MakeFont(font, node_->dpi);
    // When no font can be made, the control keeps the one it has.
    if (!made) return;
    // The window is switched to the new font before the node lets go of the old one, so it never
    // draws with a released handle. WM_SETFONT does not pass ownership, so the node must hold the
    // font while the window uses it.
    SendMessageW(node_->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(made), TRUE);
    node_->font.Reset(made);
    node_->fontSpec = font;
  });
}

void Control::SetFocus() {
  if (!node_) return;
  OnUi([&] {
    if (node_->hwnd) ::SetFocus(node_->hwnd);
  });
}

bool Control::HasFocus() const {
  // GetFocus sees only the calling thread's own message queue, so the question has to be asked on
  // the window thread.
  return node_ && OnUi([&] { return node_->hwnd != nullptr && GetFocus() == node_->hwnd; });
}

void Control::Attach(Kind kind, std::shared_ptr<detail::Node> node) {
  kind_ = kind;
  node_ = std::move(node);
}

// Builds the node first and the window from it, and attaches the node only once that succeeded.
// When creation fails, the new node is dropped and the handle keeps what it had before. A control
// that already exists returns true at once, and desc is not applied to it.
bool Control::CreateAs(Kind kind, const ControlSpec& desc) {
  return OnUi([&] {
    if (Exists()) return true;
    auto node = std::make_shared<detail::Node>();
    node->owner = this;
    node->kind = kind;
    node->name = desc.name;
    node->parent = desc.parent;
    node->page = desc.page;
    node->style = desc.style;
    node->place = desc.place;
    node->visible = !desc.hidden;
    // kDefaultColor means "not specified": the node then keeps the colour it was constructed with.
    if (desc.textColor != kDefaultColor) node->textColor = desc.textColor;
    if (desc.backColor != kDefaultColor) node->backColor = desc.backColor;
    bool made = false;
    switch (kind) {
      case Kind::PictureButton:
        made = win32::CreatePictureButtonWindow(*node, desc) != nullptr;
        break;
      case Kind::Label:
        made = win32::CreateLabelWindow(*node, desc) != nullptr;
        break;
      case Kind::TextBox:
        made = win32::CreateTextBoxWindow(*node, desc) != nullptr;
        break;
      case Kind::ListView:
        made = win32::CreateListViewWindow(*node, desc) != nullptr;
        break;
      case Kind::TabControl:
        made = win32::CreateTabControlWindow(*node, desc) != nullptr;
        break;
      case Kind::PictureBox:
        made = win32::CreatePictureBoxWindow(*node, desc) != nullptr;
        break;
      case Kind::Canvas:
        made = win32::CreateCanvasWindow(*node, desc) != nullptr;
        break;
      case Kind::WebBrowser:
        made = win32::CreateWebBrowserWindow(*node, desc) != nullptr;
        break;
      case Kind::ProgressBar:
        made = win32::CreateProgressBarWindow(*node, desc) != nullptr;
        break;
      case Kind::Timer:
        made = win32::CreateTimerOn(*node, desc);
        break;
      case Kind::Window:
        made = false;
        break;  // windows come from Window::Create
    }
    if (!made) return false;
    Attach(kind, std::move(node));
    return true;
  });
}

}  // namespace vexo::ui
