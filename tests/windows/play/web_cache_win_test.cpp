// Clearing WinINet's cache in the test prefix: entries that are not cookies
// go, a persistent cookie (a signed-in session) stays, files strictly below
// the Internet cache folder go, and a link inside it is not followed.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h
#include <wininet.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/web_cache.h"
#include "web_cache_support.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;
using test::CachePage;
using test::HasCacheEntry;

// These serve as names for a cookie and a cache entry; the tests themselves request nothing from
// them.
constexpr wchar_t kSite[] = L"http://127.0.0.1:1/";
constexpr wchar_t kCachedPage[] = L"http://127.0.0.1:1/cached-page.html";

std::wstring CookiesOf(const wchar_t* url) {
  wchar_t text[1024] = {};
  // The size counts characters, not bytes. No cookie, or a text too long for the buffer, gives an
  // empty string, in which the search for the cookie finds nothing.
  DWORD size = sizeof text / sizeof text[0];
  return InternetGetCookieW(url, nullptr, text, &size) ? std::wstring(text) : std::wstring();
}

TEST(WebCacheWin, EntriesAndFilesGoCookiesStay) {
  // The expiry date makes this a persistent cookie; without one it would be a session cookie,
  // which WinINet keeps in memory and not on disk.
  ASSERT_TRUE(
      InternetSetCookieW(kSite, nullptr, L"BDUSS=session-kept; expires=Fri, 01 Jan 2100 00:00:00 GMT"));
  ASSERT_TRUE(CachePage(kCachedPage));
  ASSERT_TRUE(HasCacheEntry(kCachedPage));

  const fs::path folder = platform::WebCacheFolder();
  ASSERT_FALSE(folder.empty());
  // A folder of the test's own, so that its files are not mixed up with others in the cache and
  // one call removes them.
  const fs::path own = folder / L"vexo-test";
  fs::create_directories(own / L"deep");
  std::ofstream(own / L"loose.bin") << "x";
  std::ofstream(own / L"deep" / L"page.html") << "x";

  platform::ClearWebCacheExceptCookies();

  EXPECT_FALSE(HasCacheEntry(kCachedPage));
  EXPECT_NE(CookiesOf(kSite).find(L"BDUSS=session-kept"), std::wstring::npos) << "the session cookie is kept";
  EXPECT_FALSE(fs::exists(own / L"loose.bin"));
  EXPECT_FALSE(fs::exists(own / L"deep" / L"page.html"));
  EXPECT_TRUE(fs::is_directory(own / L"deep")) << "folders stay";
  EXPECT_TRUE(fs::is_directory(folder)) << "the cache folder itself stays";
  // The cache goes on working after it.
  EXPECT_TRUE(CachePage(kCachedPage));
  EXPECT_TRUE(HasCacheEntry(kCachedPage));
  // The entry made to show that the cache still works would otherwise stay behind.
  DeleteUrlCacheEntryW(kCachedPage);

  // An expiry date in the past deletes the cookie.
  InternetSetCookieW(kSite, nullptr, L"BDUSS=; expires=Sat, 01 Jan 2000 00:00:00 GMT");
  fs::remove_all(own);
}

TEST(WebCacheWin, LinksInsideAreNotFollowedAndNoFolderMeansNothing) {
  const fs::path base = fs::temp_directory_path() / L"vexo-web-cache-win";
  // Leftovers of an interrupted run would change the counts checked below.
  fs::remove_all(base);
  const fs::path cache = base / L"cache", outside = base / L"outside";
  fs::create_directories(cache);
  fs::create_directories(outside);
  std::ofstream(outside / L"precious.txt") << "x";
  std::ofstream(cache / L"cached.bin") << "x";
  // Making a symbolic link may be refused for want of a privilege; the checks on it then drop out
  // and the rest still run.
  const bool linked = CreateSymbolicLinkW((cache / L"to-outside").c_str(), outside.c_str(),
                                          SYMBOLIC_LINK_FLAG_DIRECTORY) != FALSE;
  if (linked) {
    const DWORD attributes = GetFileAttributesW((cache / L"to-outside").c_str());
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_REPARSE_POINT) << "the link is a reparse point";
  }

  // The result counts deleted files: cached.bin alone makes 1, while following the link to
  // precious.txt would make 2.
  EXPECT_EQ(platform::DeleteFilesBelow(cache), 1);
  EXPECT_FALSE(fs::exists(cache / L"cached.bin"));
  EXPECT_TRUE(fs::exists(outside / L"precious.txt"));
  if (linked) {
    // The folder itself a link: nothing at all.
    EXPECT_EQ(platform::DeleteFilesBelow(cache / L"to-outside"), 0);
    EXPECT_TRUE(fs::exists(outside / L"precious.txt"));
  }
  EXPECT_EQ(platform::DeleteFilesBelow(base / L"missing"), 0);
  EXPECT_EQ(platform::DeleteFilesBelow(fs::path()), 0);

  // A file held open without sharing its deletion stays; the others go.
  std::ofstream(cache / L"busy.bin") << "x";
  std::ofstream(cache / L"free.bin") << "x";
  // The sharing mode leaves out FILE_SHARE_DELETE, so deleting busy.bin fails for as long as this
  // handle is open.
  HANDLE busy = CreateFileW((cache / L"busy.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(busy, INVALID_HANDLE_VALUE);
  EXPECT_EQ(platform::DeleteFilesBelow(cache), 1);
  EXPECT_TRUE(fs::exists(cache / L"busy.bin"));
  EXPECT_FALSE(fs::exists(cache / L"free.bin"));
  // With the handle still open, remove_all below could not delete the file.
  CloseHandle(busy);
  if (linked) RemoveDirectoryW((cache / L"to-outside").c_str());
  fs::remove_all(base);
}

}  // namespace
}  // namespace vexo
