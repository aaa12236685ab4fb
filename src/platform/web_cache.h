// The embedded browser's web cache. Clearing it keeps cookies, so that a
// signed-in session survives a play.
#pragma once

#include <filesystem>

namespace vexo::platform {

// Deletes every cache entry that is not a cookie, then the files below
// WebCacheFolder() (as DeleteFilesBelow does), all but the cache's own index
// files, which its other users hold mapped.
void ClearWebCacheExceptCookies();

// The platform's web-cache folder; empty when it cannot be found. Windows:
// the shell's Internet cache folder. Linux: VEXO_WEB_CACHE_DIR when set.
std::filesystem::path WebCacheFolder();

// Deletes the files strictly below `folder`, in every subfolder: never the
// folder or a subfolder itself, nothing through or of a symbolic link,
// junction or other reparse point, nothing when `folder` is missing, empty or
// itself such a link. Files that cannot be deleted (in use) are skipped.
// Returns how many files were deleted.
int DeleteFilesBelow(const std::filesystem::path& folder);

}  // namespace vexo::platform
