/*
 * Carries out DbFile's disk operations with the Win32 file calls. The share mode given at opening
 * does the locking, so there is no separate lock step, and it lasts until the destructor closes
 * the handle. Reads and writes pass their position in an OVERLAPPED and go through WholeSpan,
 * which repeats them until the span is done. No folder is flushed here, unlike on POSIX.
 */
#include <windows.h>

#include "jet/file.h"

namespace vexo::jet {

std::unique_ptr<DbFile> DbFile::OpenOnDisk(const std::filesystem::path& path, Mode mode, std::string* error) {
  // Writers share only reading: a second writer's open fails while we hold the file.
  DWORD access = GENERIC_READ;
  // A reader must share writing too, or it could not open a file that a writer already holds.
  // Neither mode shares deletion, so a file cannot be removed or renamed while a DbFile has it
  // open.
  DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  DWORD disposition = OPEN_EXISTING;
  if (mode != Mode::kRead) {
    access |= GENERIC_WRITE;
    share = FILE_SHARE_READ;
  }
  if (mode == Mode::kCreateNew) disposition = CREATE_NEW;
  // CREATE_ALWAYS makes the file or cuts the existing one to zero length.
  if (mode == Mode::kReplace) disposition = CREATE_ALWAYS;
  HANDLE h = ::CreateFileW(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // Read at once, before another call can overwrite the thread's last error.
    const DWORD code = ::GetLastError();
    if (error) {
      *error = code == ERROR_SHARING_VIOLATION ? "the database is being written by another process"
                                               : "cannot open: error " + std::to_string(code);
    }
    return nullptr;
  }
  std::unique_ptr<DbFile> file(new DbFile);
  // INVALID_HANDLE_VALUE is -1, the same value handle_ starts with, so the destructor's one test
  // covers a handle that was never set.
  file->handle_ = reinterpret_cast<intptr_t>(h);
  return file;
}

DbFile::~DbFile() {
  if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

bool DbFile::SizeOnDisk(uint64_t& out) {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(reinterpret_cast<HANDLE>(handle_), &size) || size.QuadPart < 0) return false;
  out = static_cast<uint64_t>(size.QuadPart);
  return true;
}

namespace {

// Repeats a positioned read or write until the whole span is done; a call
// that fails or moves nothing fails it.
template <class Step>
bool WholeSpan(uint64_t offset, std::size_t size, Step step) {
  std::size_t done = 0;
  while (done < size) {
    // The handle is opened without FILE_FLAG_OVERLAPPED, so the calls still wait; the structure
    // serves to give the position.
    OVERLAPPED at{};
    const uint64_t pos = offset + done;
    at.Offset = static_cast<DWORD>(pos);
    // The position goes in as two halves: 0x100002000 becomes Offset 0x2000 and OffsetHigh 1.
    at.OffsetHigh = static_cast<DWORD>(pos >> 32);
    DWORD n = 0;
    if (!step(done, at, n) || n == 0) return false;
    done += n;
  }
  return true;
}

}  // namespace

bool DbFile::ReadOnDisk(Bytes& out) {
  LARGE_INTEGER size{};
  // A file of more than 0x7FFFFFFF bytes, one short of 2 GiB, is refused before a buffer is made
  // for it.
  if (!::GetFileSizeEx(reinterpret_cast<HANDLE>(handle_), &size) || size.QuadPart < 0 ||
      size.QuadPart > 0x7FFFFFFF)
    return false;
  out.assign(static_cast<std::size_t>(size.QuadPart), '\0');
  return ReadAtOnDisk(0, out.data(), out.size());
}

bool DbFile::ReadAtOnDisk(uint64_t offset, char* data, std::size_t size) {
  HANDLE h = reinterpret_cast<HANDLE>(handle_);
  return WholeSpan(offset, size, [&](std::size_t done, OVERLAPPED& at, DWORD& n) {
    return ::ReadFile(h, data + done, static_cast<DWORD>(size - done), &n, &at) != FALSE;
  });
}

bool DbFile::WriteOnDisk(uint64_t offset, const char* data, std::size_t size) {
  HANDLE h = reinterpret_cast<HANDLE>(handle_);
  return WholeSpan(offset, size, [&](std::size_t done, OVERLAPPED& at, DWORD& n) {
    return ::WriteFile(h, data + done, static_cast<DWORD>(size - done), &n, &at) != FALSE;
  });
}

bool DbFile::FlushOnDisk() {
  // FlushFileBuffers needs write access, so this fails on a file opened with kRead.
  return ::FlushFileBuffers(reinterpret_cast<HANDLE>(handle_)) != 0;
}

bool DbFile::ResizeOnDisk(uint64_t size) {
  // Sets the length directly, without moving the file pointer as SetEndOfFile would require.
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  return ::SetFileInformationByHandle(reinterpret_cast<HANDLE>(handle_), FileEndOfFileInfo, &end,
                                      sizeof end) != 0;
}

// A file that is not there counts as removed.
bool DbFile::RemoveOnDisk(const std::filesystem::path& path) {
  // The name is gone once the call returns; NTFS journals the change itself.
  return ::DeleteFileW(path.c_str()) != 0 || ::GetLastError() == ERROR_FILE_NOT_FOUND;
}

// Fails while either file is open through DbFile, so callers close both first.
bool DbFile::RenameOnDisk(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Write-through: the call returns once the new name is on disk.
  return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace vexo::jet
