// Questions to the user.
#pragma once

#include <string_view>

namespace vexo::platform {

// Shows a message box with Yes and No buttons; true when the user picks Yes.
bool AskYesNo(std::string_view gbkText, std::string_view gbkCaption);
// The same question without an owner window and with the information icon:
// asked from a worker, it blocks only that worker.
bool AskYesNoUnowned(std::string_view gbkText, std::string_view gbkCaption);
// Tells the user something that went wrong, with an OK button, the warning
// icon and no owner window (blocks only the calling thread).
void TellUnowned(std::string_view gbkText, std::string_view gbkCaption);

}  // namespace vexo::platform
