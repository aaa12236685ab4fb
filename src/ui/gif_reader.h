// Our own reading of the pictures the program carries, so that the first
// window needs no image library: GIF files as the artwork script writes them
// (assets/make-pictures.sh). Any other picture goes to the platform's decoder.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vexo::ui {

struct GifPixels {
  int width = 0;
  int height = 0;
  // 0xFFRRGGBB each (the byte order of a 32-bit device-independent bitmap),
  // the top row first.
  std::vector<std::uint32_t> pixels;
};

// The picture of a GIF file that holds one image over its whole area, not
// interlaced, coloured from the global table with no transparent colour.
// nullopt for any other GIF (the platform's decoder reads those) and for
// damaged bytes.
std::optional<GifPixels> ReadPlainGif(std::string_view bytes);

}  // namespace vexo::ui
