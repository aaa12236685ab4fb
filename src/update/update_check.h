// The client's update check: ten seconds after start it reads the vendor's
// bulletin once and, on another version and the user's consent, writes out
// and starts the updater and ends.
#pragma once

namespace vexo {

class MainWindow;

inline constexpr const char* kUpdateQuestion = "检测到有新版本,是否更新?";
inline constexpr const char* kUpdateCaption = "提示:";

// The first tick of 时钟1: starts the job, removes a leftover updater, stops the timer.
void StartUpdateCheck();
void UpdateCheckJob();

void BindUpdateCheck(MainWindow& form);

}  // namespace vexo
