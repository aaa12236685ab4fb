// POSIX cannot deny other writers: the bytes are read through the one
// descriptor, and the held inode itself is given the new name.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/held_file.h"

namespace vexo::platform {

struct HeldFile::Native {
  int fd = -1;
};

HeldFile::HeldFile() : native_(std::make_unique<Native>()) {}
HeldFile::~HeldFile() {
  Close();
}

bool HeldFile::Open(std::string_view gbkPath) {
  Close();
  if (gbkPath.empty()) return false;
  native_->fd = ::open(ToFsPath(gbkPath).c_str(), O_RDONLY | O_CLOEXEC);
  if (native_->fd < 0) return false;
  path_ = gbkPath;
  return true;
}

bool HeldFile::IsOpen() const {
  return native_->fd >= 0;
}

std::optional<std::string> HeldFile::ReadAll() const {
  struct stat info {};
  if (!IsOpen() || ::fstat(native_->fd, &info) != 0 || info.st_size < 0) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got =
        ::pread(native_->fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (got <= 0) return std::nullopt;
    done += static_cast<std::size_t>(got);
  }
  return bytes;
}

bool HeldFile::RenameTo(std::string_view gbkTarget) {
  struct stat held {};
  if (!IsOpen() || gbkTarget.empty() || ::fstat(native_->fd, &held) != 0) return false;
  const FileId heldId{static_cast<std::uint64_t>(held.st_dev), static_cast<std::uint64_t>(held.st_ino)};
  // The held inode itself gets the new name (a link through the descriptor,
  // then a rename over the target), never whatever the old name names now.
  const std::string target = ToFsPath(gbkTarget).string();
  const std::string temp = target + ".held";
  const std::string self = "/proc/self/fd/" + std::to_string(native_->fd);
  ::unlink(temp.c_str());
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) != 0) return false;
  if (std::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  if (FileIdentity(path_) == heldId) ::unlink(ToFsPath(path_).c_str());
  path_ = gbkTarget;
  return FileIdentity(gbkTarget) == heldId;
}

std::intptr_t HeldFile::NativeHandle() const {
  return native_->fd;
}

void HeldFile::Close() {
  if (IsOpen()) ::close(native_->fd);
  native_->fd = -1;
}

}  // namespace vexo::platform
