// Start-up of the client against a bare window of the same toolchain: each is
// started from here, in alternating pairs under one warm wineserver, and timed
// from CreateProcess until its top-level window is visible (polled) and until
// its window thread first waits for input (WaitForInputIdle). Both note the
// time of each of their start-up steps in a trace file that this program
// names in VEXO_STARTUP_TRACE: where the client's steps stand against the
// bare window's ("program entered": what the loader and the runtime took
// before either program ran). Figures only; asserts nothing.
#include <windows.h>
// after windows.h
#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultPairs = 20;
constexpr DWORD kRunLimitMs = 10000;
// The client's window and the bare one are 700 x 455; smaller top-level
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

// Lines "<steady-clock ns> <step>", as both programs write them.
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
  std::printf("%s start-up steps, ms from CreateProcess (median over the runs; step = since the step before)\n",
              who);
  double before = 0;
  for (const std::string& name : order) {
    const double at = Median(times[name]);
    std::printf("  %-44s %8.1f  (+%.1f)\n", name.c_str(), at, at - before);
    before = at;
  }
}

}  // namespace

// usage: bench_startup [pairs] [client.exe bare.exe]
int main(int argc, char** argv) {
  int pairs = argc > 1 ? std::atoi(argv[1]) : 0;
  if (pairs <= 0) {
    const char* env = std::getenv("VEXO_BENCH_PAIRS");
    pairs = env ? std::atoi(env) : 0;
  }
  if (pairs <= 0) pairs = kDefaultPairs;
  const std::wstring client = WindowsPath(argc > 3 ? argv[2] : VEXO_CLIENT_EXE);
  const std::wstring bare = WindowsPath(argc > 3 ? argv[3] : VEXO_BARE_EXE);

  timeBeginPeriod(1);
  // One of each first, not counted: the wineserver, the DLLs and the client's data folder warm up.
  Launch(client, false);
  Launch(bare, false);
  std::vector<double> clientVisible, bareVisible, clientReady, bareReady, visibleRatio, readyRatio;
  std::vector<Run> tracedClient, tracedBare;
  for (int i = 0; i < pairs; ++i) {
    Run c, b;
    // Alternate which goes first, so neither always follows the other.
    if (i % 2 == 0) {
      c = Launch(client, true);
      b = Launch(bare, true);
    } else {
      b = Launch(bare, true);
      c = Launch(client, true);
    }
    if (!c.ok || !b.ok) {
      std::printf(
          "pair %2d: not measured (client visible %.1f idle %.1f, bare visible %.1f idle %.1f; -1: never)\n",
          i + 1, c.visibleMs, c.readyMs, b.visibleMs, b.readyMs);
      continue;
    }
    clientVisible.push_back(c.visibleMs);
    bareVisible.push_back(b.visibleMs);
    clientReady.push_back(c.readyMs);
    bareReady.push_back(b.readyMs);
    visibleRatio.push_back(c.visibleMs / b.visibleMs);
    readyRatio.push_back(c.readyMs / b.readyMs);
    tracedClient.push_back(c);
    tracedBare.push_back(b);
    std::printf("pair %2d: client visible %7.1f ms, idle %7.1f ms | bare visible %7.1f ms, idle %7.1f ms\n",
                i + 1, c.visibleMs, c.readyMs, b.visibleMs, b.readyMs);
    std::fflush(stdout);
  }
  if (clientVisible.empty()) {
    std::puts("no pair was measured");
    return 1;
  }
  std::printf("start-up, %zu pairs, ms from CreateProcess: median (fastest)\n", clientVisible.size());
  auto figures = [](const char* what, const std::vector<double>& ofClient, const std::vector<double>& ofBare,
                    const std::vector<double>& ratio) {
    std::printf(
        "  %-17s client %7.1f (%6.1f)  bare %7.1f (%6.1f)  ratio %.2fx (median of the pairs' ratios)\n", what,
        Median(ofClient), Fastest(ofClient), Median(ofBare), Fastest(ofBare), Median(ratio));
  };
  figures("window visible:", clientVisible, bareVisible, visibleRatio);
  figures("first input wait:", clientReady, bareReady, readyRatio);
  PrintTrace("bare window", tracedBare);
  PrintTrace("client", tracedClient);
  std::fflush(stdout);
  return 0;
}
