// Reading the headless state back, for tests and the driver's dump.
#include <cstdio>

#include "ui/headless/backend.h"
#include "ui/headless/headless.h"

namespace vexo::ui::headless {

using detail::Node;

namespace {

std::string PictureText(const Picture& picture) {
  // Image bytes win over a picture id: 512 bytes give "bytes:512" whatever the id is. An id that
  // FindPicture does not know ends as "none".
  if (!picture.bytes.empty()) return "bytes:" + std::to_string(picture.bytes.size());
  if (const PictureInfo* info = FindPicture(picture.id)) return info->stem;
  return "none";
}

// Disabled outranks checked. A disabled, checked button without a disabled picture falls through
// to its checked one, and to the normal one if that is empty too. The result refers into `n`, so
// it must not outlive the node.
const Picture& ShownButtonPicture(const Node& n) {
  if (!n.enabled && !n.pictures.disabled.empty()) return n.pictures.disabled;
  if (n.checked && !n.pictures.checkedNormal.empty()) return n.pictures.checkedNormal;
  return n.pictures.normal;
}

// Line breaks would split a dump line.
std::string OneLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    // A line feed becomes a backslash and the letter n, and carriage returns are dropped, so both
    // Windows and Unix line ends come out the same.
    if (c == '\n') {
      out += "\\n";
    } else if (c != '\r') {
      out += c;
    }
  }
  return out;
}

std::string Hex6(Color color) {
  char buffer[16];
  // The mask keeps the low 24 bits and the padding gives six digits, so 0xFF prints as 0x0000FF.
  // Eight characters and the terminator fit the buffer.
  std::snprintf(buffer, sizeof buffer, "0x%06X", static_cast<unsigned>(color & 0xFFFFFFu));
  return buffer;
}

// Reads the node without locking, so it has to run on the window thread; Describe gets it there
// through Read. The result has no final line break.
std::string DescribeNode(const Node& n) {
  std::string s = n.name + " " + KindName(n.kind) + " " + std::to_string(n.place.left) + "," +
                  std::to_string(n.place.top) + " " + std::to_string(n.place.width) + "x" +
                  std::to_string(n.place.height);
  if (!n.visible) s += " hidden";
  if (!n.enabled) s += " disabled";
  s += " text=\"" + OneLine(n.text) + "\"";
  // Every kind has its own case and there is no default, so a compiler that checks enum switches
  // can point out a kind added later.
  switch (n.kind) {
    case Kind::Window:
      s += " picture=" + PictureText(n.picture);
      if (n.minimized) s += " minimized";
      break;
    case Kind::TextBox:
      s += " color=" + Hex6(n.textColor);
      break;
    case Kind::PictureButton:
      // Shows the picture picked for the current state, so the output changes with enabled and
      // checked even though the stored pictures do not.
      s += " picture=" + PictureText(ShownButtonPicture(n));
      if (n.checked) s += " checked";
      break;
    case Kind::PictureBox:
      s += " picture=" + PictureText(n.picture);
      break;
    case Kind::Canvas:
      s += " image=" + (n.image.empty() ? std::string("none") : "bytes:" + std::to_string(n.image.size()));
      break;
    case Kind::TabControl:
      s += " page=" + std::to_string(n.currentPage) + " of " + std::to_string(n.pages.size());
      break;
    case Kind::WebBrowser:
      s += " address=\"" + OneLine(n.address) + "\"";
      break;
    case Kind::Timer:
      s += " interval=" + std::to_string(n.interval);
      break;
    case Kind::ProgressBar:
      s += " position=" + std::to_string(n.position) + " range=" + std::to_string(n.minimum) + ".." +
           std::to_string(n.maximum);
      break;
    case Kind::ListView:
      s += " rows=" + std::to_string(n.rows.size()) + " selection=" + std::to_string(n.selection);
      for (std::size_t i = 0; i < n.rows.size(); ++i) {
        // The line break comes before each row, so an empty list stays on one line. A first row
        // with cells a and b adds "  [0] a|b".
        s += "\n  [" + std::to_string(i) + "] ";
        for (std::size_t c = 0; c < n.rows[i].size(); ++c) {
          if (c > 0) s += "|";
          s += OneLine(n.rows[i][c]);
        }
      }
      break;
    case Kind::Label:
      break;
  }
  return s;
}

}  // namespace

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Window:
      return "window";
    case Kind::PictureButton:
      return "button";
    case Kind::Label:
      return "label";
    case Kind::TextBox:
      return "textbox";
    case Kind::ListView:
      return "list";
    case Kind::TabControl:
      return "tabs";
    case Kind::PictureBox:
      return "picturebox";
    case Kind::Canvas:
      return "canvas";
    case Kind::WebBrowser:
      return "browser";
    case Kind::Timer:
      return "timer";
    case Kind::ProgressBar:
      return "progress";
  }
  // Reached only for a value outside the listed kinds.
  return "?";
}

// The pointers are plain and grant no ownership: an entry is usable only as long as its Control
// object lives, so take a new list after controls have been destroyed.
std::vector<Control*> AllControls() {
  std::vector<Control*> all;
  internal::OnWindow([&] {
    for (const auto& node : internal::Registry()) {
      if (node->alive && node->owner != nullptr) all.push_back(node->owner);
    }
  });
  return all;
}

// When several controls share a name, the one created first is returned, since the registry is in
// creation order.
Control* Find(std::string_view name, const Window* window) {
  Control* found = nullptr;
  internal::OnWindow([&] {
    Node* root = window != nullptr ? window->node() : nullptr;
    // A window that was given but does not exist must end the search here; otherwise the null root
    // would be taken as "search everywhere".
    if (window != nullptr && (root == nullptr || !root->alive)) return;
    for (const auto& node : internal::Registry()) {
      if (!node->alive || node->owner == nullptr || node->name != name) continue;
      // RootOf a window is the window itself, so a search inside a window can also return that
      // window by its own name.
      if (root != nullptr && internal::RootOf(*node) != root) continue;
      found = node->owner;
      return;
    }
  });
  return found;
}

Control* Focused() {
  // Reads the focus directly and not through OnWindow, so call it on the window thread.
  Node* focus = internal::FocusNode();
  return focus != nullptr && focus->alive ? focus->owner : nullptr;
}

std::string ShownPicture(const Control& control) {
  return internal::Read(control, std::string("none"), [](const Node& n) {
    // Only picture buttons choose among several pictures; other kinds report their single
    // `picture` field, and a control that does not exist gives "none".
    return PictureText(n.kind == Kind::PictureButton ? ShownButtonPicture(n) : n.picture);
  });
}

std::string Describe(const Control& control) {
  // An empty string means that the control does not exist, as a live one yields at least its kind
  // and place.
  return internal::Read(control, std::string(), [](const Node& n) { return DescribeNode(n); });
}

}  // namespace vexo::ui::headless
