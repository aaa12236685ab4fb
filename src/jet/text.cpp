/*
 * Converts between stored column bytes, UTF-16 strings and UTF-8. A stored value is told apart by
 * its first two bytes: FF FE opens the compressed form, in which a zero byte switches between one
 * and two bytes per character. EncodeText chooses a form that DecodeText reads back as the same
 * text, or gives nothing.
 */
#include "jet/text.h"

namespace vexo::jet {

std::u16string DecodeText(std::string_view stored) {
  std::u16string out;
  DecodeText(stored, out);
  return out;
}

void DecodeText(std::string_view stored, std::u16string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(stored.data());
  const std::size_t n = stored.size();
  out.clear();
  // For example, FF FE 41 00 3A 04 00 42 reads as U+0041, U+043A, U+0042.
  if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
    out.reserve(n - 2);
    // One byte per character while compressed; a zero byte toggles modes.
    bool compressed = true;
    std::size_t i = 2;
    while (i < n) {
      if (p[i] == 0) {
        compressed = !compressed;
        ++i;
      } else if (compressed) {
        out.push_back(p[i]);
        ++i;
      } else {
        // A lone byte at the end is half a character and is dropped, as in the plain form below.
        if (i + 1 >= n) break;
        out.push_back(static_cast<char16_t>(U16(p + i)));
        i += 2;
      }
    }
    return;
  }
  out.reserve(n / 2);
  for (std::size_t i = 0; i + 1 < n; i += 2) out.push_back(static_cast<char16_t>(U16(p + i)));
}

std::optional<Bytes> EncodeText(std::u16string_view text, bool compress) {
  Bytes plain;
  for (char16_t c : text) Append16(plain, c);
  // Plain text that starts with FF FE would read as compressed.
  const bool plainMisread = !text.empty() && text[0] == 0xFEFF;
  // A leading U+FEFF goes on to the packed form even when compression is off: alone it becomes FF
  // FE 00 FF FE.
  if (!compress && !plainMisread) return plain;
  Bytes packed = "\xFF\xFE";
  bool oneByte = true;
  for (char16_t c : text) {
    // A zero byte is the mode switch: a zero character has no place in the
    // compressed form, nor has one with a zero byte among its two.
    if (c == 0 || (c & 0xFF) == 0) {
      if (plainMisread) return std::nullopt;
      return plain;
    }
    const bool fits = c < 0x100;
    if (fits != oneByte) {
      packed.push_back('\0');
      oneByte = fits;
    }
    if (fits) {
      packed.push_back(static_cast<char>(c));
    } else {
      Append16(packed, c);
    }
  }
  // A tie stays plain: two ASCII letters take 4 bytes either way, while three take 5 packed
  // against 6.
  return packed.size() < plain.size() || plainMisread ? packed : plain;
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      // Half of a surrogate pair has no UTF-8 form, so the replacement character takes its place.
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::optional<std::u16string> FromUtf8(std::string_view utf8) {
  std::u16string out;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  std::size_t i = 0;
  while (i < utf8.size()) {
    uint32_t c = p[i];
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    // Refuses a stray continuation byte as well as a sequence cut off by the end of the input.
    if (extra < 0 || i + extra >= utf8.size()) return std::nullopt;
    // Strips the length bits of the lead byte, leaving 5, 4 or 3 bits of the character.
    if (extra > 0) c &= 0x3F >> extra;
    for (int k = 1; k <= extra; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (p[i + k] & 0x3F);
    }
    i += extra + 1;
    if (c >= 0x10000) {
      if (c > 0x10FFFF) return std::nullopt;
      // Splits the character as ToUtf8 joins it: 0x1F600 gives D83D and DE00.
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

// Letters beyond ASCII must match exactly, so É and é differ.
bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  auto lower = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace vexo::jet
