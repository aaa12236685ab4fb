// An experiment beside the start-up benchmark: the floor program's steps in
// the client's own image, that is all of the client's code, static objects,
// resources, imports and delay imports, with the client's entry linked in
// but never run. Against the floor program it shows what the client's image
// costs before the program's first line ("program entered") and until its
// window is visible. Timed in the client's place:
//   bench_startup <rounds> bench_startup_image.exe bench_startup_bare.exe bench_startup_floor.exe
#include <windows.h>

#include "platform/startup_trace.h"
#include "program/program.h"
#include "startup_floor_window.h"

// Never called; referenced, so that the link takes in the whole client.
int (*volatile vexoKeptEntry)() = &vexo::RunProgram;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  vexo::platform::NoteStartupStep("program entered");
  return vexo::bench::RunFloorWindow(instance);
}
