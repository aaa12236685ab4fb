// A file held open so that what was checked is what is used: on Windows
// nobody else may write, rename or delete it while it is held, and it is
// renamed through the same handle. The Linux build cannot deny others; it
// gives the held inode itself the new name.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace vexo::platform {

class HeldFile {
 public:
  HeldFile();
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  // Opens the file for reading and holds it; false when it cannot be opened
  // that way (another process has it open for writing, say).
  bool Open(std::string_view gbkPath);
  bool IsOpen() const;
  // The path it was opened by.
  const std::string& Path() const { return path_; }
  // Every byte of the held file, read through the handle.
  std::optional<std::string> ReadAll() const;
  // Gives the held file the name `gbkTarget` in its folder, replacing what
  // had that name; true only when that name now names the held file.
  bool RenameTo(std::string_view gbkTarget);
  // The platform's handle (Windows: a HANDLE; Linux: a file descriptor).
  std::intptr_t NativeHandle() const;
  void Close();

 private:
  struct Native;
  std::unique_ptr<Native> native_;
  std::string path_;
};

}  // namespace vexo::platform
