// The process's cookie store on the libcurl build: one bounded jar, standing
// in for the platform's store.
#include "web/cookie_jar.h"

namespace vexo::http {
namespace {

CookieJar& ProcessJar() {
  static CookieJar jar;
  return jar;
}

}  // namespace

Text StoredCookieLine(const Address& to) {
  return ProcessJar().CookieLine(to);
}

void KeepCookies(const Address& from, const std::vector<Text>& setCookies) {
  ProcessJar().Keep(from, setCookies);
}

}  // namespace vexo::http
