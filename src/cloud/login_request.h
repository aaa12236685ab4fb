// The passport's addresses and the login form, piece by piece.
#pragma once

#include <string_view>

#include "web/text.h"

namespace vexo {

Text LoginTokenUrl();
Text LoginUrl();
Text CaptchaCodeUrl(std::string_view token, std::string_view stamp);
Text CaptchaImageUrl(std::string_view codeString);
// The registration page, through the portal's link service.
Text RegistrationUrl();

// The captcha part of a retry: the typed captcha percent-encoded (letters and
// digits unchanged), and the code string of the captcha that was shown.
Text LoginVerifyPart(std::string_view typedCaptcha, std::string_view codeString);

struct LoginForm {
  Text loginTime;   // RandomDigits(5)
  Text token;       // LoginToken
  Text userName;    // as typed (GBK)
  Text password;    // as typed (GBK)
  Text verifyPart;  // empty on a first attempt
  Text stamp;       // NowStamp, millisecond form
};

// The form body with its fields in the service's order. The user name and
// password travel as UTF-8, percent-encoded, as the body's own
// "charset=utf-8" says, so that "&", "=", "+", "%" and Chinese arrive whole.
Text LoginBody(const LoginForm& form);

}  // namespace vexo
