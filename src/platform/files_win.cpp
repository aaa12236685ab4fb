// Path texts (GB18030: GBK for what GBK holds) become UTF-16 paths: the client
// works under every profile path.
#include "platform/codepage.h"
#include "platform/files.h"

namespace vexo::platform {

std::filesystem::path ToFsPath(std::string_view gbkPath) {
  const std::u16string wide = MultiByteToWide(kCodePageGb18030, gbkPath);
  return std::filesystem::path(std::wstring(wide.begin(), wide.end()));
}

}  // namespace vexo::platform
