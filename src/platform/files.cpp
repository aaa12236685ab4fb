// File operations over std::filesystem; only the path conversion differs per platform.
#include "platform/files.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace vexo::platform {

bool FileExists(std::string_view gbkPath) {
  std::error_code ec;
  // Passing ec makes a file-system error read as false instead of throwing; a folder also gives
  // false.
  return !gbkPath.empty() && std::filesystem::is_regular_file(ToFsPath(gbkPath), ec);
}

bool CreateFolder(std::string_view gbkPath) {
  if (gbkPath.empty()) return false;
  std::error_code ec;
  const auto p = ToFsPath(gbkPath);
  std::filesystem::create_directory(p, ec);
  // The answer comes from this check because create_directory returns false for a folder that
  // already exists. A missing parent or a plain file of that name gives false.
  return std::filesystem::is_directory(p, ec);
}

bool WriteFileBytes(std::string_view gbkPath, std::string_view bytes) {
  if (gbkPath.empty()) return false;
  const auto target = ToFsPath(gbkPath);
  auto temp = target;
  // Appends to the whole name, so "a.txt" is written as "a.txt.tmp" in the same folder, and the
  // rename need not cross volumes.
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes buffered bytes, so an error such as a full disk may show only now; the
    // stream is therefore tested after it, and before the rename.
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, target, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return false;
  }
  return true;
}

std::optional<std::string> ReadFileBytes(std::string_view gbkPath) {
  if (gbkPath.empty()) return std::nullopt;
  std::ifstream in(ToFsPath(gbkPath), std::ios::binary);
  if (!in) return std::nullopt;
  // An empty file gives an empty string, distinct from the nullopt of a failed open.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool DeleteFileAt(std::string_view gbkPath) {
  if (gbkPath.empty()) return false;
  std::error_code ec;
  // remove returns false without an error when nothing is there, so deleting a missing file
  // reports false.
  return std::filesystem::remove(ToFsPath(gbkPath), ec) && !ec;
}

bool RenameFile(std::string_view gbkFrom, std::string_view gbkTo) {
  if (gbkFrom.empty() || gbkTo.empty()) return false;
  std::error_code ec;
  std::filesystem::rename(ToFsPath(gbkFrom), ToFsPath(gbkTo), ec);
  return !ec;
}

}  // namespace vexo::platform
