// GBK texts of the UI layer to and from the UTF-16 of the W functions.
#pragma once

#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace vexo::ui::win32 {

inline std::wstring ToWide(std::string_view gbk) {
  std::u16string w = platform::MultiByteToWide(platform::kCodePageGbk, gbk);
  return std::wstring(w.begin(), w.end());
}

inline std::string FromWide(std::wstring_view wide) {
  std::u16string w(wide.begin(), wide.end());
  return platform::WideToMultiByte(platform::kCodePageGbk, w);
}

}  // namespace vexo::ui::win32
