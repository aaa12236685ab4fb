// The client's entry: no command line, no console.
#include <windows.h>

#include "program/program.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return vexo::RunProgram(); }
