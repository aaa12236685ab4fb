// A file-system path as the system's GBK path text, for tests that hand
// their own files to the platform layer.
#pragma once

#include <filesystem>
#include <string>

#include "platform/codepage.h"

namespace vexo::test {

inline std::string GbkPath(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return platform::WideToMultiByte(
      platform::kCodePageGbk,
      platform::MultiByteToWide(platform::kCodePageUtf8,
                                std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size())));
}

}  // namespace vexo::test
