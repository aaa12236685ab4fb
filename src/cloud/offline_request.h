// The add_task request of the offline-download service and the table of its
// answers: what the client sends and what each known error text means.
#pragma once

#include <string>
#include <string_view>

#include "web/text.h"

namespace vexo {

// Captcha ids and typed texts go out as they are; the folder and the link are
// percent-encoded over their own GBK bytes.
Text AddTaskUrl(std::string_view loginToken);
// With `typedCaptcha` empty the first form (method, app_id, save_path,
// source_url); otherwise the captcha form, which ends with the typed text and
// `vcode`. `stamp` is the millisecond NowStamp.
Text AddTaskBody(std::string_view link, std::string_view typedCaptcha, std::string_view vcode,
                 std::string_view stamp);

// What an add_task answer says, its double quotes already deleted.
struct AddTaskAnswer {
  Text errorText;  // empty when the answer names none
  Text vcode;      // the captcha id, empty when none
};
AddTaskAnswer ReadAddTaskAnswer(std::string_view answerWithoutQuotes);
// The captcha picture's address on the offline captcha host.
Text OfflineCaptchaUrl(std::string_view answerWithoutQuotes);

enum class AddTaskStep {
  ShowLoginPage,  // no permission: the login page, then hide the box
  HideLater,      // a refusal the user has to act on
  ShowCaptcha,    // the enlarged box with the captcha row
  ShowVideoPage,  // accepted (or no answer at all): the cloud video list
  KeepWaiting,    // an unknown error text: the box keeps its waiting text
};

struct AddTaskOutcome {
  std::string_view errorText;
  std::string_view message;  // empty: the caption stays as it is
  AddTaskStep step;
};

// The row of the answer table for an error text, compared exactly.
const AddTaskOutcome& AddTaskOutcomeFor(std::string_view errorText);

// Height of the prompt box with its captcha row uncovered.
inline constexpr int kPromptCaptchaHeight = 79;

}  // namespace vexo
