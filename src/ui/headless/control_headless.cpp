// Control operations of the headless backend: plain state in memory.
#include "ui/control.h"
#include "ui/headless/backend.h"

namespace vexo::ui {

namespace in = headless::internal;
using detail::Node;

namespace {

bool IsContainer(Kind kind) {
  return kind == Kind::Window || kind == Kind::PictureBox || kind == Kind::TabControl;
}

}  // namespace

Control::~Control() {
  // The handle goes (program exit, a test's local form): its control goes with it.
  if (node_ && node_->alive) {
    in::OnWindow([&] { in::DestroyTree(*node_); });
  }
}

// Claiming comes first, so the first control created settles which thread is the window thread.
// Each rejected case returns with `made` still false and the handle unchanged, because `kind_` and
// `node_` are assigned last.
bool Control::CreateAs(Kind kind, const ControlSpec& desc) {
  in::ClaimWindowThread();
  bool made = false;
  in::OnWindow([&] {
    // Only a live node blocks creation; after Destroy the same handle can be created again and
    // gets a new node.
    if (node_ && node_->alive) return;  // already made
    Node* parent = desc.parent != nullptr ? desc.parent->node() : nullptr;
    if (kind == Kind::Window) {
      if (parent != nullptr) return;
    } else {
      if (parent == nullptr || !parent->alive || !IsContainer(parent->kind)) return;
      const bool onPage = parent->kind == Kind::TabControl;
      // A tab container with 3 pages accepts pages 0 to 2. Under other parents the page must be
      // -1, which marks a control that lies on no page.
      if (onPage && (desc.page < 0 || desc.page >= static_cast<int>(parent->pages.size()))) return;
      if (!onPage && desc.page != -1) return;
    }
    auto node = in::NewNode(kind, *this);
    node->name = desc.name;
    node->page = desc.page;
    node->place = desc.place;
    node->text = desc.text;
    node->visible = !desc.hidden;
    node->style = desc.style;
    // The default colour means "not specified", so the node keeps the colour it was constructed
    // with.
    if (desc.textColor != kDefaultColor) node->textColor = desc.textColor;
    if (desc.backColor != kDefaultColor) node->backColor = desc.backColor;
    if (parent != nullptr) {
      // The link up is a raw pointer and the link down a shared one, which avoids an ownership
      // cycle; DestroyTree undoes both.
      node->parent = parent;
      parent->children.push_back(node);
    }
    kind_ = kind;
    node_ = std::move(node);
    made = true;
  });
  return made;
}

void Control::Attach(Kind kind, std::shared_ptr<detail::Node> node) {
  kind_ = kind;
  node_ = std::move(node);
}

bool Control::Exists() const {
  // The lambda runs only for a live node, so the fallback alone stands for a control that is
  // missing or destroyed.
  return in::Read(*this, false, [](const Node&) { return true; });
}

std::string Control::Name() const {
  return in::Read(*this, std::string(), [](const Node& n) { return n.name; });
}

Control* Control::Parent() const {
  return in::Read(*this, static_cast<Control*>(nullptr),
                  [](const Node& n) { return n.parent != nullptr ? n.parent->owner : nullptr; });
}

int Control::Page() const {
  return in::Read(*this, -1, [](const Node& n) { return n.page; });
}

unsigned Control::GetStyle() const {
  return in::Read(*this, 0u, [](const Node& n) { return n.style; });
}

void Control::Destroy() {
  // With skips dead nodes, so a second Destroy does nothing. Children go as well, and their
  // handles then report that they do not exist.
  in::With(*this, [](Node& n) { in::DestroyTree(n); });
}

Rect Control::Place() const {
  return in::Read(*this, Rect{}, [](const Node& n) { return n.place; });
}

void Control::SetPlace(Rect place) {
  in::With(*this, [&](Node& n) { n.place = place; });
}

void Control::Move(int left, int top) {
  in::With(*this, [&](Node& n) {
    n.place.left = left;
    n.place.top = top;
  });
}

void Control::Resize(int width, int height) {
  in::With(*this, [&](Node& n) {
    n.place.width = width;
    n.place.height = height;
  });
}

void Control::SetLeft(int left) {
  in::With(*this, [&](Node& n) { n.place.left = left; });
}
void Control::SetTop(int top) {
  in::With(*this, [&](Node& n) { n.place.top = top; });
}
void Control::SetWidth(int width) {
  in::With(*this, [&](Node& n) { n.place.width = width; });
}
void Control::SetHeight(int height) {
  in::With(*this, [&](Node& n) { n.place.height = height; });
}

bool Control::Visible() const {
  // This is the control's own flag: a visible button in a hidden window still gives true.
  // Reachable is what checks the parents.
  return in::Read(*this, false, [](const Node& n) { return n.visible; });
}

void Control::SetVisible(bool visible) {
  in::With(*this, [&](Node& n) {
    n.visible = visible;
    // Counts requests to show, not changes: two calls with true add 2 even if the control was
    // visible already. Creating a control visible does not count.
    if (visible) ++n.shows;
  });
}

bool Control::Enabled() const {
  return in::Read(*this, false, [](const Node& n) { return n.enabled; });
}

void Control::SetEnabled(bool enabled) {
  in::With(*this, [&](Node& n) { n.enabled = enabled; });
}

std::string Control::Text() const {
  return in::Read(*this, std::string(), [](const Node& n) { return n.text; });
}

void Control::SetText(std::string_view text) {
  // The text is copied into the node, so the caller's buffer need only last for this call, which
  // blocks until the window thread has done the work.
  in::With(*this, [&](Node& n) { n.text = std::string(text); });
}

Color Control::TextColor() const {
  return in::Read(*this, kBlack, [](const Node& n) { return n.textColor; });
}

void Control::SetTextColor(Color color) {
  in::With(*this, [&](Node& n) { n.textColor = color; });
}

Color Control::BackColor() const {
  return in::Read(*this, kDefaultColor, [](const Node& n) { return n.backColor; });
}

void Control::SetBackColor(Color color) {
  in::With(*this, [&](Node& n) { n.backColor = color; });
}

void Control::SetFont(const Font& font) {
  in::With(*this, [&](Node& n) { n.font = font; });
}

void Control::SetFocus() {
  // The previous holder's onFocusLost runs before this returns, even for a worker. Visibility and
  // enabled state are not checked.
  in::With(*this, [&](Node& n) { in::MoveFocus(&n); });
}

bool Control::HasFocus() const {
  // Compares node identity; a destroyed control gives false through the fallback.
  return in::Read(*this, false, [](const Node& n) { return in::FocusNode() == &n; });
}

}  // namespace vexo::ui
