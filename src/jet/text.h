// Text as the file stores it (UTF-16LE, optionally with Unicode compression)
// and as the tools print it (UTF-8).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "jet/bytes.h"

namespace vexo::jet {

// Stored column bytes to text: "FF FE" starts compressed text, otherwise UTF-16LE.
std::u16string DecodeText(std::string_view stored);
// Text to stored bytes; compressed only when the column allows it and it saves space.
Bytes EncodeText(std::u16string_view text, bool compress);

std::string ToUtf8(std::u16string_view text);
// Invalid UTF-8 gives nothing.
std::optional<std::u16string> FromUtf8(std::string_view utf8);

// Letter-case-insensitive comparison of ASCII letters, as column and table names match.
bool SameName(std::u16string_view a, std::u16string_view b);

}  // namespace vexo::jet
