// Files and folders named by the system's path texts: GBK, with GB18030's
// four-byte codes for characters outside GBK (kCodePageGb18030), so a path
// from the shell arrives whole. Backslashes are the system's separators; the
// Linux build reads them as '/'.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vexo::platform {

// The file-system path a GBK path text names (code page 936 at the edge).
std::filesystem::path ToFsPath(std::string_view gbkPath);

bool FileExists(std::string_view gbkPath);
// Creates one folder; an existing folder counts as success.
bool CreateFolder(std::string_view gbkPath);
// Writes the bytes to a temporary file beside the target and renames it over
// the target, so that a failed write never leaves a half-written file.
bool WriteFileBytes(std::string_view gbkPath, std::string_view bytes);
std::optional<std::string> ReadFileBytes(std::string_view gbkPath);
bool DeleteFileAt(std::string_view gbkPath);
// Gives a file another name in the same folder, replacing what had that name.
bool RenameFile(std::string_view gbkFrom, std::string_view gbkTo);

}  // namespace vexo::platform
