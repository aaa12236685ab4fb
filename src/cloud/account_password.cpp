/*
 * Turns a password into the text kept in the settings and back: sealed for the current user, then
 * written as base64 behind a prefix. Reading undoes this in reverse, and the step that fails
 * decides whether the stored text itself or an empty one comes back.
 */
#include "cloud/account_password.h"

#include <algorithm>

#include "platform/protect.h"

namespace vexo {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int SextetOf(char c) {
  const size_t at = kAlphabet.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

}  // namespace

Text EncodeBase64(std::string_view bytes) {
  Text out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    unsigned group = 0;
    // Absent bytes count as zero, so a group always has 24 bits: n bytes give n + 1 digits, then
    // "=". The single byte 0x4D gives sextets 19 and 16, hence "TQ==".
    for (size_t k = 0; k < 3; ++k)
      group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    for (size_t k = 0; k < 4; ++k) out.push_back(k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 63] : '=');
  }
  return out;
}

std::optional<Bytes> DecodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  Bytes out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    size_t padding = 0;
    unsigned group = 0;
    for (size_t k = 0; k < 4; ++k) {
      const char c = text[i + k];
      int sextet = 0;
      // "=" passes only in the last group, as its fourth character, or as its third when the
      // fourth is "=" too.
      if (c == '=' && last && k >= 2 && (k == 3 || text[i + 3] == '=')) {
        ++padding;
      } else if (padding > 0 || (sextet = SextetOf(c)) < 0) {
        return std::nullopt;
      }
      group = (group << 6) | static_cast<unsigned>(sextet);
    }
    // Each "=" takes one byte off the three: "TQ==" yields 0x4D alone.
    for (size_t k = 0; k < 3 - padding; ++k) out.push_back(static_cast<char>((group >> (16 - 8 * k)) & 0xFF));
  }
  return out;
}

std::optional<Text> ProtectedPassText(std::string_view password) {
  const std::optional<std::string> sealed = platform::ProtectForUser(password);
  if (!sealed) return std::nullopt;
  return Text(kProtectedPassPrefix) + EncodeBase64(*sealed);
}

Text PasswordFromPassText(std::string_view stored) {
  if (stored.substr(0, kProtectedPassPrefix.size()) != kProtectedPassPrefix) return Text(stored);
  const std::optional<Bytes> sealed = DecodeBase64(stored.substr(kProtectedPassPrefix.size()));
  // Not base64 after the prefix: a plain password that happens to begin so.
  if (!sealed || sealed->empty()) return Text(stored);
  return platform::UnprotectForUser(*sealed).value_or(Text());
}

}  // namespace vexo
