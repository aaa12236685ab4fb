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
// The same into `out`, which keeps its room.
void DecodeText(std::string_view stored, std::u16string& out);
// Text to stored bytes; compressed only when the column allows it and it saves
// space. Nothing when no form reads back as the same text (a first character
// U+FEFF, whose bytes open compressed text, with one the compression cannot hold).
std::optional<Bytes> EncodeText(std::u16string_view text, bool compress);

std::string ToUtf8(std::u16string_view text);
// Invalid UTF-8 gives nothing.
std::optional<std::u16string> FromUtf8(std::string_view utf8);

// Letter-case-insensitive comparison of ASCII letters, as column and table names match.
bool SameName(std::u16string_view a, std::u16string_view b);

}  // namespace vexo::jet
