// The add_task request of the offline-download service and the table of its
// answers: what the client sends and what each known error text means.
#pragma once

#include <string>
#include <string_view>

#include "web/text.h"

namespace vexo {

// Captcha ids go out as they are; the folder, the link and the typed captcha
// are percent-encoded over their own GBK bytes.
Text AddTaskUrl(std::string_view loginToken);
// With `typedCaptcha` empty the first form (method, app_id, save_path,
// source_url); otherwise the captcha form, which ends with the typed text and
// `vcode`. `stamp` is the millisecond NowStamp. A typed "&", "=" or "%" stays
// inside its field; letters and digits go out unchanged.
Text AddTaskBody(std::string_view link, std::string_view typedCaptcha, std::string_view vcode,
                 std::string_view stamp);

// What an add_task answer says.
struct AddTaskAnswer {
  Text errorText;          // empty when the answer names none
  Text vcode;              // the captcha id, empty when none
  bool hasTaskId = false;  // the service names the task it made
};
// The answer as HttpFetchText gives it (GBK), read as the JSON object it is,
// whatever the order of its members. An answer that is not a JSON object
// says nothing: no error text and no task, a failure.
AddTaskAnswer ReadAddTaskAnswer(std::string_view answer);
// The captcha picture's address on the offline captcha host.
Text OfflineCaptchaUrl(std::string_view answerWithoutQuotes);

enum class AddTaskStep {
  ShowLoginPage,  // no permission: the login page, then hide the box
  HideLater,      // a refusal the user has to act on
  ShowCaptcha,    // the enlarged box with the captcha row
  ShowVideoPage,  // accepted: the cloud video list
  ReportFailure,  // no answer, or one the client does not know: the page stays
};

// What the user reads when the task was not added for a reason the service
// does not name in a known way.
inline constexpr const char* kAddTaskFailedText = "加入百度云失败,请稍后再试！";

struct AddTaskOutcome {
  std::string_view errorText;
  std::string_view message;  // empty: the caption stays as it is
  AddTaskStep step;
};

// The row of the answer table for an error text, compared exactly. Without an
// error text the task counts as added only when the answer names it: an empty
// answer (no network, an error status) is a failure, not a success.
const AddTaskOutcome& AddTaskOutcomeFor(const AddTaskAnswer& answer);

// Height of the prompt box with its captcha row uncovered.
inline constexpr int kPromptCaptchaHeight = 79;

}  // namespace vexo
