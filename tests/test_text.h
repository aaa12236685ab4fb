// Helpers for tests that spell UTF-8 bytes and byte strings.
#pragma once

#include <string>

namespace vexo::test {

// The bytes of a u8"" literal as a std::string.
template <size_t N>
std::string U8(const char8_t (&s)[N]) {
  return std::string(reinterpret_cast<const char*>(s), N - 1);
}

// Bytes with zero bytes inside: B("a\0b") keeps all three bytes.
template <size_t N>
std::string B(const char (&s)[N]) {
  return std::string(s, N - 1);
}

// "e4 bd a0" style, for readable failure messages.
inline std::string Hex(const std::string& s) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    if (!out.empty()) out.push_back(' ');
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

}  // namespace vexo::test
