// The Linux build's stand-in: a cache folder named by VEXO_WEB_CACHE_DIR (a
// test's own temporary folder); cookies live in the transport's memory and
// are not part of it.
#include <cstdlib>
#include <system_error>

#include "platform/web_cache.h"

namespace vexo::platform {
namespace fs = std::filesystem;
namespace {

bool IsRealFolder(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() == fs::file_type::directory;
}

}  // namespace

fs::path WebCacheFolder() {
  const char* set = std::getenv("VEXO_WEB_CACHE_DIR");
  return set && *set ? fs::path(set) : fs::path();
}

int DeleteFilesBelow(const fs::path& folder) {
  if (folder.empty() || !IsRealFolder(folder)) return 0;
  int deleted = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::file_type type = it->symlink_status(ec).type();
    if (ec) {
      ec.clear();
      continue;
    }
    if (type == fs::file_type::directory) {
      deleted += DeleteFilesBelow(it->path());
    } else if (type == fs::file_type::regular) {
      std::error_code removeError;
      if (fs::remove(it->path(), removeError)) ++deleted;
    }
    // Links (and anything else that is not a plain file) stay as they are.
  }
  return deleted;
}

void ClearWebCacheExceptCookies() {
  DeleteFilesBelow(WebCacheFolder());
}

}  // namespace vexo::platform
