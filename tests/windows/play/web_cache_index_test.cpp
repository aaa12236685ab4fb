// Clearing the web cache leaves the cache's own indexes in place. WinINet
// keeps each container as a memory-mapped index, "index.dat", beside the
// folders that hold the cached bodies, and clearing through the browser
// empties the index but never deletes it ("A Primer on Temporary Internet
// Files", IEInternals blog on MSDN, 2011-03-19).
//
// The clearing runs in a second process of this program. A mapped file that
// is deleted stays until its last user unmaps it, so only after that process
// has ended does a deleted index show; this process never opens the cache.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "platform/web_cache.h"
#include "windows/run_self.h"
#include "web_cache_support.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

// Set for the second process: the file it lists the indexes in.
constexpr wchar_t kListVariable[] = L"VEXO_WEB_CACHE_INDEX_LIST";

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

// Runs this program again on the clearing step; its exit code.
int RunClearingProcess(const fs::path& list) {
  return test::RunThisProgram(L"--gtest_filter=WebCacheClearingProcess.*", kListVariable, list.native(), 120000);
}

// The second process: a page cached, so that the index is open and mapped,
// the indexes listed, then the clearing.
TEST(WebCacheClearingProcess, CachesAPageListsTheIndexesAndClears) {
  wchar_t list[MAX_PATH] = {};
  if (!GetEnvironmentVariableW(kListVariable, list, MAX_PATH)) GTEST_SKIP() << "the second process's step";
  ASSERT_TRUE(test::CachePage(L"http://127.0.0.1:1/index-test-page.html"));
  // One path a line, in UTF-16 as the platform names files.
  std::wstring text;
  for (const fs::path& index : IndexFilesBelow(platform::WebCacheFolder())) text += index.native() + L"\n";
  std::ofstream(fs::path(list), std::ios::binary)
      .write(reinterpret_cast<const char*>(text.data()), static_cast<std::streamsize>(text.size() * sizeof(wchar_t)));
  platform::ClearWebCacheExceptCookies();
  EXPECT_FALSE(test::HasCacheEntry(L"http://127.0.0.1:1/index-test-page.html"));
}

TEST(WebCacheIndex, OutlivesTheClearingProcess) {
  wchar_t list[MAX_PATH] = {};
  if (GetEnvironmentVariableW(kListVariable, list, MAX_PATH)) GTEST_SKIP() << "not in the second process";
  const fs::path listFile = fs::temp_directory_path() / L"vexo-web-cache-indexes.txt";
  fs::remove(listFile);

  ASSERT_EQ(RunClearingProcess(listFile), 0);

  std::vector<fs::path> indexes;
  std::ifstream in{listFile, std::ios::binary};
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();
  std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
  for (size_t start = 0, end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1) {
    if (end > start) indexes.emplace_back(text.substr(start, end - start));
  }
  fs::remove(listFile);
  // Wine keeps its container's index below the folder, as Windows did up to 7.
  if (UnderWine()) {
    ASSERT_FALSE(indexes.empty());
  }
  for (const fs::path& index : indexes) EXPECT_TRUE(fs::exists(index)) << index.string();
}

}  // namespace
}  // namespace vexo
