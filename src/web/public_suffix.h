// Public suffixes ("co.uk", "github.io"): names under which anyone may have a
// site, so a cookie for one would reach every site below it.
#pragma once

#include <string_view>

namespace vexo::http {

// Whether `domain` (lower case, no leading or trailing dot, labels that are
// not ASCII in punycode) is a public suffix by the Public Suffix List. A
// name of a single label is one by the list's default rule.
bool IsPublicSuffix(std::string_view domain);

}  // namespace vexo::http
