#include "ui/gif_reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

namespace vexo::ui {
namespace {

// Far beyond the largest carried picture (the window at 200 %, 1400 x 910).
constexpr int kMaxSide = 16384;
constexpr std::size_t kMaxPixels = std::size_t{1} << 24;
// Codes of the LZW stream are at most 12 bits wide.
constexpr int kMaxCodes = 4096;

constexpr unsigned char kExtension = 0x21;
constexpr unsigned char kImage = 0x2C;
constexpr unsigned char kTrailer = 0x3B;
constexpr unsigned char kGraphicControl = 0xF9;

class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}
  bool Has(std::size_t n) const { return bytes_.size() - at_ >= n; }
  int Byte() { return Has(1) ? static_cast<unsigned char>(bytes_[at_++]) : (failed_ = true, 0); }
  int Word() {
    const int low = Byte();
    return low | (Byte() << 8);
  }
  std::string_view Take(std::size_t n) {
    if (!Has(n)) {
      failed_ = true;
      return {};
    }
    std::string_view part = bytes_.substr(at_, n);
    at_ += n;
    return part;
  }
  bool Failed() const { return failed_; }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
  bool failed_ = false;
};

// The data sub-blocks that follow an extension or an image, joined; false
// when the bytes end before the block that ends them.
bool ReadSubBlocks(ByteReader& in, std::string* joined) {
  for (;;) {
    const int size = in.Byte();
    if (in.Failed()) return false;
    if (size == 0) return true;
    const std::string_view block = in.Take(static_cast<std::size_t>(size));
    if (in.Failed()) return false;
    if (joined) joined->append(block);
  }
}

// Reads codes of `width` bits, lowest bit first.
class CodeReader {
 public:
  explicit CodeReader(std::string_view data) : data_(data) {}
  // -1 when the data ends before the code does.
  int Next(int width) {
    while (bits_ < width) {
      if (at_ >= data_.size()) return -1;
      buffer_ |= static_cast<std::uint32_t>(static_cast<unsigned char>(data_[at_++])) << bits_;
      bits_ += 8;
    }
    const int code = static_cast<int>(buffer_ & ((1u << width) - 1));
    buffer_ >>= width;
    bits_ -= width;
    return code;
  }

 private:
  std::string_view data_;
  std::size_t at_ = 0;
  std::uint32_t buffer_ = 0;
  int bits_ = 0;
};

// Unpacks the LZW stream into one colour index per pixel; false when the
// stream is damaged or ends before every pixel has one.
bool Unpack(std::string_view data, int minimumCodeSize, std::vector<unsigned char>& indices) {
  if (minimumCodeSize < 2 || minimumCodeSize > 8) return false;
  const int clear = 1 << minimumCodeSize;
  const int end = clear + 1;
  // A code stands for the string of its prefix code followed by its last
  // byte; the codes below `clear` for their own byte.
  std::array<std::uint16_t, kMaxCodes> prefix{};
  std::array<unsigned char, kMaxCodes> last{};
  std::array<unsigned char, kMaxCodes> first{};
  std::array<std::uint16_t, kMaxCodes> length{};
  for (int code = 0; code < clear; ++code) {
    const auto at = static_cast<std::size_t>(code);
    last[at] = first[at] = static_cast<unsigned char>(code);
    length[at] = 1;
  }
  std::array<unsigned char, kMaxCodes + 1> reversed{};
  CodeReader codes(data);
  int width = minimumCodeSize + 1;
  int next = clear + 2;
  int previous = -1;
  std::size_t written = 0;
  while (written < indices.size()) {
    const int code = codes.Next(width);
    if (code < 0 || code == end) return false;  // ended before the last pixel
    if (code == clear) {
      width = minimumCodeSize + 1;
      next = clear + 2;
      previous = -1;
      continue;
    }
    // After a clear only a byte's own code; otherwise a known code, or the
    // next one (the previous string followed by its own first byte).
    if (code > next || (previous < 0 && code >= clear)) return false;
    std::size_t n = 0;
    std::size_t walk = static_cast<std::size_t>(code);
    if (code == next) {
      walk = static_cast<std::size_t>(previous);
      reversed[n++] = first[walk];
    }
    const unsigned char head = first[walk];
    for (;;) {
      reversed[n++] = last[walk];
      if (length[walk] == 1) break;
      walk = prefix[walk];
    }
    const std::size_t take = std::min(n, indices.size() - written);
    for (std::size_t i = 0; i < take; ++i) indices[written + i] = reversed[n - 1 - i];
    written += take;
    if (previous >= 0 && next < kMaxCodes) {
      const auto added = static_cast<std::size_t>(next);
      const auto before = static_cast<std::size_t>(previous);
      prefix[added] = static_cast<std::uint16_t>(previous);
      last[added] = head;
      first[added] = first[before];
      length[added] = static_cast<std::uint16_t>(length[before] + 1);
      ++next;
      if (next == (1 << width) && width < 12) ++width;
    }
    previous = code;
  }
  return true;
}

}  // namespace

std::optional<GifPixels> ReadPlainGif(std::string_view bytes) {
  ByteReader in(bytes);
  const std::string_view signature = in.Take(6);
  if (signature != "GIF87a" && signature != "GIF89a") return std::nullopt;
  const int width = in.Word();
  const int height = in.Word();
  const int packed = in.Byte();
  in.Byte();  // background colour: the image covers the whole picture
  in.Byte();  // pixel aspect ratio
  if (in.Failed() || (packed & 0x80) == 0) return std::nullopt;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return std::nullopt;
  const std::size_t pixelCount = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (pixelCount > kMaxPixels) return std::nullopt;
  const std::size_t colourCount = std::size_t{2} << (packed & 0x07);
  const std::string_view table = in.Take(3 * colourCount);
  if (in.Failed()) return std::nullopt;

  for (;;) {
    const int block = in.Byte();
    if (in.Failed() || block == kTrailer) return std::nullopt;  // no image
    if (block == kExtension) {
      const int label = in.Byte();
      std::string data;
      if (!ReadSubBlocks(in, label == kGraphicControl ? &data : nullptr)) return std::nullopt;
      // A transparent colour: its pixels show what lies behind, which is the platform's to say.
      if (label == kGraphicControl && (data.empty() || (static_cast<unsigned char>(data[0]) & 0x01) != 0))
        return std::nullopt;
      continue;
    }
    if (block != kImage) return std::nullopt;
    const int left = in.Word();
    const int top = in.Word();
    const int imageWidth = in.Word();
    const int imageHeight = in.Word();
    const int imagePacked = in.Byte();
    // Local colours, interlaced rows or an image smaller than the picture: not ours.
    if (in.Failed() || left != 0 || top != 0 || imageWidth != width || imageHeight != height ||
        (imagePacked & 0xC0) != 0)
      return std::nullopt;
    const int minimumCodeSize = in.Byte();
    std::string data;
    if (in.Failed() || !ReadSubBlocks(in, &data)) return std::nullopt;
    std::vector<unsigned char> indices(pixelCount);
    if (!Unpack(data, minimumCodeSize, indices)) return std::nullopt;
    GifPixels picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(pixelCount);
    for (std::size_t i = 0; i < pixelCount; ++i) {
      const std::size_t colour = indices[i];
      if (colour >= colourCount) return std::nullopt;
      const auto* rgb = reinterpret_cast<const unsigned char*>(table.data()) + 3 * colour;
      picture.pixels[i] = 0xFF000000u | (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2];
    }
    return picture;
  }
}

}  // namespace vexo::ui
