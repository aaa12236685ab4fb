/*
 * Turns one column value into bytes whose plain byte order is the order of the values. A marker
 * byte separates null from non-null, then the number or letter codes follow, and a descending
 * column has its bytes inverted. Values without a known order give nothing, so no wrongly placed
 * key is made.
 */
#include "jet/index_key.h"

namespace vexo::jet {

namespace {

constexpr unsigned char kNotNullAscending = 0x7F;
constexpr unsigned char kNullAscending = 0x00;
constexpr unsigned char kTextEnd = 0x01;
constexpr unsigned char kTextExtraEnd = 0x00;

// Sort codes of the "General" (legacy) order for the letters, case ignored,
// as Access writes them; 0 where we have not seen Access write the letter.
constexpr unsigned char kLetterCodes[26] = {
    0x4A, 0x4C, 0x4D, 0x4F, 0x51, 0x53, 0x55, 0x57, 0x59, 0x5B, 0x5C, 0x5E, 0x60,
    0x62, 0x64, 0x66, 0x68, 0x69, 0x6B, 0x6D, 0x6F, 0, 0, 0, 0x76, 0,
};

// Upper and lower case share a code, so "Ab" and "aB" give equal keys. Digits, spaces and letters
// with code 0 are refused; the caller then drops what was appended.
bool TextCodes(const std::u16string& text, Bytes& out) {
  for (char16_t c : text) {
    char16_t lower = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    if (lower < u'a' || lower > u'z' || kLetterCodes[lower - u'a'] == 0) return false;
    out.push_back(static_cast<char>(kLetterCodes[lower - u'a']));
  }
  return true;
}

void AppendBigEndian(Bytes& out, uint64_t v, unsigned bytes) {
  for (unsigned i = bytes; i-- > 0;) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

std::optional<Bytes> EncodeKeyPart(const Column& column, const Value& value, bool ascending) {
  Bytes part;
  if (value.IsNull()) {
    // Null is 00 before 7F when ascending, and FF after 80 when descending.
    part.push_back(static_cast<char>(ascending ? kNullAscending : ~kNullAscending));
    return part;
  }
  Bytes body;
  switch (column.type) {
    case ColumnType::kByte: AppendBigEndian(body, static_cast<uint8_t>(value.i), 1); break;
    // Flipping the sign bit puts negatives first: -1 becomes 7F FF and 0 becomes 80 00.
    case ColumnType::kInteger: AppendBigEndian(body, static_cast<uint16_t>(value.i) ^ 0x8000u, 2); break;
    case ColumnType::kLong: AppendBigEndian(body, static_cast<uint32_t>(value.i) ^ 0x80000000u, 4); break;
    case ColumnType::kText:
      if (!TextCodes(value.text, body)) return std::nullopt;
      // The end byte is below the letter codes, so "a" sorts before "ab".
      body.push_back(static_cast<char>(kTextEnd));
      body.push_back(static_cast<char>(kTextExtraEnd));
      break;
    default: return std::nullopt;
  }
  part.push_back(static_cast<char>(kNotNullAscending));
  for (char c : body) part.push_back(ascending ? c : static_cast<char>(~c));
  if (!ascending) part[0] = static_cast<char>(~kNotNullAscending);
  return part;
}

}  // namespace vexo::jet
