// The running program: its own file, other programs, its end.
#pragma once

#include <string>
#include <string_view>

namespace vexo::platform {

// The folder of the program file, without a trailing separator (a path text, files.h).
std::string ProgramFolder();
// The program file's name with extension, without folder (a path text).
std::string ProgramFileName();
// Starts a program file without waiting for it. The Linux build records the
// path in VEXO_STARTED_LOG instead when that is set (tests start nothing).
bool StartProgram(std::string_view gbkPath);
// Starts a program file and tells whether it got going: true once it waits
// for input in its window's message loop, or still runs after `waitMs`
// without one; false when it cannot be started or ends before either (a
// program that cannot load, say). The Linux build cannot see windows: there
// the program must still run after `waitMs`; with VEXO_STARTED_LOG set it
// only records the path, as StartProgram does.
bool StartProgramConfirmed(std::string_view gbkPath, int waitMs);
// Ends every other process whose program file is exactly this file (full
// path, not merely the same name) and waits a little for each to go; the
// number of processes ended.
int EndProcessesOfFile(std::string_view gbkPath);
// Ends the own process at once, without running handlers or destructors.
[[noreturn]] void EndProcess(int exitCode);

}  // namespace vexo::platform
