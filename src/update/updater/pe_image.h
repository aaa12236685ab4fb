// What a PE file's headers say it is, and the version its version resource
// gives it: the updater starts only a program that can run here and is not
// an older release than the one it replaces.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vexo {

// An x64 (IMAGE_FILE_MACHINE_AMD64, PE32+) executable, not a DLL, for the
// Windows GUI subsystem: the only kind of file the client can be.
bool IsX64GuiProgram(std::string_view file);

// A version as four numbers, most significant first (1.3.5.0).
struct FileVersion {
  std::array<std::uint16_t, 4> parts{};
  auto operator<=>(const FileVersion&) const = default;
};

// The FILEVERSION of the file's VS_VERSION_INFO resource; nullopt when it
// has none or it cannot be read.
std::optional<FileVersion> ReadPeFileVersion(std::string_view file);

// The numbers of a version text such as "Ver 1.3.5" (missing parts are 0);
// nullopt when the text is not "Ver " followed by one to four numbers.
std::optional<FileVersion> ParseVersionText(std::string_view text);

}  // namespace vexo
