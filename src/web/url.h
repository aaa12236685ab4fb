// Taking an address apart for the request routine.
#pragma once

#include "web/text.h"

namespace vexo {

// Host of the address in lower case, without port unless `keepPort`. An IPv6
// literal keeps its brackets: "[::1]".
Text UrlHost(std::string_view address, bool lastTwoLabels = false, bool keepPort = false);
// Port from the address, else 443 for "https" and 80 otherwise; 0 when unreadable.
int UrlPort(std::string_view address);
// Path and query of the address, beginning with "/".
Text UrlPath(std::string_view address);

}  // namespace vexo
