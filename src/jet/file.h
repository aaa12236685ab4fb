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
  enum class Mode { kRead, kWrite, kCreateNew };

  // Empty on failure, with the reason in *error. kCreateNew fails when the file exists.
  static std::unique_ptr<DbFile> Open(const std::filesystem::path& path, Mode mode, std::string* error);
  ~DbFile();
  DbFile(const DbFile&) = delete;
  DbFile& operator=(const DbFile&) = delete;

  bool ReadAll(Bytes& out);
  bool WriteAt(uint64_t offset, const char* data, std::size_t size);
  // Data reaches the disk before this returns true.
  bool Flush();

 private:
  DbFile() = default;
  intptr_t handle_ = -1;
};

}  // namespace vexo::jet
