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

// True for a plain file name that names one ordinary file of the run
// directory and no other: not empty, no path separator, drive or stream part
// (":"), no character Windows refuses in names, no trailing dot or space
// (Windows drops them), no "~" before a digit (it could be another file's
// 8.3 short name), no device name (CON, NUL, COM1... with any extension), and
// not the updater itself in any spelling. ".." inside a name is fine.
bool IsPlainProgramName(std::string_view name);

// A file in the running program's folder.
Text RunDirectoryFile(std::string_view fileName);

}  // namespace vexo
