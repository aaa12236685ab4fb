// Path texts (GB18030: GBK for what GBK holds) become UTF-8 paths; the system's backslashes become '/'.
#include <sys/stat.h>

#include <algorithm>

#include "platform/codepage.h"
#include "platform/files.h"

namespace vexo::platform {

std::filesystem::path ToFsPath(std::string_view gbkPath) {
  std::string utf8 = WideToMultiByte(kCodePageUtf8, MultiByteToWide(kCodePageGb18030, gbkPath));
  std::replace(utf8.begin(), utf8.end(), '\\', '/');
  return std::filesystem::path(utf8);
}

std::optional<FileId> FileIdentity(std::string_view gbkPath) {
  struct stat info {};
  if (gbkPath.empty() || ::stat(ToFsPath(gbkPath).c_str(), &info) != 0) return std::nullopt;
  return FileId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace vexo::platform
