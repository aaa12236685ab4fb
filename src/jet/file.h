// The database file on disk: the only platform code of the engine. A writable
// open holds an exclusive lock, so a second writer is refused until close.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "jet/bytes.h"

namespace vexo::jet {

class DbFile {
 public:
  // kReplace creates the file or empties the one there.
  enum class Mode { kRead, kWrite, kCreateNew, kReplace };

  // Empty on failure, with the reason in *error. kCreateNew fails when the file exists.
  static std::unique_ptr<DbFile> Open(const std::filesystem::path& path, Mode mode, std::string* error);
  // Removes the file, and the name is gone from its folder on disk before this returns true.
  static bool Remove(const std::filesystem::path& path);
  static bool Exists(const std::filesystem::path& path);
  // Moves the file to `to` in one step, replacing what is there: whoever opens
  // `to` finds the old file or the new one, never neither. The new name is on
  // disk before this returns true.
  static bool Rename(const std::filesystem::path& from, const std::filesystem::path& to);

  // Test hook: the process ends, as in a crash, at the nth write, flush, size change,
  // removal or renaming from now on (1 is the next one); 0 turns it off.
  static void CrashAtOperation(long n);
  static constexpr int kCrashExitCode = 86;
  // Test hook: the nth write, flush, size change or removal from now on and
  // everything after it fail and change nothing, as if the process had ended
  // there, until this is called again; 0 turns it off.
  static void StopAtOperation(long n);
  // Test hook: files held in memory by their path instead of on disk, for the
  // whole process; nullptr puts them back on disk. Writes there are on "disk" at once.
  using MemoryFiles = std::map<std::string, Bytes, std::less<>>;
  static void UseMemoryFiles(MemoryFiles* files);

  ~DbFile();
  DbFile(const DbFile&) = delete;
  DbFile& operator=(const DbFile&) = delete;

  bool Size(uint64_t& out);
  bool ReadAll(Bytes& out);
  // Exactly `size` bytes from `offset`; false when the file ends before them.
  bool ReadAt(uint64_t offset, char* data, std::size_t size);
  bool WriteAt(uint64_t offset, const char* data, std::size_t size);
  // Data reaches the disk before this returns true.
  bool Flush();
  bool Resize(uint64_t size);

 private:
  DbFile() = default;
  // Counts an operation for the test hooks; ends the process when its turn has
  // come, false once operations stop.
  static bool BeforeOperation();
  // The file in memory, or nullptr when it is gone.
  Bytes* InMemory() const;

  static std::unique_ptr<DbFile> OpenOnDisk(const std::filesystem::path& path, Mode mode, std::string* error);
  static bool RemoveOnDisk(const std::filesystem::path& path);
  static bool RenameOnDisk(const std::filesystem::path& from, const std::filesystem::path& to);
  bool SizeOnDisk(uint64_t& out);
  bool ReadOnDisk(Bytes& out);
  bool ReadAtOnDisk(uint64_t offset, char* data, std::size_t size);
  bool WriteOnDisk(uint64_t offset, const char* data, std::size_t size);
  bool FlushOnDisk();
  bool ResizeOnDisk(uint64_t size);

  intptr_t handle_ = -1;
  std::filesystem::path folder_;  // a file this open may have created: its folder is flushed with it
  bool inMemory_ = false;
  std::string memoryName_;
};

}  // namespace vexo::jet
