// Profile (INI) files: one key of one section read or written at a time.
// Section and key names are matched without regard to case, as Windows does.
#pragma once

#include <string>
#include <string_view>

namespace vexo::platform {

// The key's value, or fallback when the file, the section or the key is missing.
std::string ReadProfileText(std::string_view gbkPath, std::string_view section, std::string_view key,
                            std::string_view fallback = {});
// Writes or replaces the key; the file comes into being with the first write.
bool WriteProfileText(std::string_view gbkPath, std::string_view section, std::string_view key,
                      std::string_view value);

}  // namespace vexo::platform
