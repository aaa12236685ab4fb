#include "web/encoding.h"

namespace vexo {
namespace {

using platform::kCodePageGbk;
using platform::kCodePageUtf8;

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsUnreserved(unsigned char b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view UpToZero(std::string_view s) {
  return s.substr(0, s.find('\0'));
}

}  // namespace

Text UrlEncode(std::string_view text, bool keepUnreserved, bool viaUtf8) {
  const Text bytes = viaUtf8 ? GbkToUtf8(text) : Text(text);
  Text out;
  out.reserve(bytes.size() * 3);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (keepUnreserved && IsUnreserved(b)) {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHexDigits[b >> 4]);
      out.push_back(kHexDigits[b & 0x0F]);
    }
  }
  return out;
}

Text UrlDecode(std::string_view text, bool fromUtf8) {
  Text out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    const int hi = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
    const int lo = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
    if (hi >= 0 && lo >= 0) {
      const char decoded = static_cast<char>(hi * 16 + lo);
      if (decoded != '\0') out.push_back(decoded);
    } else if (i + 1 < text.size()) {
      // Not an escape: keep the "%" and the bytes the walk skips, so that a
      // name like "100%_ok" survives as it was written.
      out.append(text.substr(i, 3));
    }
    i += 2;
  }
  return fromUtf8 ? Utf8TextToGbk(out) : out;
}

// ToNarrow(ToWide(text, 936), 65001) in one pass: the text ends at its first
// zero byte, and nothing before it gives a zero unit.
Text GbkToUtf8(std::string_view text) {
  return platform::MultiByteToUtf8(kCodePageGbk, UpToZero(text));
}

WideText ToWide(std::string_view text, unsigned codePage) {
  return platform::MultiByteToWide(codePage, UpToZero(text));
}

// Only a zero unit gives a zero byte, so the narrow text is cut at its
// first zero instead of the wide one: memchr over the bytes, one pass fewer.
Text ToNarrow(std::u16string_view wide, unsigned codePage) {
  Text narrow = platform::WideToMultiByte(codePage, wide);
  narrow.resize(UpToZero(narrow).size());
  return narrow;
}

WideText Utf8ToWide(std::string_view bytes) { return platform::MultiByteToWide(kCodePageUtf8, bytes); }

Bytes Utf8BytesToGbk(std::string_view bytes) {
  return platform::Utf8ToMultiByte(kCodePageGbk, bytes, true);
}

Text Utf8BytesToGbkText(std::string_view bytes) { return Text(UpToZero(Utf8BytesToGbk(bytes))); }

// ToNarrow(ToWide(text), 936): nothing after a zero byte counts, and no zero
// byte comes out of the rest.
Text Utf8TextToGbk(std::string_view text) {
  return platform::Utf8ToMultiByte(kCodePageGbk, UpToZero(text));
}

}  // namespace vexo
