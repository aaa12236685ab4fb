// The cloud requests that carry the account's cookies themselves.
#pragma once

#include <string_view>

#include "web/text.h"

namespace vexo {

// POSTs a form with SessionCookies in a "Cookie" header (the platform's own
// store off) and merges the answer's cookies back into SessionCookies. Runs
// may overlap: the merge is made into the value current at the answer, so
// that no run's cookies are lost to another's.
Text PostWithSessionCookies(std::string_view url, std::string_view formBody);

}  // namespace vexo
