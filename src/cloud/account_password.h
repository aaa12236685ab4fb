// The remembered password as it stands in the settings file: sealed for the
// current user and written as text that cannot be mistaken for a plain value.
#pragma once

#include <optional>
#include <string_view>

#include "web/text.h"

namespace vexo {

// Leads every protected "Pass" value; base64 of the sealed bytes follows.
inline constexpr std::string_view kProtectedPassPrefix = "{protected}";

// The text to store for a password; nullopt when it cannot be protected now
// (the password is then never written in its place).
std::optional<Text> ProtectedPassText(std::string_view password);

// The password that a stored "Pass" value stands for. A value that is not in
// the protected form is the password itself; a protected value that cannot
// be opened (another user's, damaged) gives the empty text.
Text PasswordFromPassText(std::string_view stored);

// Base64 (RFC 4648, with padding); DecodeBase64 refuses anything else.
Text EncodeBase64(std::string_view bytes);
std::optional<Bytes> DecodeBase64(std::string_view text);

}  // namespace vexo
