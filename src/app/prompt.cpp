/*
 * Shows and hides the form's prompt box, and swaps an input box between placeholder and typed text
 * through its content and colour alone.
 */
#include "app/prompt.h"

#include "app/main_window.h"
#include "ui/window_thread.h"

namespace vexo {

void ShowPrompt() {
  MainWindow& form = MainForm();
  form.提示框.Move(form.搜索内容框.Left() + kPromptOffset, form.搜索内容框.Top() + kPromptOffset);
  form.提示框.Show();
}

void HidePromptLater() {
  MainWindow& form = MainForm();
  // Shrunk before the wait, so the closing message stands at single-row height.
  form.提示框.SetHeight(kPromptHeight);
  ui::DelayWithEvents(kPromptHideDelayMs);
  form.提示框.Hide();
}

void PlaceholderMouseDown(ui::TextBox& box) {
  box.SetText("");
  box.SetTextColor(ui::kBlack);
}

void PlaceholderFocusLost(ui::TextBox& box, const char* placeholder) {
  if (!box.Text().empty()) return;
  box.SetTextColor(ui::kPlaceholderGrey);
  box.SetText(placeholder);
}

}  // namespace vexo
