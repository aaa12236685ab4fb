// The shell's folders and links. Folder texts are path texts (GBK, and
// GB18030's codes beyond it, see files.h), without a trailing separator, and
// empty when the shell cannot name the folder.
#pragma once

#include <string>
#include <string_view>

namespace vexo::platform {

// The user's documents folder (the shell's personal folder, not application data).
std::string DocumentsFolder();
// The user's desktop folder (the desktop-directory folder).
std::string DesktopFolder();
// Writes a shortcut file at linkPath pointing at targetPath, replacing one
// that exists; no arguments, description, working folder or hot key.
bool CreateShortcut(std::string_view linkPath, std::string_view targetPath);
// Opens the address with the user's default browser.
bool OpenInBrowser(std::string_view address);

}  // namespace vexo::platform
