// What the real client holds, read from outside while it runs: memory,
// threads, open files and sockets from its Linux process (/proc, through
// Wine's Z: drive), windows counted from outside, and its GDI, USER, WinINet
// and COM counts from its own tally (ui/win32/test_queries.h: Windows' counts
// answer 0 under Wine). The long runs (soak, chaos) read it every few rounds,
// print it as a table and draw it.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vexo::e2e {

// A whole number from the environment, or the fallback when unset or not above 0.
int EnvNumber(const char* name, int fallback);

// One reading; the columns of the table, in its order.
struct Reading {
  int round = 0;
  std::vector<long> values;
};

struct Column {
  const char* name;
  // Growth from the reading after the first rounds to the last that is
  // still no leak: a thread or socket that is in its last call, a picture
  // or font cached once more. Memory in KB.
  long allowance;
};
extern const std::vector<Column> kColumns;

// The Linux process of the running program (Wine shows its command line as
// the program's Windows path, here one inside this build, in this prefix);
// 0 when there is none.
int HostPidOf(const std::wstring& program);
// Every window of the process: top-level ones (shown or not) with all their
// children, and message-only ones.
long WindowsOf(DWORD process);
// The client's own count of one kind of object (platform/live_objects.h); -1 when it did not answer.
long AskLiveCount(HWND main, int kind);
// Every column of kColumns for the client with this Linux and Windows process and main window.
Reading ReadClient(int round, int hostPid, DWORD process, HWND main);

// Each series in a panel of its own, scaled from its smallest to its largest
// reading; the dotted line marks the end of the first rounds.
bool DrawChart(const std::vector<Reading>& readings, int settledRound, const std::filesystem::path& file);
// The cells padded to one width, for a table that reads as columns.
std::string Row(const std::vector<std::string>& cells);
// False (with the column, the readings and the growth in `why`) when a
// column grew by more than its allowance after the reading of `settled`.
bool CountsFlat(const std::vector<Reading>& readings, int settled, std::string* why);

}  // namespace vexo::e2e
