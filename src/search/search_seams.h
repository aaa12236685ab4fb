// Seams for tests: a fixed provider instead of the random draw, and provider
// addresses on other ports (a sandbox on free ports). The client never sets them.
#pragma once

#include <string>
#include <string_view>

namespace vexo {

// "1" to "5": every draw gives this provider; empty: random draws again.
void PinSearchProvider(std::string_view provider);
std::string PinnedSearchProvider();

}  // namespace vexo
