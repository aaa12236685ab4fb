// The vendor's update bulletin: a web page with fields of the form
// "名称：[...]", read by the client's update check and by the updater.
#pragma once

#include "web/text.h"

namespace vexo {

struct Bulletin {
  Text name;     // file name of the new executable, without ".exe"
  Text version;  // the new version text
  Text status;   // "1": the software is suspended
  Text address;  // download address of the new executable
  Text notes;    // the change notes, as page markup
};

// The bulletin's text: BulletinUrl fetched (a plain GET) and read as UTF-8.
Text FetchBulletinText();
// The five fields cut out of a bulletin text; a missing field is empty.
Bulletin ParseBulletin(std::string_view text);

// The updater the client writes out and starts, in the client's run directory.
inline constexpr const char* kUpdaterFileName = "Updata.exe";

// True for a plain file name: not empty, no path separator, no drive part,
// no "..", and not a name that would replace the updater itself.
bool IsPlainProgramName(std::string_view name);

// A file in the running program's folder.
Text RunDirectoryFile(std::string_view fileName);

}  // namespace vexo
