#include "web/public_suffix.h"

#include <algorithm>
#include <string>
#include <vector>

#include "web/public_suffix_table.h"

namespace vexo::http {
namespace {

// The rules, taken apart once; they stay sorted as the table has them.
const std::vector<std::string_view>& Rules() {
  static const std::vector<std::string_view> rules = [] {
    std::vector<std::string_view> all;
    for (std::size_t i = 0; i < kPublicSuffixRuleChunks; ++i) {
      std::string_view chunk = kPublicSuffixRules[i];
      while (!chunk.empty()) {
        const std::size_t end = chunk.find('\n');
        all.push_back(chunk.substr(0, end));
        chunk.remove_prefix(end == std::string_view::npos ? chunk.size() : end + 1);
      }
    }
    std::sort(all.begin(), all.end());
    return all;
  }();
  return rules;
}

bool HasRule(std::string_view rule) {
  return std::binary_search(Rules().begin(), Rules().end(), rule);
}

bool HasRule(std::string_view prefix, std::string_view name) {
  std::string rule(prefix);
  rule += name;
  return HasRule(rule);
}

}  // namespace

bool IsPublicSuffix(std::string_view domain) {
  if (domain.empty()) return false;
  // An exception ("!city.kawasaki.jp") makes the name a site of its own
  // below a wildcard rule.
  if (HasRule("!", domain)) return false;
  if (HasRule(domain)) return true;
  const std::size_t dot = domain.find('.');
  if (dot == std::string_view::npos) return true;
  return HasRule("*.", domain.substr(dot + 1));
}

}  // namespace vexo::http
