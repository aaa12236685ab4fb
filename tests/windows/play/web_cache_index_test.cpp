// Clearing the web cache leaves the cache's own indexes in place. WinINet
// keeps each container as a memory-mapped index, "index.dat", beside the
// folders that hold the cached bodies, and clearing through the browser
// empties the index but never deletes it ("A Primer on Temporary Internet
// Files", IEInternals blog on MSDN, 2011-03-19).
//
// The cache is used in runs of a second process of this program. A mapped
// file that is deleted stays until its last user unmaps it, so only after the
// clearing run has ended does a deleted index show; this process never opens
// the cache.
#include <gtest/gtest.h>
#include <windows.h>

#include <cwchar>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/web_cache.h"
#include "windows/run_self.h"
#include "web_cache_support.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

// Set for the runs of the second process.
constexpr wchar_t kStepVariable[] = L"VEXO_WEB_CACHE_INDEX_STEP";
constexpr wchar_t kPage[] = L"http://127.0.0.1:1/index-test-page.html";

bool InSecondProcess() {
  return GetEnvironmentVariableW(kStepVariable, nullptr, 0) != 0;
}

// Every "index.dat" below the folder; links are not entered.
std::vector<fs::path> IndexFilesBelow(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (GetFileAttributesW(it->path().c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) {
      it.disable_recursion_pending();
    } else if (_wcsicmp(it->path().filename().c_str(), L"index.dat") == 0) {
      found.push_back(it->path());
    }
  }
  return found;
}

bool UnderWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// Runs this program again on one step of the second process; its exit code.
int RunStep(const wchar_t* step) {
  return test::RunThisProgram(std::wstring(L"--gtest_filter=WebCacheSecondProcess.") + step, kStepVariable, L"1",
                              120000);
}

// A page cached: the cache's indexes exist once this run has ended.
TEST(WebCacheSecondProcess, CachesAPage) {
  if (!InSecondProcess()) GTEST_SKIP() << "a step of the second process";
  EXPECT_TRUE(test::CachePage(kPage));
}

// A page cached, so that the index is open and mapped, then the clearing.
TEST(WebCacheSecondProcess, CachesAPageAndClears) {
  if (!InSecondProcess()) GTEST_SKIP() << "a step of the second process";
  ASSERT_TRUE(test::CachePage(kPage));
  platform::ClearWebCacheExceptCookies();
  EXPECT_FALSE(test::HasCacheEntry(kPage));
}

TEST(WebCacheIndex, OutlivesTheClearingProcess) {
  if (InSecondProcess()) GTEST_SKIP() << "not in the second process";
  ASSERT_EQ(RunStep(L"CachesAPage"), 0);
  // Listing files does not open the cache.
  const std::vector<fs::path> indexes = IndexFilesBelow(platform::WebCacheFolder());
  // Wine keeps its container's index below the folder, as Windows did up to 7.
  if (UnderWine()) {
    ASSERT_FALSE(indexes.empty());
  }

  ASSERT_EQ(RunStep(L"CachesAPageAndClears"), 0);

  for (const fs::path& index : indexes) EXPECT_TRUE(fs::exists(index)) << index.string();
}

}  // namespace
}  // namespace vexo
