// Our reading of the carried GIF pictures: the pixels of GIFs that another
// program wrote, and damaged or unusual files refused (the platform's decoder
// reads those). Under Wine, win32_pictures_test compares it with GDI+ on every
// carried picture.
#include "ui/gif_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vexo::ui {
namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes += static_cast<char>(v);
  return bytes;
}

std::string ReadFixture(const char* name) {
  std::ifstream in(std::string(VEXO_SOURCE_DIR) + "/tests/fixtures/pictures/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// 7 x 5, written by ImageMagick (convert -size 7x5 xc:red -fill blue -draw
// "point 1,1" -fill "#00ff00" -draw "point 6,4" -fill white -draw "line 0,3
// 6,3" -strip -colors 4 small.gif): four colours, so the codes start 3 bits wide.
const std::string kSmall = Bytes({
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x07, 0x00, 0x05, 0x00, 0xF1, 0x03, 0x00, 0xFF,
    0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x21, 0xF9, 0x04,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x05, 0x00,
    0x00, 0x02, 0x08, 0x84, 0x6F, 0x82, 0x7B, 0xE3, 0x3F, 0x58, 0x28, 0x00, 0x3B,
});
// Places in kSmall.
constexpr size_t kWidthAt = 6, kScreenFlagsAt = 10, kControlFlagsAt = 28, kImageLeftAt = 34,
                 kImageWidthAt = 38, kImageFlagsAt = 42, kCodeSizeAt = 43;

TEST(GifReader, ReadsTheColoursOfEveryPixel) {
  const auto picture = ReadPlainGif(kSmall);
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->width, 7);
  ASSERT_EQ(picture->height, 5);
  ASSERT_EQ(picture->pixels.size(), 35u);
  constexpr std::uint32_t red = 0xFFFF0000, blue = 0xFF0000FF, green = 0xFF00FF00, white = 0xFFFFFFFF;
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) {
      std::uint32_t expected = y == 3 ? white : red;
      if (x == 1 && y == 1) expected = blue;
      if (x == 6 && y == 4) expected = green;
      EXPECT_EQ(picture->pixels[static_cast<size_t>(y * 7 + x)], expected) << x << "," << y;
    }
  }
}

// 96 x 64 of random colours from a table of 256 (convert -size 96x64 xc:
// +noise Random -strip -dither None -colors 256 noise.gif): the codes grow to
// 12 bits and the table is cleared on the way. noise.rgb holds the pixels as
// ImageMagick reads them (convert noise.gif -depth 8 rgb:noise.rgb).
TEST(GifReader, ReadsALargeTableThroughItsClears) {
  const std::string gif = ReadFixture("noise.gif");
  const std::string rgb = ReadFixture("noise.rgb");
  ASSERT_FALSE(gif.empty());
  ASSERT_EQ(rgb.size(), 96u * 64u * 3u);
  const auto picture = ReadPlainGif(gif);
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->width, 96);
  ASSERT_EQ(picture->height, 64);
  int differing = 0;
  for (size_t i = 0; i < picture->pixels.size(); ++i) {
    const auto* p = reinterpret_cast<const unsigned char*>(rgb.data()) + 3 * i;
    const std::uint32_t expected =
        0xFF000000u | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    differing += picture->pixels[i] != expected;
  }
  EXPECT_EQ(differing, 0);
}

// A GIF of the given colour indices in one row, coded as literals each after
// a clear code (a stream that every reader must take), or `codes` as given.
std::string MadeGif(int tableBits, int codeSize, const std::vector<int>& codes, int width) {
  std::string gif = "GIF89a";
  gif += Bytes({width & 0xFF, width >> 8, 1, 0, 0x80 | 0x70 | (tableBits - 1), 0, 0});
  for (int i = 0; i < (1 << tableBits); ++i) gif += Bytes({i * 40, 0, 0});
  gif += Bytes({0x2C, 0, 0, 0, 0, width & 0xFF, width >> 8, 1, 0, 0, codeSize});
  std::string data;
  unsigned buffer = 0;
  int bits = 0;
  for (int code : codes) {
    buffer |= static_cast<unsigned>(code) << bits;
    bits += codeSize + 1;
    while (bits >= 8) {
      data += static_cast<char>(buffer & 0xFF);
      buffer >>= 8;
      bits -= 8;
    }
  }
  if (bits > 0) data += static_cast<char>(buffer & 0xFF);
  for (size_t at = 0; at < data.size(); at += 255) {
    const std::string block = data.substr(at, 255);
    gif += static_cast<char>(block.size());
    gif += block;
  }
  gif += Bytes({0x00, 0x3B});
  return gif;
}

std::vector<int> Literals(int codeSize, const std::vector<int>& indices) {
  const int clear = 1 << codeSize;
  std::vector<int> codes;
  for (int index : indices) {
    codes.push_back(clear);
    codes.push_back(index);
  }
  codes.push_back(clear + 1);
  return codes;
}

TEST(GifReader, ReadsLiteralsAfterClears) {
  const auto picture = ReadPlainGif(MadeGif(2, 2, Literals(2, {3, 0, 2, 1}), 4));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->pixels, (std::vector<std::uint32_t>{0xFF780000, 0xFF000000, 0xFF500000, 0xFF280000}));
}

TEST(GifReader, RefusesWhatItDoesNotReadAndDamagedFiles) {
  auto changed = [](size_t at, int value) {
    std::string gif = kSmall;
    gif[at] = static_cast<char>(value);
    return gif;
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"not a GIF", "GIF88a" + kSmall.substr(6)},
      {"no global colour table", changed(kScreenFlagsAt, 0x71)},
      {"a transparent colour", changed(kControlFlagsAt, 0x01)},
      {"interlaced rows", changed(kImageFlagsAt, 0x40)},
      {"a local colour table", changed(kImageFlagsAt, 0x81)},
      {"an image not at the corner", changed(kImageLeftAt, 1)},
      {"an image smaller than the picture", changed(kImageWidthAt, 6)},
      {"no width", changed(kWidthAt, 0).replace(kWidthAt + 1, 1, 1, '\0')},
      {"wider than any picture", changed(kWidthAt, 0xFF).replace(kWidthAt + 1, 1, 1, '\xFF')},
      {"codes of 2 bits", changed(kCodeSizeAt, 1)},
      {"codes of 10 bits", changed(kCodeSizeAt, 9)},
      {"no image", kSmall.substr(0, 33) + "\x3B"},
      {"an unknown block", kSmall.substr(0, 33) + "\x99" + kSmall.substr(34)},
      // 2 colours in the table, but codes for 4.
      {"a colour beyond the table", MadeGif(1, 2, Literals(2, {0, 3}), 2)},
      {"the end code before the last pixel", MadeGif(2, 2, Literals(2, {1, 2}), 3)},
      {"a code not yet in the table after a clear", MadeGif(2, 2, {4, 6, 5}, 2)},
      {"a code beyond the next one", MadeGif(2, 2, {4, 1, 7, 5}, 4)},
      {"data ending before the last pixel", MadeGif(2, 2, {4, 1}, 3)},
  };
  for (const Case& c : cases) EXPECT_FALSE(ReadPlainGif(c.bytes)) << c.what;
  // Cut anywhere before the end of its image, the file is refused, never read past its end.
  for (size_t length = 0; length + 1 < kSmall.size(); ++length)
    EXPECT_FALSE(ReadPlainGif(kSmall.substr(0, length))) << "cut at " << length;
}

}  // namespace
}  // namespace vexo::ui
