// The running program: its own file, other programs, its end.
#pragma once

#include <string>
#include <string_view>

namespace vexo::platform {

// The folder of the program file, without a trailing separator (a path text, files.h).
std::string ProgramFolder();
// The program file's name with extension, without folder (a path text).
std::string ProgramFileName();
// Starts a program file without waiting for it.
bool StartProgram(std::string_view gbkPath);
// Ends the own process at once, without running handlers or destructors.
[[noreturn]] void EndProcess(int exitCode);

}  // namespace vexo::platform
