// Profile files through the platform's own private-profile functions.
#include <windows.h>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace vexo::platform {
namespace {

// GB18030 reads a GBK text the same and a path text whole.
std::wstring Wide(std::string_view gbk) {
  const std::u16string w = MultiByteToWide(kCodePageGb18030, gbk);
  return std::wstring(w.begin(), w.end());
}

// A profile value is one line; longer ones are cut by the platform anyway.
constexpr DWORD kMaxValueChars = 4096;

}  // namespace

std::string ReadProfileText(std::string_view gbkPath, std::string_view section, std::string_view key,
                            std::string_view fallback) {
  if (gbkPath.empty()) return std::string(fallback);
  std::wstring buffer(kMaxValueChars, L'\0');
  const DWORD got = ::GetPrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), Wide(fallback).c_str(),
                                               buffer.data(), kMaxValueChars, Wide(gbkPath).c_str());
  std::u16string value(buffer.begin(), buffer.begin() + got);
  return WideToMultiByte(kCodePageGbk, value);
}

bool WriteProfileText(std::string_view gbkPath, std::string_view section, std::string_view key,
                      std::string_view value) {
  if (gbkPath.empty()) return false;
  // A new file starts as UTF-16 (its byte-order mark tells the profile
  // functions so): keys then hold any character on every system locale,
  // where an ANSI file would turn Chinese text into "?" outside code page 936.
  if (!FileExists(gbkPath)) WriteFileBytes(gbkPath, std::string_view("\xFF\xFE", 2));
  return ::WritePrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), Wide(value).c_str(),
                                      Wide(gbkPath).c_str()) != 0;
}

}  // namespace vexo::platform
