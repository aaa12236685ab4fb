// GB18030, the code page of the client's narrow path texts (see gb18030.cpp).
#pragma once

#include <string>
#include <string_view>

namespace vexo::platform {

// Exactly the given bytes; a four-byte code that names no character gives U+FFFD.
std::u16string Gb18030ToWide(std::string_view bytes);
// Exactly the given units; a character without a code (a lone surrogate, a
// few private-use ones) gives "?".
std::string WideToGb18030(std::u16string_view wide);

}  // namespace vexo::platform
