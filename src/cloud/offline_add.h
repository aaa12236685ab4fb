// Handing a link to the offline-download service.
#pragma once

#include <string_view>

#include "web/text.h"

namespace vexo {

// Worker body: posts `link` to add_task and reports the outcome in the
// prompt box.
void AddTaskJob(const Text& link);
// Starts AddTaskJob on a worker with the link now in CurrentLink. The caller
// sets CurrentLink and shows the box with its own waiting text first.
void StartAddTaskJob();

// 提交BN, and Enter in 提交验证码: sends the typed captcha with the link of
// the add that asked for it.
void SubmitOfflineCaptcha();

// The callers' way in (search results, favourites): the link, the prompt box
// with the waiting text, and AddTaskJob on a worker.
void StartAddTask(std::string_view link, std::string_view waitingText);

}  // namespace vexo
