// The generated rules of the Public Suffix List (tools/public_suffix/make_table.py
// writes them at build time): sorted, one a line, in literals of at most 16 KB.
#pragma once

#include <cstddef>
#include <string_view>

namespace vexo::http {

extern const std::string_view kPublicSuffixRules[];
extern const std::size_t kPublicSuffixRuleChunks;

}  // namespace vexo::http
