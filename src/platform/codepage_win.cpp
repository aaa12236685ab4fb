// Code pages through the Win32 converters.
#include <windows.h>

#include "platform/codepage.h"
#include "platform/gb18030.h"

namespace vexo::platform {

// Runs the Win32 converter twice: with a null buffer it returns the number of UTF-16 units needed,
// then it fills a string of that size. The explicit length keeps embedded NULs and adds no
// terminator.
std::u16string MultiByteToWide(unsigned codePage, std::string_view bytes) {
  if (bytes.empty()) return {};
  if (codePage == kCodePageGb18030) return Gb18030ToWide(bytes);
  const int inLen = static_cast<int>(bytes.size());
  const int need = ::MultiByteToWideChar(codePage, 0, bytes.data(), inLen, nullptr, 0);
  if (need <= 0) return {};
  std::u16string out(static_cast<size_t>(need), u'\0');
  // The cast relies on wchar_t being 16 bits wide on Windows, the same as char16_t.
  const int got = ::MultiByteToWideChar(codePage, 0, bytes.data(), inLen, reinterpret_cast<wchar_t*>(out.data()),
                                        need);
  // A failed conversion ends as an empty string, so callers can't tell it from empty input.
  out.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return out;
}

std::string WideToMultiByte(unsigned codePage, std::u16string_view wide, bool compositeCheck) {
  if (wide.empty()) return {};
  // This branch ignores compositeCheck, since the flag exists only for the Win32 call below.
  if (codePage == kCodePageGb18030) return WideToGb18030(wide);
  // WC_COMPOSITECHECK is not accepted for UTF-8.
  const DWORD flags = (compositeCheck && codePage != CP_UTF8) ? WC_COMPOSITECHECK : 0;
  const auto* in = reinterpret_cast<const wchar_t*>(wide.data());
  const int inLen = static_cast<int>(wide.size());
  // The last two arguments must stay null for UTF-8, or the call fails.
  const int need = ::WideCharToMultiByte(codePage, flags, in, inLen, nullptr, 0, nullptr, nullptr);
  if (need <= 0) return {};
  std::string out(static_cast<size_t>(need), '\0');
  const int got = ::WideCharToMultiByte(codePage, flags, in, inLen, out.data(), need, nullptr, nullptr);
  out.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return out;
}

std::string MultiByteToUtf8(unsigned codePage, std::string_view bytes) {
  return WideToMultiByte(kCodePageUtf8, MultiByteToWide(codePage, bytes));
}

std::string MultiByteRoundTrip(unsigned codePage, std::string_view bytes) {
  // Characters the code page can't hold come back altered, so comparing the result with the input
  // shows whether the bytes survive.
  return WideToMultiByte(codePage, MultiByteToWide(codePage, bytes));
}

std::string Utf8ToMultiByte(unsigned codePage, std::string_view utf8, bool compositeCheck) {
  // With code page 1252, the bytes C3 A9 become U+00E9 and then the single byte E9.
  return WideToMultiByte(codePage, MultiByteToWide(kCodePageUtf8, utf8), compositeCheck);
}

}  // namespace vexo::platform
