// WinINet's cache: its entries (cookies kept) through the cache enumeration,
// then the files of the shell's Internet cache folder.
#include <windows.h>
// after windows.h
#include <shlobj.h>
#include <wininet.h>

#include <set>
#include <string>
#include <vector>

#include "platform/live_objects.h"
#include "platform/web_cache.h"

namespace vexo::platform {
namespace fs = std::filesystem;
namespace {

constexpr DWORD kReparse = FILE_ATTRIBUTE_REPARSE_POINT;

// A folder that is not itself a junction, link or other reparse point.
bool IsRealFolder(const fs::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & kReparse);
}

// Paths compared as the file system does: case ignored, one separator.
std::wstring FoldedPath(std::wstring path) {
  for (wchar_t& c : path) c = c == L'/' ? L'\\' : static_cast<wchar_t>(towlower(c));
  return path;
}

struct CloseCacheWalk {
  void operator()(HANDLE find) const { FindCloseUrlCache(find); }
};

class CacheWalk {
 public:
  // The next entry, or null when the walk is over.
  INTERNET_CACHE_ENTRY_INFOW* Next() {
    for (int attempt = 0; attempt < 2; ++attempt) {
      DWORD size = static_cast<DWORD>(buffer_.size());
      auto* entry = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW*>(buffer_.data());
      bool got;
      if (!find_) {
        find_.Reset(FindFirstUrlCacheEntryW(nullptr, size ? entry : nullptr, &size));
        got = static_cast<bool>(find_);
      } else {
        got = FindNextUrlCacheEntryW(find_.Get(), size ? entry : nullptr, &size) != FALSE;
      }
      if (got) return entry;
      if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return nullptr;
      buffer_.resize(size);
    }
    return nullptr;
  }

 private:
  LiveHandle<LiveKind::InternetHandle, HANDLE, CloseCacheWalk> find_;
  std::vector<unsigned char> buffer_ = std::vector<unsigned char>(4096);
};

// Deletes the entries that are not cookies; returns the cookies' own files,
// which the file step must leave alone wherever they lie.
std::set<std::wstring> DeleteCacheEntries() {
  // Entries are deleted after the walk: deleting while walking may skip some.
  std::vector<std::wstring> doomed;
  std::set<std::wstring> cookieFiles;
  CacheWalk walk;
  while (INTERNET_CACHE_ENTRY_INFOW* entry = walk.Next()) {
    if (entry->CacheEntryType & COOKIE_CACHE_ENTRY) {
      if (entry->lpszLocalFileName) cookieFiles.insert(FoldedPath(entry->lpszLocalFileName));
    } else if (entry->lpszSourceUrlName) {
      doomed.emplace_back(entry->lpszSourceUrlName);
    }
  }
  for (const std::wstring& url : doomed) DeleteUrlCacheEntryW(url.c_str());
  return cookieFiles;
}

// WinINet keeps each cache container's index in a memory-mapped "index.dat"
// in the container's folder, shared by every process that uses the cache.
// Deleted, it goes once they let go of it; the next to open the cache (or to
// grow the index) starts a fresh index with other subfolders, and a page
// being saved into an old one can no longer be committed. The entries are
// emptied through the cache functions instead.
bool IsContainerIndex(const std::wstring& name) {
  return CompareStringOrdinal(name.c_str(), -1, L"index.dat", -1, TRUE) == CSTR_EQUAL;
}

int DeleteBelow(const fs::path& folder, const std::set<std::wstring>& keep, bool keepIndexes) {
  if (folder.empty() || !IsRealFolder(folder)) return 0;
  WIN32_FIND_DATAW found;
  HANDLE find =
      FindFirstFileExW((folder / L"*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int deleted = 0;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    // A junction or link is never entered nor deleted: it may lead anywhere.
    if (found.dwFileAttributes & kReparse) continue;
    const fs::path child = folder / name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      deleted += DeleteBelow(child, keep, keepIndexes);
    } else if (keepIndexes && IsContainerIndex(name)) {
      continue;
    } else if (!keep.count(FoldedPath(child.wstring())) && DeleteFileW(child.c_str())) {
      ++deleted;  // a file in use cannot be deleted and stays
    }
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return deleted;
}

}  // namespace

fs::path WebCacheFolder() {
  PWSTR path = nullptr;
  fs::path folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_InternetCache, 0, nullptr, &path)) && path) folder = path;
  CoTaskMemFree(path);
  return folder;
}

int DeleteFilesBelow(const fs::path& folder) {
  return DeleteBelow(folder, {}, false);
}

void ClearWebCacheExceptCookies() {
  const std::set<std::wstring> cookieFiles = DeleteCacheEntries();
  DeleteBelow(WebCacheFolder(), cookieFiles, true);
}

}  // namespace vexo::platform
