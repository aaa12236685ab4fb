#include <windows.h>
#include <shellapi.h>

#include "args.h"
#include "jet/text.h"

namespace vexo::jetdb {

std::vector<std::string> Utf8Arguments(int, char**) {
  // The narrow arguments are in the ANSI code page and lose what it cannot hold.
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> out;
  if (!wide) return out;
  for (int i = 0; i < count; ++i) {
    std::u16string s(reinterpret_cast<const char16_t*>(wide[i]));
    out.push_back(jet::ToUtf8(s));
  }
  ::LocalFree(wide);
  return out;
}

std::filesystem::path PathFromUtf8(const std::string& utf8) {
  auto wide = jet::FromUtf8(utf8);
  if (!wide) return {};
  return std::filesystem::path(std::wstring(wide->begin(), wide->end()));
}

}  // namespace vexo::jetdb
