// The process's cookie store on Windows is WinINet's own, which the embedded
// browser shares. The wire requests never touch it themselves
// (INTERNET_FLAG_NO_COOKIES): the routine reads it for each hop and writes an
// answer's cookies only once the answer is taken, within a browser's bounds,
// since WinINet sets none of its own under Wine.
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <set>

#include "platform/codepage.h"
#include "web/cookie_jar.h"

namespace vexo::http {
namespace {

std::wstring Wide(std::string_view gbk) {
  const std::u16string wide = platform::MultiByteToWide(platform::kCodePageGbk, gbk);
  return std::wstring(wide.begin(), wide.end());
}

std::wstring UrlOf(const Address& at) {
  return Wide(std::string(at.secure ? "https://" : "http://") + at.host + ":" + std::to_string(at.port) +
              at.object);
}

std::string CookieText(const std::wstring& url) {
  DWORD size = 0;
  if (!InternetGetCookieExW(url.c_str(), nullptr, nullptr, &size, INTERNET_COOKIE_HTTPONLY, nullptr) ||
      size == 0)
    return {};
  std::wstring text(size + 1, L'\0');  // characters or bytes: room for either
  size = static_cast<DWORD>(text.size());
  if (!InternetGetCookieExW(url.c_str(), nullptr, text.data(), &size, INTERNET_COOKIE_HTTPONLY, nullptr))
    return {};
  if (const auto zero = text.find(L'\0'); zero != std::wstring::npos) text.resize(zero);
  return platform::WideToMultiByte(platform::kCodePageGbk, std::u16string(text.begin(), text.end()));
}

}  // namespace

Text StoredCookieLine(const Address& to) {
  return CookieText(UrlOf(to));
}

void KeepCookies(const Address& from, const std::vector<Text>& setCookies) {
  const std::wstring url = UrlOf(from);
  std::set<Text> names;
  for (const Text& entry : Split(CookieText(url), ";"))
    names.insert(Text(TrimView(std::string_view(entry).substr(0, entry.find('=')))));
  for (const Text& setCookie : setCookies) {
    const std::string_view pair = std::string_view(setCookie).substr(0, setCookie.find(';'));
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos || pair.size() - 1 > kMaxCookieBytes) continue;
    if (HasControlCharacter(setCookie)) continue;
    // WinINet keeps a cookie for a public suffix: refused here first.
    if (const Text domain = DomainAttribute(setCookie); !domain.empty() && !DomainAllowed(from.host, domain))
      continue;
    const Text name(TrimView(pair.substr(0, equals)));
    if (name.empty()) continue;
    const bool known = names.contains(name);
    // A new name past the host's bound is not kept; a known one may change or go.
    // No count over all hosts: the store expires and drops cookies itself, so such a
    // count would only grow and in the end refuse every new cookie.
    if (!known && names.size() >= kMaxCookiesPerHost) continue;
    if (InternetSetCookieExW(url.c_str(), nullptr, Wide(setCookie).c_str(), INTERNET_COOKIE_HTTPONLY, 0) &&
        !known)
      names.insert(name);
  }
}

}  // namespace vexo::http
