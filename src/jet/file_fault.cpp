// The file operations common to every platform: the test hooks that make a
// crash or keep files in memory, around the platform's own operations.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "jet/file.h"

namespace vexo::jet {

namespace {
// Both counters run down to zero, and zero also means off. They belong to the process, not to one
// file.
std::atomic<long> operationsBeforeCrash{0};
std::atomic<long> operationsBeforeStop{0};
std::atomic<bool> stopped{false};
// Not owned: the map must outlive its use here, until UseMemoryFiles is called with another map or
// nullptr.
DbFile::MemoryFiles* memoryFiles = nullptr;

// The key of a file in memory: its path as UTF-8, whatever the platform's narrow code page.
std::string MemoryName(const std::filesystem::path& path) {
  // In C++20 u8string gives char8_t, so the bytes are copied unchanged into a plain string.
  const std::u8string name = path.u8string();
  return std::string(reinterpret_cast<const char*>(name.data()), name.size());
}
}  // namespace

void DbFile::CrashAtOperation(long n) {
  operationsBeforeCrash = n;
}

void DbFile::StopAtOperation(long n) {
  // Cleared before the new count is set, so a call with 0 lets operations go on again.
  stopped = false;
  operationsBeforeStop = n;
}

void DbFile::UseMemoryFiles(MemoryFiles* files) {
  memoryFiles = files;
}

bool DbFile::BeforeOperation() {
  // _Exit runs no destructors and flushes nothing, as an ended process would.
  if (operationsBeforeCrash.load() > 0 && --operationsBeforeCrash == 0) std::_Exit(kCrashExitCode);
  // With n = 3 two operations pass; the third brings the count to 0, sets the flag and fails, and
  // the later ones fail on the flag. Reads and Open are not counted.
  if (operationsBeforeStop.load() > 0 && --operationsBeforeStop == 0) stopped = true;
  return !stopped;
}

Bytes* DbFile::InMemory() const {
  // Looked up by name on each use instead of keeping a pointer, so a file that was removed or
  // renamed gives nullptr and not a dangling pointer. The map must still be in place while a file
  // opened in memory is used.
  auto it = memoryFiles->find(memoryName_);
  return it == memoryFiles->end() ? nullptr : &it->second;
}

std::unique_ptr<DbFile> DbFile::Open(const std::filesystem::path& path, Mode mode, std::string* error) {
  // Checked before the mode is looked at, since kReplace would empty a file after the point where
  // changes should have ended.
  if (stopped) {
    if (error) *error = "cannot open: stopped";
    return nullptr;
  }
  if (!memoryFiles) return OpenOnDisk(path, mode, error);
  const std::string name = MemoryName(path);
  auto it = memoryFiles->find(name);
  if ((it == memoryFiles->end() && (mode == Mode::kRead || mode == Mode::kWrite)) ||
      (it != memoryFiles->end() && mode == Mode::kCreateNew)) {
    if (error)
      *error = it == memoryFiles->end() ? "cannot open: no such file" : "cannot open: the file exists";
    return nullptr;
  }
  // The index operator adds a missing entry, and clear empties one that is there. kWrite keeps the
  // content.
  if (mode == Mode::kCreateNew || mode == Mode::kReplace) (*memoryFiles)[name].clear();
  std::unique_ptr<DbFile> file(new DbFile);
  file->inMemory_ = true;
  file->memoryName_ = name;
  return file;
}

bool DbFile::Remove(const std::filesystem::path& path) {
  if (!BeforeOperation()) return false;
  if (!memoryFiles) return RemoveOnDisk(path);
  // A file that is not there counts as removed, as it does on disk.
  if (auto it = memoryFiles->find(MemoryName(path)); it != memoryFiles->end()) memoryFiles->erase(it);
  return true;
}

bool DbFile::Exists(const std::filesystem::path& path) {
  if (memoryFiles) return memoryFiles->count(MemoryName(path)) != 0;
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

bool DbFile::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (!BeforeOperation()) return false;
  if (!memoryFiles) return RenameOnDisk(from, to);
  auto it = memoryFiles->find(MemoryName(from));
  if (it == memoryFiles->end()) return false;
  // The bytes are taken out before the erase, which ends the life of the entry they are in.
  Bytes bytes = std::move(it->second);
  memoryFiles->erase(it);
  (*memoryFiles)[MemoryName(to)] = std::move(bytes);
  return true;
}

bool DbFile::Size(uint64_t& out) {
  // The file's own flag decides, not the current map, so a file opened on disk stays there when
  // the hook is switched on later.
  if (!inMemory_) return SizeOnDisk(out);
  const Bytes* bytes = InMemory();
  if (!bytes) return false;
  out = bytes->size();
  return true;
}

bool DbFile::ReadAll(Bytes& out) {
  if (!inMemory_) return ReadOnDisk(out);
  const Bytes* bytes = InMemory();
  if (!bytes) return false;
  out = *bytes;
  return true;
}

bool DbFile::ReadAt(uint64_t offset, char* data, std::size_t size) {
  if (!inMemory_) return ReadAtOnDisk(offset, data, size);
  const Bytes* bytes = InMemory();
  // The offset is checked first so that the subtraction cannot wrap. With 100 bytes, a read of 20
  // at 90 fails because only 10 are left.
  if (!bytes || offset > bytes->size() || bytes->size() - offset < size) return false;
  std::memcpy(data, bytes->data() + offset, size);
  return true;
}

bool DbFile::WriteAt(uint64_t offset, const char* data, std::size_t size) {
  if (!BeforeOperation()) return false;
  if (!inMemory_) return WriteOnDisk(offset, data, size);
  Bytes* bytes = InMemory();
  if (!bytes || offset > (uint64_t{1} << 32)) return false;
  // Writing past the end fills the gap with zeros: 4 bytes at offset 20 of a 10-byte file make it
  // 24 long, with 10 to 19 zero.
  if (bytes->size() < offset + size) bytes->resize(offset + size, '\0');
  std::memcpy(bytes->data() + offset, data, size);
  return true;
}

bool DbFile::Flush() {
  if (!BeforeOperation()) return false;
  if (!inMemory_) return FlushOnDisk();
  // There is nothing to flush in memory, but a file that is gone still fails.
  return InMemory() != nullptr;
}

bool DbFile::Resize(uint64_t size) {
  if (!BeforeOperation()) return false;
  if (!inMemory_) return ResizeOnDisk(size);
  Bytes* bytes = InMemory();
  if (!bytes || size > (uint64_t{1} << 32)) return false;
  bytes->resize(size, '\0');
  return true;
}

}  // namespace vexo::jet
