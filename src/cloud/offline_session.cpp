#include "cloud/offline_session.h"

#include "app/globals.h"
#include "web/cookies.h"
#include "web/http.h"

namespace vexo {

Text PostWithSessionCookies(std::string_view url, std::string_view formBody) {
  const Text sent = SessionCookies.Get();
  Text jar = sent;
  Text fresh;
  Text answer = HttpFetchText(url, {.method = 1, .formBody = formBody, .cookies = &jar, .newCookies = &fresh});
  // One step under the text's own lock, so that a login replacing the
  // cookies meanwhile is never written over.
  SessionCookies.Update([&](std::string& current) {
    if (current == sent) {
      current = jar;
    } else {
      // Another request or a login replaced the cookies meanwhile: add this
      // answer's own cookies to what is there now.
      CookieMerge(current, fresh);
    }
  });
  return answer;
}

}  // namespace vexo
