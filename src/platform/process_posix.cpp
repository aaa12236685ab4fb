// The own program on the Linux build. VEXO_PROGRAM_PATH stands in for the
// program file, so that a test can place the program on the desktop.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/process.h"

// Finds the own program, starts others with posix_spawn and ends those running a given file by
// walking /proc. Both start functions go through Spawn, which yields a process id or, when
// logging, none plus a flag; the callers combine the two into one answer. Paths are UTF-8 towards
// the system and GB18030 towards callers, converted on the way in and out.
extern char** environ;

namespace vexo::platform {
namespace {

std::string PathText(std::string_view utf8) {
  return WideToMultiByte(kCodePageGb18030, MultiByteToWide(kCodePageUtf8, utf8));
}

// When the link cannot be read the path is empty, and so are the folder and the name made from it.
std::filesystem::path ProgramPath() {
  if (const char* set = std::getenv("VEXO_PROGRAM_PATH"); set && *set) return set;
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec);
}

}  // namespace

std::string ProgramFolder() {
  return PathText(ProgramPath().parent_path().string());
}

std::string ProgramFileName() {
  return PathText(ProgramPath().filename().string());
}

namespace {

// Starts the program; with VEXO_STARTED_LOG set only records its path. The
// process id when one was started.
std::optional<pid_t> Spawn(std::string_view gbkPath, bool& logged) {
  const std::string path = ToFsPath(gbkPath).string();
  logged = false;
  if (const char* log = std::getenv("VEXO_STARTED_LOG"); log && *log) {
    std::ofstream out(log, std::ios::app | std::ios::binary);
    out << gbkPath << '\n';
    // A log that cannot be written leaves this false, so the start counts as failed.
    logged = static_cast<bool>(out);
    return std::nullopt;
  }
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) return std::nullopt;
  return pid;
}

}  // namespace

bool StartProgram(std::string_view gbkPath) {
  bool logged = false;
  return Spawn(gbkPath, logged).has_value() || logged;
}

bool StartProgramConfirmed(std::string_view gbkPath, int waitMs) {
  bool logged = false;
  const std::optional<pid_t> pid = Spawn(gbkPath, logged);
  if (!pid) return logged;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // With WNOHANG, 0 means still running; the child's id means it has ended and -1 an error, and
    // both give false. A waitMs of 0 skips the loop and gives true.
    if (::waitpid(*pid, &status, WNOHANG) != 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

int EndProcessesOfFile(std::string_view gbkPath) {
  std::error_code ec;
  // The exe links compared below hold resolved absolute paths, so symlinks and relative parts in
  // the target must be resolved first.
  const std::filesystem::path target = std::filesystem::weakly_canonical(ToFsPath(gbkPath), ec);
  if (ec || target.empty()) return 0;
  int ended = 0;
  for (auto it = std::filesystem::directory_iterator("/proc", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string pidText = it->path().filename().string();
    if (pidText.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(pidText));
    if (pid == ::getpid()) continue;
    std::error_code linkError;
    const std::filesystem::path image = std::filesystem::read_symlink(it->path() / "exe", linkError);
    if (linkError || image != target) continue;
    if (::kill(pid, SIGKILL) != 0) continue;
    ++ended;
    // Signal 0 only probes whether the process still exists; 50 probes 20 ms apart limit the wait
    // to about a second for each process.
    for (int i = 0; i < 50 && ::kill(pid, 0) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return ended;
}

void EndProcess(int exitCode) {
  std::_Exit(exitCode);
}

}  // namespace vexo::platform
