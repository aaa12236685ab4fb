// Files and folders named by the system's path texts: GBK, with GB18030's
// four-byte codes for characters outside GBK (kCodePageGb18030), so a path
// from the shell arrives whole. Backslashes are the system's separators; the
// Linux build reads them as '/'.
#pragma once

#include <cstdint>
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

// Which file a path names: its volume and file index (Linux: device and
// inode). Two paths name the same file exactly when their identities are
// equal, whatever their spelling (case, 8.3 short names, links).
struct FileId {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileId&) const = default;
};
// nullopt when the path names no file that can be opened.
std::optional<FileId> FileIdentity(std::string_view gbkPath);

}  // namespace vexo::platform
