// The client's update check: ten seconds after start it reads the vendor's
// bulletin once and, on another version and the user's consent, writes out
// and starts the updater and ends.
#pragma once

namespace vexo {

class MainWindow;

inline constexpr const char* kUpdateQuestion = "检测到有新版本,是否更新?";
inline constexpr const char* kUpdateCaption = "提示:";
// Told when the updater cannot be put in the program's folder or started;
// the path of the updater file goes between the parts.
inline constexpr const char* kUpdaterNotWritten = "无法写入更新程序：";
inline constexpr const char* kUpdaterNotWrittenWhy =
    "\r\n程序所在的文件夹不可写入（或其中的 Updata.exe 无法替换），本次不能更新。"
    "请将程序移到可写入的文件夹，或以管理员身份运行后再试。";
inline constexpr const char* kUpdaterNotStarted = "无法启动更新程序：";

// The first tick of 时钟1: starts the job, removes a leftover updater, stops the timer.
void StartUpdateCheck();
void UpdateCheckJob();

void BindUpdateCheck(MainWindow& form);

}  // namespace vexo
