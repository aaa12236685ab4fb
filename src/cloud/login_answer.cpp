/*
 * Cuts the error code out of a login answer and finds its row in a fixed table, which pairs the
 * message with the outcome to act on.
 */
#include "cloud/login_answer.h"

#include "web/extract.h"

namespace vexo {
namespace {

constexpr const char* kWrongAccount = "帐号错误！请检查你的帐号是否正确？";

constexpr LoginAnswer kLoginAnswers[] = {
    {"0", "恭喜！登录成功......！", LoginOutcome::kSignedIn},
    {"1", kWrongAccount, LoginOutcome::kRefused},
    {"2", kWrongAccount, LoginOutcome::kRefused},
    {"4", "密码错误！请确认你的密码是否正确？", LoginOutcome::kRefused},
    {"6", "验证码输入错误！请重新输入！", LoginOutcome::kRefused},
    {"257", "需要输入验证码才能登录帐户！", LoginOutcome::kCaptchaNeeded},
};

}  // namespace

Text LoginErrorCode(std::string_view answer) {
  return TextBetween(answer, "error=", "'");
}

// The result points into the static table. Codes match as whole texts: "25" does not find "257".
const LoginAnswer* FindLoginAnswer(std::string_view code) {
  for (const LoginAnswer& row : kLoginAnswers)
    if (row.code == code) return &row;
  return nullptr;
}

}  // namespace vexo
