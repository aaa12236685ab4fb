// Start-up timing for the start-up benchmark (bench/startup_launch.cpp). When
// the environment variable VEXO_STARTUP_TRACE names a file, every step of the
// start-up notes the time of its end, and the notes go to that file in one
// write once the start-up is over. Without it each call returns at once and
// nothing is written.
#pragma once

namespace vexo::platform {

inline constexpr const char* kStartupTraceVariable = "VEXO_STARTUP_TRACE";

// Notes that `step` (a literal: it is kept, not copied) has just ended.
void NoteStartupStep(const char* step);
// Writes the notes, a line "<steady-clock nanoseconds> <step>" each, and
// notes nothing more.
void EndStartupTrace();

}  // namespace vexo::platform
