// Path texts (GB18030: GBK for what GBK holds) become UTF-16 paths: the client
// works under every profile path.
#include <windows.h>

#include "platform/codepage.h"
#include "platform/files.h"

namespace vexo::platform {

std::filesystem::path ToFsPath(std::string_view gbkPath) {
  const std::u16string wide = MultiByteToWide(kCodePageGb18030, gbkPath);
  return std::filesystem::path(std::wstring(wide.begin(), wide.end()));
}

std::optional<FileId> FileIdentity(std::string_view gbkPath) {
  if (gbkPath.empty()) return std::nullopt;
  // No access asked and every sharing allowed: asking who a file is never
  // gets in anyone's way.
  const HANDLE file =
      ::CreateFileW(ToFsPath(gbkPath).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ok = ::GetFileInformationByHandle(file, &info);
  ::CloseHandle(file);
  if (!ok) return std::nullopt;
  return FileId{info.dwVolumeSerialNumber, std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
}

}  // namespace vexo::platform
