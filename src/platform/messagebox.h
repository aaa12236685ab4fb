// Questions to the user.
#pragma once

#include <string_view>

namespace vexo::platform {

// Shows a message box with Yes and No buttons; true when the user picks Yes.
bool AskYesNo(std::string_view gbkText, std::string_view gbkCaption);
// A question before something that cannot be undone: the warning icon, and
// No as the default button, so that a stray Enter keeps the data.
bool AskYesNoDefaultNo(std::string_view gbkText, std::string_view gbkCaption);
// The same question as AskYesNo without an owner window and with the information icon:
// asked from a worker, it blocks only that worker.
bool AskYesNoUnowned(std::string_view gbkText, std::string_view gbkCaption);
// Tells the user something that went wrong, with an OK button, the warning
// icon and no owner window (blocks only the calling thread).
void TellUnowned(std::string_view gbkText, std::string_view gbkCaption);

}  // namespace vexo::platform
