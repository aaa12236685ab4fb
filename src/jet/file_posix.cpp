#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "jet/file.h"

namespace vexo::jet {

std::unique_ptr<DbFile> DbFile::Open(const std::filesystem::path& path, Mode mode, std::string* error) {
  int flags = O_RDONLY;
  if (mode == Mode::kWrite) flags = O_RDWR;
  if (mode == Mode::kCreateNew) flags = O_RDWR | O_CREAT | O_EXCL;
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = std::string("cannot open: ") + std::strerror(errno);
    return nullptr;
  }
  if (mode != Mode::kRead && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (error) *error = "the database is being written by another process";
    ::close(fd);
    return nullptr;
  }
  std::unique_ptr<DbFile> file(new DbFile);
  file->handle_ = fd;
  return file;
}

DbFile::~DbFile() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

bool DbFile::ReadAll(Bytes& out) {
  const int fd = static_cast<int>(handle_);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size < 0) return false;
  out.assign(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool DbFile::WriteAt(uint64_t offset, const char* data, std::size_t size) {
  const int fd = static_cast<int>(handle_);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool DbFile::Flush() { return ::fsync(static_cast<int>(handle_)) == 0; }

}  // namespace vexo::jet
