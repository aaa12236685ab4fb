/*
 * Answers the picture request of a captcha host with a PNG built by hand. AddRoutes takes the text
 * from the settings, CaptchaPng paints its digits into a grey pixel buffer and puts a filter byte
 * before each row, and the helpers wrap the rows as zlib data inside PNG chunks. The id in the
 * request only has to be there; it does not select the text.
 */
#include "sandbox/offline_captcha_service.h"

#include <httplib.h>

#include <array>
#include <cstdint>
#include <vector>

namespace vexo::sandbox {
namespace {

// Digits 3 wide and 5 high, one row of three bits per entry, top row first.
constexpr std::array<std::array<std::uint8_t, 5>, 10> kDigits = {{
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 2, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
}};
constexpr int kScale = 4;
constexpr int kHeight = 5 * kScale + 2 * kScale;

// Bitwise CRC-32 with the reversed polynomial, as PNG demands. 0u - (crc & 1u) is all ones when
// the low bit is set and zero otherwise, so the polynomial is applied without a branch.
std::uint32_t Crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutBigEndian(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// The length counts the data alone, while the checksum covers type and data together; a strict
// reader rejects the chunk if the two are mixed up.
void Chunk(std::string& png, std::string_view type, std::string_view data) {
  PutBigEndian(png, static_cast<std::uint32_t>(data.size()));
  const std::string typed = std::string(type) + std::string(data);
  png += typed;
  PutBigEndian(png, Crc32(typed));
}

// zlib data in stored (uncompressed) blocks: no compressor needed.
std::string StoredZlib(std::string_view raw) {
  std::string z = "\x78\x01";
  std::size_t at = 0;
  // The loop runs once even for empty input, since the stream needs a final block.
  do {
    const std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
    const bool last = at + n == raw.size();
    z += static_cast<char>(last ? 1 : 0);
    // Length and its complement, low byte first: the 2044 raw bytes of "2046" (28 rows of 1 + 72)
    // give FC 07 03 F8.
    z += static_cast<char>(n & 0xFF);
    z += static_cast<char>(n >> 8);
    z += static_cast<char>(~n & 0xFF);
    z += static_cast<char>((~n >> 8) & 0xFF);
    z.append(raw.substr(at, n));
    at += n;
  } while (at < raw.size());
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  PutBigEndian(z, (b << 16) | a);
  return z;
}

}  // namespace

std::string CaptchaPng(std::string_view text) {
  const int width = static_cast<int>(text.size()) * 4 * kScale + 2 * kScale;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * kHeight), 0xF0);
  for (std::size_t d = 0; d < text.size(); ++d) {
    if (text[d] < '0' || text[d] > '9') continue;
    const auto& glyph = kDigits[static_cast<std::size_t>(text[d] - '0')];
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 3; ++col) {
        if (!(glyph[static_cast<std::size_t>(row)] & (4 >> col))) continue;
        for (int y = 0; y < kScale; ++y)
          for (int x = 0; x < kScale; ++x) {
            // A digit takes 16 pixels, three columns and a blank one, after a margin of 4: the
            // second digit starts at x = 4 + 16 = 20.
            const int px = kScale + static_cast<int>(d) * 4 * kScale + col * kScale + x;
            const int py = kScale + row * kScale + y;
            pixels[static_cast<std::size_t>(py * width + px)] = 0x20;
          }
      }
  }
  std::string raw;
  for (int y = 0; y < kHeight; ++y) {
    raw += '\0';  // filter: none
    raw.append(reinterpret_cast<const char*>(&pixels[static_cast<std::size_t>(y * width)]),
               static_cast<std::size_t>(width));
  }
  std::string header;
  PutBigEndian(header, static_cast<std::uint32_t>(width));
  PutBigEndian(header, kHeight);
  header += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, no interlace
  std::string png = "\x89PNG\r\n\x1a\n";
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", StoredZlib(raw));
  Chunk(png, "IEND", "");
  return png;
}

void OfflineCaptchaService::AddRoutes(httplib::Server& server) {
  server.Get("(?:https?://[^/]+)?/genimage", [this](const httplib::Request& req, httplib::Response& res) {
    // The captcha id is the whole query; without one there is no picture.
    const auto query = req.target.find('?');
    if (query == std::string::npos || query + 1 == req.target.size()) {
      res.status = 404;
      return;
    }
    res.set_content(CaptchaPng(Setting("text", "2046")), "image/png");
  });
}

}  // namespace vexo::sandbox
