// Per-user data protection: bytes sealed so that only the current user of
// this computer can open them again. Windows: the platform's data protection
// for the current user. Linux: a secret key of the user's own, kept in a file
// only that user can read (VEXO_USER_KEY_FILE, else ~/.config/vexo/user.key).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexo::platform {

// The sealed bytes, or nullopt when the platform cannot protect them now.
std::optional<std::string> ProtectForUser(std::string_view plain);
// The original bytes, or nullopt for bytes that were not sealed for this
// user, were damaged, or cannot be opened now.
std::optional<std::string> UnprotectForUser(std::string_view sealed);

}  // namespace vexo::platform
