// Code-page conversions between byte strings and UTF-16, as the Windows
// converters do them: on Windows the converters themselves, elsewhere iconv
// (CP936) and our own UTF-8 codec with the same replacement rules.
#pragma once

#include <string>
#include <string_view>

namespace vexo::platform {

inline constexpr unsigned kCodePageSystem = 0;  // CP_ACP; GBK on the Linux build
inline constexpr unsigned kCodePageGbk = 936;
inline constexpr unsigned kCodePageUtf8 = 65001;
// The code page of narrow path texts: GBK's bytes for what GBK holds, the
// four-byte codes for every other character (a user folder outside GBK).
// Our own codec on every platform, the same bytes as the standard's.
inline constexpr unsigned kCodePageGb18030 = 54936;

// Converts exactly the given bytes (zero bytes included) to UTF-16.
// Invalid sequences become U+FFFD (UTF-8) or the code page's default
// character (GBK), as the platform converter yields them.
std::u16string MultiByteToWide(unsigned codePage, std::string_view bytes);

// Converts exactly the given code units. Characters the code page cannot hold
// become "?". With compositeCheck, a base letter followed by a combining mark
// is first composed to its precomposed letter (WC_COMPOSITECHECK); it has no
// effect for UTF-8.
std::string WideToMultiByte(unsigned codePage, std::u16string_view wide, bool compositeCheck = false);

// UTF-8 bytes to the code page: WideToMultiByte of MultiByteToWide(UTF-8),
// in one pass where the build has its own converters.
std::string Utf8ToMultiByte(unsigned codePage, std::string_view utf8, bool compositeCheck = false);

// The code page's bytes to UTF-8: WideToMultiByte(UTF-8) of
// MultiByteToWide, in one pass where the build has its own converters.
std::string MultiByteToUtf8(unsigned codePage, std::string_view bytes);

// The bytes as they come back from UTF-16: WideToMultiByte of
// MultiByteToWide in the same code page (invalid bytes become the default
// character), in one pass where the build has its own converters.
std::string MultiByteRoundTrip(unsigned codePage, std::string_view bytes);

}  // namespace vexo::platform
