// The database file on disk: the only platform code of the engine. A writable
// open holds an exclusive lock, so a second writer is refused until close.
#pragma once

#include <cstdint>
#include <filesystem>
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

  // Test hook: the process ends, as in a crash, at the nth write, flush, size change
  // or removal from now on (1 is the next one); 0 turns it off.
  static void CrashAtOperation(long n);
  static constexpr int kCrashExitCode = 86;
  ~DbFile();
  DbFile(const DbFile&) = delete;
  DbFile& operator=(const DbFile&) = delete;

  bool ReadAll(Bytes& out);
  bool WriteAt(uint64_t offset, const char* data, std::size_t size);
  // Data reaches the disk before this returns true.
  bool Flush();
  bool Resize(uint64_t size);

 private:
  DbFile() = default;
  // Counts an operation for the test hook; ends the process when its turn has come.
  static void BeforeOperation();
  intptr_t handle_ = -1;
  std::filesystem::path folder_;  // a file this open may have created: its folder is flushed with it
};

}  // namespace vexo::jet
