#include "cloud/offline_session.h"

#include <mutex>

#include "app/globals.h"
#include "web/cookies.h"
#include "web/http.h"

namespace vexo {
namespace {

// Serialises the read-merge-replace of SessionCookies by the cloud requests.
std::mutex& CookieMergeMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

Text PostWithSessionCookies(std::string_view url, std::string_view formBody) {
  const Text sent = SessionCookies.Get();
  Text jar = sent;
  Text fresh;
  Text answer = HttpFetchText(url, {.method = 1, .formBody = formBody, .cookies = &jar, .newCookies = &fresh});
  std::lock_guard lock(CookieMergeMutex());
  Text current = SessionCookies.Get();
  if (current == sent) {
    SessionCookies.Set(jar);
  } else {
    // Another request or a login replaced the cookies meanwhile: add this
    // answer's own cookies to what is there now.
    CookieMerge(current, fresh);
    SessionCookies.Set(current);
  }
  return answer;
}

}  // namespace vexo
