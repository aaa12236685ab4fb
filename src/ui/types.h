// Small value types shared by every control kind and both backends.
#pragma once

#include <cstdint>
#include <string>

namespace vexo::ui {

// Place and size inside the parent, in pixels: left, top, width x height.
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A colour as the platform stores it: 0x00BBGGRR. kDefaultColor leaves the
// control's own colour in place.
using Color = std::uint32_t;
inline constexpr Color kDefaultColor = 0xFFFFFFFFu;
inline constexpr Color kBlack = 0x000000u;
inline constexpr Color kWhite = 0xFFFFFFu;
inline constexpr Color kPlaceholderGrey = 0xC0C0C0u;
constexpr Color Rgb(unsigned r, unsigned g, unsigned b) {
  return (b & 0xFFu) << 16 | (g & 0xFFu) << 8 | (r & 0xFFu);
}

enum class Kind {
  Window,
  PictureButton,
  Label,
  TextBox,
  ListView,
  TabControl,
  PictureBox,
  Canvas,
  WebBrowser,
  Timer,
  ProgressBar,
};

// Creation-time styles; several may be combined.
enum Style : unsigned {
  kStyleNone = 0,
  kTransparent = 1u << 0,  // label: draws no background, the parent shows through
  kHandCursor = 1u << 1,   // the pointer becomes a hand over the control
  kPassword = 1u << 2,     // text box: shows a mask character for every character
  kCheckable = 1u << 3,    // picture button: keeps a ticked state that a click toggles
  kCentered = 1u << 4,     // label / text box: text centred horizontally
  kVCentered = 1u << 5,    // label: text centred vertically (single line)
};

// Horizontal alignment of a list-view column.
enum class Align { Left, Center, Right };

struct Font {
  std::string face;  // GBK; empty: the backend's default user-interface font
  int pointSize = 9;
  bool bold = false;
};

// Virtual-key codes that handlers compare against.
inline constexpr int kKeyReturn = 13;
inline constexpr int kKeyEscape = 27;

}  // namespace vexo::ui
