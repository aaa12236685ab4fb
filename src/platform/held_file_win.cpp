// Held with read and delete access and sharing only reading: nobody else
// can write the file, rename it or delete it; we rename it by its handle.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/codepage.h"
#include "platform/held_file.h"

namespace vexo::platform {

// Keeps one Win32 handle from Open until Close, and reads and renames the file through that handle
// alone, so the path it was opened by is looked up only once. Open puts the handle in native_ and
// the text in path_; ReadAll and RenameTo refuse when no handle is held. INVALID_HANDLE_VALUE
// marks the closed state.
struct HeldFile::Native {
  HANDLE h = INVALID_HANDLE_VALUE;
};

HeldFile::HeldFile() : native_(std::make_unique<Native>()) {}
HeldFile::~HeldFile() {
  Close();
}

bool HeldFile::Open(std::string_view gbkPath) {
  Close();
  if (gbkPath.empty()) return false;
  // DELETE access is what lets RenameTo work on the handle. As writing and deleting are not
  // shared, the open fails while another handle with either access exists.
  native_->h = ::CreateFileW(ToFsPath(gbkPath).c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (native_->h == INVALID_HANDLE_VALUE) return false;
  path_ = gbkPath;
  return true;
}

bool HeldFile::IsOpen() const {
  return native_->h != INVALID_HANDLE_VALUE;
}

std::optional<std::string> HeldFile::ReadAll() const {
  LARGE_INTEGER size{};
  // The cap keeps each offset within the 32-bit Offset field set below, with OffsetHigh left zero.
  // An empty file passes and gives an empty string.
  if (!IsOpen() || !::GetFileSizeEx(native_->h, &size) || size.QuadPart < 0 ||
      static_cast<unsigned long long>(size.QuadPart) > 0x7fffffffull)
    return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    OVERLAPPED at{};
    // Each read names its own offset, so a second ReadAll starts at byte 0 again wherever the last
    // one stopped.
    at.Offset = static_cast<DWORD>(done);
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
    if (!::ReadFile(native_->h, bytes.data() + done, want, &got, &at) || got == 0) return std::nullopt;
    done += got;
  }
  return bytes;
}

bool HeldFile::RenameTo(std::string_view gbkTarget) {
  if (!IsOpen() || gbkTarget.empty()) return false;
  const std::wstring target = ToFsPath(gbkTarget).wstring();
  // FILE_RENAME_INFO ends in the name; the structure is sized to hold it.
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + (target.size() + 1) * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  // Counted in bytes without the terminator: a 10-character name gives 20.
  info->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  std::memcpy(info->FileName, target.c_str(), (target.size() + 1) * sizeof(wchar_t));
  if (!::SetFileInformationByHandle(native_->h, FileRenameInfo, info, static_cast<DWORD>(buffer.size())))
    return false;
  path_ = gbkTarget;
  return true;
}

std::intptr_t HeldFile::NativeHandle() const {
  return reinterpret_cast<std::intptr_t>(native_->h);
}

void HeldFile::Close() {
  if (IsOpen()) ::CloseHandle(native_->h);
  native_->h = INVALID_HANDLE_VALUE;
}

}  // namespace vexo::platform
