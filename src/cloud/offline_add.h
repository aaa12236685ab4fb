// Handing a link to the offline-download service.
#pragma once

#include <string_view>

namespace vexo {

// Worker body: posts CurrentLink to add_task and reports the outcome in the
// prompt box. The caller sets CurrentLink and shows the box with its own
// waiting text first.
void AddTaskJob();

// 提交BN, and Enter in 提交验证码: sends the typed captcha with the link again.
void SubmitOfflineCaptcha();

// The callers' way in (search results, favourites): the link, the prompt box
// with the waiting text, and AddTaskJob on a worker.
void StartAddTask(std::string_view link, std::string_view waitingText);

}  // namespace vexo
