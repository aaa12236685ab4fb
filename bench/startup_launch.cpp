// Start-up of the client against two yardsticks of the same toolchain: the
// bare window, and the floor program (the bare window with the client's
// manifest, comctl32 and ole32 set up: the floor for any program built from
// the common controls). The three are started from here in rounds, in a
// rotating order, under one warm wineserver, and each is timed from
// CreateProcess until its top-level window is visible (polled) and until its
// window thread first waits for input (WaitForInputIdle). All three note the
// time of each of their start-up steps in a trace file that this program
// names in VEXO_STARTUP_TRACE: where the client's steps stand against the
// yardsticks' ("program entered": what the loader and the runtime took before
// each program ran). Figures only; asserts nothing.
#include <windows.h>
// after windows.h
#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultRounds = 20;
constexpr DWORD kRunLimitMs = 10000;
// The client's window and the yardsticks' are 700 x 455; smaller top-level
// windows (tool tips, helper windows of the controls) are not the window.
constexpr int kMinimumWidth = 300;

long long NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

double Ms(long long ns) {
  return static_cast<double>(ns) / 1e6;
}

std::wstring Widen(const char* text) {
  std::wstring wide;
  for (const char* p = text; *p; ++p) wide += static_cast<wchar_t>(static_cast<unsigned char>(*p));
  return wide;
}

// A build path (a Unix path under Wine) in the form CreateProcess takes.
std::wstring WindowsPath(const char* path) {
  using ToDos = wchar_t*(__cdecl*)(const char*);
  auto toDos = reinterpret_cast<ToDos>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
  if (path[0] != '/' || !toDos) return Widen(path);
  wchar_t* dos = toDos(path);
  if (!dos) return Widen(path);
  std::wstring result = dos;
  HeapFree(GetProcessHeap(), 0, dos);
  return result;
}

// The process's top-level window is visible: no tool tip or helper window, but
// one at least kMinimumWidth wide.
struct Watch {
  DWORD pid = 0;
  bool shown = false;
};

BOOL CALLBACK FindShown(HWND hwnd, LPARAM param) {
  auto* watch = reinterpret_cast<Watch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != watch->pid || !IsWindowVisible(hwnd)) return TRUE;
  RECT rc;
  if (!GetWindowRect(hwnd, &rc) || rc.right - rc.left < kMinimumWidth) return TRUE;
  watch->shown = true;
  return FALSE;
}

struct Step {
  std::string name;
  double ms;  // since CreateProcess
};

struct Run {
  bool ok = false;
  double visibleMs = 0;
  double readyMs = 0;
  std::vector<Step> steps;
};

std::wstring TracePath() {
  wchar_t temp[MAX_PATH];
  const DWORD n = GetTempPathW(MAX_PATH, temp);
  return std::wstring(temp, n) + L"vexo-startup-trace.txt";
}

// Lines "<steady-clock ns> <step>", as all three programs write them.
std::vector<Step> ReadTrace(const std::wstring& path, long long launchNs) {
  std::vector<Step> steps;
  FILE* f = _wfopen(path.c_str(), L"r");
  if (!f) return steps;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    char* rest = nullptr;
    const long long ns = std::strtoll(line, &rest, 10);
    if (!rest || *rest != ' ') continue;
    std::string name(rest + 1);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    steps.push_back({name, Ms(ns - launchNs)});
  }
  std::fclose(f);
  return steps;
}

Run Launch(const std::wstring& exe, bool traced) {
  Run run;
  const std::wstring trace = TracePath();
  DeleteFileW(trace.c_str());
  SetEnvironmentVariableW(L"VEXO_STARTUP_TRACE", traced ? trace.c_str() : nullptr);
  std::wstring folder = exe.substr(0, exe.find_last_of(L"\\/"));
  std::wstring commandLine = L"\"" + exe + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  const long long launchNs = NowNs();
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                      &startup, &info))
    return run;
  Watch watch{info.dwProcessId, false};
  long long shownNs = 0;
  CloseHandle(info.hThread);
  std::atomic<long long> readyNs{0};
  std::thread idle([&] {
    if (WaitForInputIdle(info.hProcess, kRunLimitMs) == 0) readyNs = NowNs();
  });
  const long long deadline = launchNs + static_cast<long long>(kRunLimitMs) * 1000000;
  // Polled every millisecond: Wine delivers no WinEvents of other processes.
  while (!shownNs && NowNs() < deadline) {
    EnumWindows(FindShown, reinterpret_cast<LPARAM>(&watch));
    if (watch.shown) {
      shownNs = NowNs();
      break;
    }
    if (WaitForSingleObject(info.hProcess, 1) == WAIT_OBJECT_0) break;
  }
  idle.join();
  // The client has written its trace before its message loop first waits,
  // that is before the input-idle wait above returned.
  TerminateProcess(info.hProcess, 0);
  WaitForSingleObject(info.hProcess, 10000);
  CloseHandle(info.hProcess);
  run.visibleMs = shownNs ? Ms(shownNs - launchNs) : -1;
  run.readyMs = readyNs ? Ms(readyNs - launchNs) : -1;
  if (!shownNs || !readyNs) return run;
  run.ok = true;
  if (traced) run.steps = ReadTrace(trace, launchNs);
  DeleteFileW(trace.c_str());
  return run;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Fastest(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

void PrintTrace(const char* who, const std::vector<Run>& runs) {
  // Steps in the order the first traced run wrote them; each the median over the runs.
  std::vector<std::string> order;
  std::map<std::string, std::vector<double>> times;
  for (const Run& r : runs) {
    for (const Step& s : r.steps) {
      if (!times.count(s.name)) order.push_back(s.name);
      times[s.name].push_back(s.ms);
    }
  }
  if (order.empty()) {
    std::printf("no start-up trace was written by the %s\n", who);
    return;
  }
  std::printf(
      "%s start-up steps, ms from CreateProcess (median over the runs; step = since the step before)\n", who);
  double before = 0;
  for (const std::string& name : order) {
    const double at = Median(times[name]);
    std::printf("  %-44s %8.1f  (+%.1f)\n", name.c_str(), at, at - before);
    before = at;
  }
}

// One program under test, with the figures of its counted runs.
struct Program {
  const char* name;
  std::wstring exe;
  std::vector<double> visible, ready;
  std::vector<Run> runs;
};

enum { kClient, kBare, kFloor, kPrograms };

// The client's figure over a yardstick's, one ratio per round.
struct Ratios {
  std::vector<double> visible, ready;
};

}  // namespace

// usage: bench_startup [rounds] [client.exe bare.exe floor.exe]
int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 0;
  if (rounds <= 0) {
    const char* env = std::getenv("VEXO_BENCH_PAIRS");
    rounds = env ? std::atoi(env) : 0;
  }
  if (rounds <= 0) rounds = kDefaultRounds;
  const bool named = argc > 4;
  Program programs[kPrograms] = {
      {"client", WindowsPath(named ? argv[2] : VEXO_CLIENT_EXE), {}, {}, {}},
      {"bare window", WindowsPath(named ? argv[3] : VEXO_BARE_EXE), {}, {}, {}},
      {"floor program", WindowsPath(named ? argv[4] : VEXO_FLOOR_EXE), {}, {}, {}},
  };

  timeBeginPeriod(1);
  // One of each first, not counted: the wineserver, the DLLs and the client's data folder warm up.
  for (const Program& p : programs) Launch(p.exe, false);
  // Every order of the three in turn, so that no program always follows
  // another (a plain rotation would keep each after the same one).
  int order[kPrograms] = {kClient, kBare, kFloor};
  Ratios toBare, toFloor;
  for (int i = 0; i < rounds; ++i) {
    Run runs[kPrograms];
    for (int k : order) runs[k] = Launch(programs[k].exe, true);
    std::next_permutation(std::begin(order), std::end(order));
    const Run& c = runs[kClient];
    const Run& b = runs[kBare];
    const Run& f = runs[kFloor];
    if (!c.ok || !b.ok || !f.ok) {
      std::printf(
          "round %2d: not measured (visible, idle: client %.1f %.1f, bare %.1f %.1f, floor %.1f %.1f; -1: "
          "never)\n",
          i + 1, c.visibleMs, c.readyMs, b.visibleMs, b.readyMs, f.visibleMs, f.readyMs);
      continue;
    }
    for (int k = 0; k < kPrograms; ++k) {
      programs[k].visible.push_back(runs[k].visibleMs);
      programs[k].ready.push_back(runs[k].readyMs);
      programs[k].runs.push_back(runs[k]);
    }
    toBare.visible.push_back(c.visibleMs / b.visibleMs);
    toBare.ready.push_back(c.readyMs / b.readyMs);
    toFloor.visible.push_back(c.visibleMs / f.visibleMs);
    toFloor.ready.push_back(c.readyMs / f.readyMs);
    std::printf("round %2d: visible, idle ms: client %7.1f %7.1f | bare %7.1f %7.1f | floor %7.1f %7.1f\n",
                i + 1, c.visibleMs, c.readyMs, b.visibleMs, b.readyMs, f.visibleMs, f.readyMs);
    std::fflush(stdout);
  }
  const Program& client = programs[kClient];
  if (client.visible.empty()) {
    std::puts("no round was measured");
    return 1;
  }
  std::printf("start-up, %zu rounds, ms from CreateProcess: median (fastest)\n", client.visible.size());
  auto figures = [&](const char* what, std::vector<double> Program::*of, std::vector<double> Ratios::*ratio) {
    std::printf("  %-17s client %7.1f (%6.1f)  bare %7.1f (%6.1f)  floor %7.1f (%6.1f)\n", what,
                Median(client.*of), Fastest(client.*of), Median(programs[kBare].*of),
                Fastest(programs[kBare].*of), Median(programs[kFloor].*of), Fastest(programs[kFloor].*of));
    std::printf("  %-17s client / bare %.2fx, client / floor %.2fx (median of the rounds' ratios)\n", "",
                Median(toBare.*ratio), Median(toFloor.*ratio));
  };
  figures("window visible:", &Program::visible, &Ratios::visible);
  figures("first input wait:", &Program::ready, &Ratios::ready);
  PrintTrace("bare window", programs[kBare].runs);
  PrintTrace("floor program", programs[kFloor].runs);
  PrintTrace("client", client.runs);
  std::fflush(stdout);
  return 0;
}
