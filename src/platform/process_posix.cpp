// The own program on the Linux build. VEXO_PROGRAM_PATH stands in for the
// program file, so that a test can place the program on the desktop.
#include <spawn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/process.h"

extern char** environ;

namespace vexo::platform {
namespace {

std::string PathText(std::string_view utf8) {
  return WideToMultiByte(kCodePageGb18030, MultiByteToWide(kCodePageUtf8, utf8));
}

std::filesystem::path ProgramPath() {
  if (const char* set = std::getenv("VEXO_PROGRAM_PATH"); set && *set) return set;
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec);
}

}  // namespace

std::string ProgramFolder() { return PathText(ProgramPath().parent_path().string()); }

std::string ProgramFileName() { return PathText(ProgramPath().filename().string()); }

bool StartProgram(std::string_view gbkPath) {
  const std::string path = ToFsPath(gbkPath).string();
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  return ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) == 0;
}

void EndProcess(int exitCode) { std::_Exit(exitCode); }

}  // namespace vexo::platform
