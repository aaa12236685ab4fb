// The own program file and other programs through the Win32 process functions.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "platform/codepage.h"
#include "platform/process.h"

namespace vexo::platform {
namespace {

std::wstring ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD got = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (got == 0) return {};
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
  const std::u16string w = MultiByteToWide(kCodePageGb18030, gbkPath);
  const std::wstring file(w.begin(), w.end());
  const auto result =
      reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

void EndProcess(int exitCode) { ::ExitProcess(static_cast<UINT>(exitCode)); }

}  // namespace vexo::platform
