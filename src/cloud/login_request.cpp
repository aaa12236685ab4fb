/*
 * Builds the addresses and form bodies of the passport exchange as plain strings; nothing here
 * sends a request or keeps state. A login takes its token from the answer to LoginTokenUrl and
 * posts LoginBody to LoginUrl. When a captcha is wanted, CaptchaCodeUrl asks for a code string,
 * CaptchaImageUrl shows its picture, and LoginVerifyPart carries the same code string into the
 * next LoginBody.
 */
#include "cloud/login_request.h"

#include "app/hosts.h"
#include "web/encoding.h"

namespace vexo {
namespace {

Text Passport(std::string_view path) {
  return "https://" + Text(hosts::PassportHost) + Text(path);
}

// A host inside an encoded address: a port's colon is encoded like the rest.
Text EncodedHost(std::string_view host) {
  return UrlEncode(host, true, false);
}

}  // namespace

Text LoginTokenUrl() {
  return Passport("/v2/api/?getapi&class=login&tpl=mn&tangram=true");
}

Text LoginUrl() {
  return Passport("/v2/api/?login");
}

Text CaptchaCodeUrl(std::string_view token, std::string_view stamp) {
  return Passport("/v2/?reggetcodestr&token=") + Text(token) + "&tpl=netdisk&apiver=v3&tt=" + Text(stamp);
}

Text CaptchaImageUrl(std::string_view codeString) {
  return Passport("/cgi-bin/genimage?captchaservice") + Text(codeString);
}

Text RegistrationUrl() {
  // This whole address is the value of the outer url= field, so it is encoded once, and the
  // address inside its own u= field twice: "%253A" decodes to "%3A" and only then to ":". The
  // site's host therefore passes through the encoder twice as well.
  const Text registration = "https%3A%2F%2F" + EncodedHost(hosts::PassportHost) +
                            "%2Fv2%2F%3Freg%26regType%3D1%26tpl%3Dmn%26u%3Dhttp%253A%252F%252F" +
                            UrlEncode(EncodedHost(hosts::VendorSite), true, false) + "%252F";
  return "http://" + Text(hosts::PortalHost) + "/ulink?url=" + registration + "&";
}

// The result starts with "&" because LoginBody inserts it as it stands. The code string is passed
// without the "captchaservice" prefix, which is added here just as in CaptchaImageUrl.
Text LoginVerifyPart(std::string_view typedCaptcha, std::string_view codeString) {
  // Encoded like the form's other fields: a typed "&" or "=" must not start a field of its own.
  return "&verifycode=" + UrlEncode(typedCaptcha) + "&codestring=captchaservice" + Text(codeString);
}

Text LoginBody(const LoginForm& form) {
  // Already percent-encoded, so LoginBody appends it as is; encoding it again would turn "%2F"
  // into "%252F".
  const Text jumpPage =
      "http%3A%2F%2F" + EncodedHost(hosts::PortalHost) + "%2Fcache%2Fuser%2Fhtml%2Fjump.html";
  Text body;
  body += "ppui_logintime=" + form.loginTime;
  body += "&charset=utf-8&token=" + form.token;
  body += "&isPhone=false&index=0&u=&safeflg=0&staticpage=" + jumpPage;
  body += "&loginType=1&tpl=mn&callback=parent.bdPass.api.login._postCallback&username=" +
          UrlEncode(form.userName);
  body += "&password=" + UrlEncode(form.password);
  // Empty on a first attempt, which leaves the password followed directly by "&tt=".
  body += form.verifyPart;
  body += "&tt=" + form.stamp;
  return body;
}

}  // namespace vexo
