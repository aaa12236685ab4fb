/*
 * Carries out DbFile's disk operations on POSIX descriptors. Reads and writes name their own
 * offset and go through WholeSpan, which turns partial transfers into whole ones, so no call
 * depends on a file position left by another. Removing and renaming also flush the folder, as does
 * flushing a file opened with kReplace, because fsync on a file does not cover its name.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "jet/file.h"

namespace vexo::jet {

std::unique_ptr<DbFile> DbFile::OpenOnDisk(const std::filesystem::path& path, Mode mode, std::string* error) {
  int flags = O_RDONLY;
  if (mode == Mode::kWrite) flags = O_RDWR;
  // O_EXCL makes the check for an existing file and the creation one step, so two processes cannot
  // both create it.
  if (mode == Mode::kCreateNew) flags = O_RDWR | O_CREAT | O_EXCL;
  if (mode == Mode::kReplace) flags = O_RDWR | O_CREAT | O_TRUNC;
  // O_CLOEXEC keeps the descriptor, and a lock held through it, from passing to a program this
  // process starts.
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = std::string("cannot open: ") + std::strerror(errno);
    return nullptr;
  }
  // LOCK_NB refuses at once instead of waiting. The lock is advisory, so kRead opens, which do not
  // ask for it, still succeed; closing the descriptor releases it.
  if ((mode == Mode::kWrite || mode == Mode::kCreateNew) && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (error) *error = "the database is being written by another process";
    ::close(fd);
    return nullptr;
  }
  std::unique_ptr<DbFile> file(new DbFile);
  file->handle_ = fd;
  // This is the path of the file itself; FlushFolder takes the parent from it.
  if (mode == Mode::kReplace) file->folder_ = path;
  return file;
}

DbFile::~DbFile() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

bool DbFile::SizeOnDisk(uint64_t& out) {
  struct stat st {};
  if (::fstat(static_cast<int>(handle_), &st) != 0 || st.st_size < 0) return false;
  out = static_cast<uint64_t>(st.st_size);
  return true;
}

namespace {

// Repeats a positioned read or write until the whole span is done; a call
// that moves nothing, or fails other than by an interruption, fails it.
template <class Step>
bool WholeSpan(uint64_t offset, std::size_t size, Step step) {
  std::size_t done = 0;
  while (done < size) {
    // If the first call moves 5000 of 8192 bytes at offset 4096, the next asks for 3192 at 9096.
    const ssize_t n = step(done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    // pread gives 0 at the end of the file, which is how a read beyond it comes to fail.
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool DbFile::ReadOnDisk(Bytes& out) {
  struct stat st {};
  if (::fstat(static_cast<int>(handle_), &st) != 0 || st.st_size < 0) return false;
  out.assign(static_cast<std::size_t>(st.st_size), '\0');
  return ReadAtOnDisk(0, out.data(), out.size());
}

bool DbFile::ReadAtOnDisk(uint64_t offset, char* data, std::size_t size) {
  const int fd = static_cast<int>(handle_);
  return WholeSpan(offset, size,
                   [&](std::size_t done, off_t at) { return ::pread(fd, data + done, size - done, at); });
}

bool DbFile::WriteOnDisk(uint64_t offset, const char* data, std::size_t size) {
  const int fd = static_cast<int>(handle_);
  return WholeSpan(offset, size,
                   [&](std::size_t done, off_t at) { return ::pwrite(fd, data + done, size - done, at); });
}

namespace {

// A new or removed name is on disk only once its folder is flushed too.
bool FlushFolder(const std::filesystem::path& file) {
  // A bare name such as a.mdb has an empty parent path, which open would refuse, so the current
  // folder stands in.
  const std::filesystem::path folder =
      file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

bool DbFile::FlushOnDisk() {
  // The content is flushed before the name that leads to it.
  if (::fsync(static_cast<int>(handle_)) != 0) return false;
  return folder_.empty() || FlushFolder(folder_);
}

bool DbFile::ResizeOnDisk(uint64_t size) {
  return ::ftruncate(static_cast<int>(handle_), static_cast<off_t>(size)) == 0;
}

bool DbFile::RemoveOnDisk(const std::filesystem::path& path) {
  // A missing file is success, and the folder is flushed even then, as an earlier removal may not
  // have reached the disk.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return false;
  return FlushFolder(path);
}

bool DbFile::RenameOnDisk(const std::filesystem::path& from, const std::filesystem::path& to) {
  // One flush covers both names when they share a folder, as they do for CreateFavoritesDatabase.
  return ::rename(from.c_str(), to.c_str()) == 0 && FlushFolder(to);
}

}  // namespace vexo::jet
