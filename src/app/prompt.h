// The prompt box through which every job reports progress and outcomes, and
// the placeholder behaviour of the two input boxes.
#pragma once

#include "ui/text_box.h"

namespace vexo {

inline constexpr const char* kSearchPlaceholder = "请输入搜索内容";
inline constexpr const char* kCloudPlayPlaceholder = "支持磁力链/ED2K/迅雷/旋风/快车/http/mms/rtsp链接";

// Height of the prompt box with its message row alone.
inline constexpr int kPromptHeight = 40;
// How long a finished message stays before the box hides.
inline constexpr int kPromptHideDelayMs = 1500;
// ShowPrompt places the box this far right of and below the search box's
// own place, read as window coordinates (208, 199 of the main window).
inline constexpr int kPromptOffset = 180;

// Shows the prompt box at its place; its height and caption stay as they are.
void ShowPrompt();
// Back to the message row alone, 1.5 s of events, then hidden.
void HidePromptLater();

// Placeholder handlers: a press empties the box and makes its text black;
// leaving it empty brings back the grey placeholder.
void PlaceholderMouseDown(ui::TextBox& box);
void PlaceholderFocusLost(ui::TextBox& box, const char* placeholder);

}  // namespace vexo
