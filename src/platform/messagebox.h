// Questions to the user.
#pragma once

#include <string_view>

namespace vexo::platform {

// Shows a message box with Yes and No buttons; true when the user picks Yes.
bool AskYesNo(std::string_view gbkText, std::string_view gbkCaption);

}  // namespace vexo::platform
