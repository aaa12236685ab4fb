// The own program file and other programs through the Win32 process functions.
#include <windows.h>
// After windows.h, which they need.
#include <shellapi.h>
#include <tlhelp32.h>

#include <string>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/process.h"

namespace vexo::platform {
namespace {

// Finds the own program file, starts other programs and ends the processes running a given file.
// ModulePath and FullPath retry with a larger buffer until the text fits, and an empty string
// stands for failure. EndProcessesOfFile brings the target to a full path, walks a process
// snapshot and compares each image path with it; Handle closes what these steps open, also when
// the loop skips a process.
std::wstring ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD got = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (got == 0) return {};
    // A path cut short returns the full buffer size, so only a smaller count means a whole path;
    // otherwise 260 characters grow to 520 and so on.
    if (got < path.size()) {
      path.resize(got);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// Path texts: the program's folder whole, whatever characters it holds.
std::string PathText(std::wstring_view w) {
  return WideToMultiByte(kCodePageGb18030, std::u16string(w.begin(), w.end()));
}

// Null and INVALID_HANDLE_VALUE both count as nothing held, because OpenProcess fails with the
// first and CreateToolhelp32Snapshot with the second. Do not copy one: each copy would close the
// same handle.
struct Handle {
  HANDLE h;
  ~Handle() {
    if (h && h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  }
};

std::wstring FullPath(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD got = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (got == 0) return {};
    if (got < full.size()) {
      full.resize(got);
      return full;
    }
    // On a short buffer the count is the size needed, terminator included: a 300-character result
    // asks for 301, and the next call returns 300, which fits.
    full.resize(got);
  }
}

std::wstring ImagePath(HANDLE process) {
  std::wstring image(32768, L'\0');
  DWORD size = static_cast<DWORD>(image.size());
  if (!::QueryFullProcessImageNameW(process, 0, image.data(), &size)) return {};
  image.resize(size);
  return image;
}

// Ignores case, without locale rules. An empty first path never matches, so a process whose image
// path cannot be read is left alone.
bool SamePath(const std::wstring& a, const std::wstring& b) {
  return !a.empty() && ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

std::string ProgramFolder() {
  const std::wstring path = ModulePath();
  const size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::string() : PathText(std::wstring_view(path).substr(0, slash));
}

std::string ProgramFileName() {
  const std::wstring path = ModulePath();
  const size_t slash = path.find_last_of(L'\\');
  return PathText(slash == std::wstring::npos ? std::wstring_view(path)
                                              : std::wstring_view(path).substr(slash + 1));
}

bool StartProgram(std::string_view gbkPath) {
  const std::wstring file = ToFsPath(gbkPath).wstring();
  const auto result = reinterpret_cast<INT_PTR>(
      ::ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW reports success as a value above 32; lower ones are error codes.
  return result > 32;
}

bool StartProgramConfirmed(std::string_view gbkPath, int waitMs) {
  const std::wstring file = ToFsPath(gbkPath).wstring();
  // The quotes keep a path with spaces one argument. CreateProcessW may write into this buffer, so
  // it has to be a mutable string.
  std::wstring commandLine = L"\"" + file + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(file.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started))
    return false;
  const Handle process{started.hProcess};
  const Handle thread{started.hThread};
  switch (::WaitForInputIdle(process.h, static_cast<DWORD>(waitMs))) {
    case 0:
    case WAIT_TIMEOUT:
      // Idle, or running without getting there: it has started if it still
      // runs (a program may end right after its first idle moment).
      return ::WaitForSingleObject(process.h, 0) == WAIT_TIMEOUT;
    default:
      // No message loop (yet), or ended: only its still running counts.
      return ::WaitForSingleObject(process.h, static_cast<DWORD>(waitMs)) == WAIT_TIMEOUT;
  }
}

int EndProcessesOfFile(std::string_view gbkPath) {
  const std::wstring target = FullPath(ToFsPath(gbkPath).wstring());
  if (target.empty()) return 0;
  Handle snapshot{::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0)};
  if (snapshot.h == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless dwSize is set beforehand.
  entry.dwSize = sizeof(entry);
  int ended = 0;
  for (BOOL more = ::Process32FirstW(snapshot.h, &entry); more; more = ::Process32NextW(snapshot.h, &entry)) {
    if (entry.th32ProcessID == ::GetCurrentProcessId()) continue;
    // One right for each step below: reading the image path, ending the process, waiting for it. A
    // process that cannot be opened with all three is skipped and not counted.
    Handle process{::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE,
                                 entry.th32ProcessID)};
    if (!process.h || !SamePath(ImagePath(process.h), target)) continue;
    if (!::TerminateProcess(process.h, 0)) continue;
    ++ended;
    ::WaitForSingleObject(process.h, 5000);
  }
  return ended;
}

void EndProcess(int exitCode) {
  ::ExitProcess(static_cast<UINT>(exitCode));
}

}  // namespace vexo::platform
