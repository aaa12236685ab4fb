// The clipboard, holding text.
#pragma once

#include <string>
#include <string_view>

namespace vexo::platform {

// Replaces the clipboard's content with the GBK text.
bool SetClipboardText(std::string_view gbkText);
// The clipboard's text as GBK; empty when it holds none.
std::string GetClipboardText();

}  // namespace vexo::platform
