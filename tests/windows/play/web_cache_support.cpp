/*
 * Puts a page into WinINet's cache in the steps its API asks for, and looks an address up again
 * without reading the entry, so a test can check the cache before and after clearing it.
 */
#include "web_cache_support.h"

#include <windows.h>
// after windows.h
#include <wininet.h>

#include <filesystem>
#include <fstream>

namespace vexo::test {

::testing::AssertionResult CachePage(const wchar_t* url) {
  wchar_t file[MAX_PATH] = {};
  if (!CreateUrlCacheEntryW(url, 0, L"html", file, 0)) {
    return ::testing::AssertionFailure() << "CreateUrlCacheEntryW: error " << GetLastError();
  }
  std::ofstream(std::filesystem::path(file)) << "<html>cached</html>";
  FILETIME never{};
  if (!CommitUrlCacheEntryW(url, file, never, never, NORMAL_CACHE_ENTRY, nullptr, 0, nullptr, nullptr)) {
    return ::testing::AssertionFailure() << "CommitUrlCacheEntryW: error " << GetLastError() << " for "
                                         << std::filesystem::path(file).string();
  }
  return ::testing::AssertionSuccess();
}

bool HasCacheEntry(const wchar_t* url) {
  DWORD size = 0;
  if (GetUrlCacheEntryInfoW(url, nullptr, &size)) return true;
  // No buffer is given, so an entry that exists fails with this error; any other error counts as
  // no entry.
  return GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

}  // namespace vexo::test
