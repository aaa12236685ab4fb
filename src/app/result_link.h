// The link of a search result or favourite: what "加入百度云", "破解迅雷" and
// "复制地址" hand on, the row's hash with nothing appended.
#pragma once

#include <string>
#include <string_view>

namespace vexo {

inline std::string ResultLink(std::string_view hash) {
  return "magnet:?xt=urn:btih:" + std::string(hash);
}

}  // namespace vexo
