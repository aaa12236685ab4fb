/*
 * Reads the updater's image from the file an environment variable names, recoding the path from
 * UTF-8 to GB18030; an unset or empty variable gives nullopt.
 */
#include <cstdlib>

#include "platform/codepage.h"
#include "platform/files.h"
#include "update/updater_image.h"

namespace vexo {

std::optional<std::string> UpdaterImageBytes() {
  const char* path = std::getenv("VEXO_UPDATER_IMAGE");
  if (!path || !*path) return std::nullopt;
  const std::string gbk = platform::WideToMultiByte(platform::kCodePageGb18030,
                                                    platform::MultiByteToWide(platform::kCodePageUtf8, path));
  return platform::ReadFileBytes(gbk);
}

}  // namespace vexo
