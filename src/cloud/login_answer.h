// What the client makes of the passport's login answer.
#pragma once

#include <string_view>

#include "web/text.h"

namespace vexo {

enum class LoginOutcome {
  kSignedIn,       // tokens cleared, search page, account remembered, button disabled
  kRefused,        // the message alone
  kCaptchaNeeded,  // uncover the captcha row, show the message, fetch a captcha
};

struct LoginAnswer {
  std::string_view code;
  std::string_view message;  // for 提示框提示标签
  LoginOutcome outcome;
};

// The error code of a login answer: between "error=" and the next "'".
Text LoginErrorCode(std::string_view answer);
// The table's row for a code; nullptr for a code the table does not know
// (the empty one included), which leaves the prompt as it is.
const LoginAnswer* FindLoginAnswer(std::string_view code);

}  // namespace vexo
