// The program: globals, the main window with every handler bound, the loop.
#pragma once

namespace vexo {

// Binds the shell's handlers to the main window form (before it is loaded).
void BindMainWindowHandlers();

// The program entry's work: returns the exit code (0).
int RunProgram();

}  // namespace vexo
