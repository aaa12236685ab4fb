// HttpFetchBytes of a 64 MB answer from the sandbox next to the curl program
// fetching the same address to /dev/null: the time ratio (target: within
// 1.3x) and the peak memory of the fetch (target: under 3x the body).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>  // std::chrono clocks; <chrono> itself does not build with the GBK literals

#include "sandbox/sandbox.h"
#include "web/http.h"

extern char** environ;

namespace {

constexpr double kBodyMb = 64;

vexo::sandbox::Sandbox& Lab() {
  static vexo::sandbox::Sandbox sandbox(
      {.fixedPorts = false, .caDir = std::filesystem::path(VEXO_BINARY_DIR) / "bench" / "http-lab-ca"});
  return sandbox;
}

double Seconds(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool RunCurl(const std::string& url) {
  std::string args[] = {"curl", "-s", "-o", "/dev/null", url};
  char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), args[4].data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double ResidentMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double PeakMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_HttpFetchBytes64MbVersusCurl(benchmark::State& state) {
  static const bool started = Lab().Start();
  if (!started) {
    state.SkipWithError("the sandbox did not start");
    return;
  }
  const std::string url = Lab().BaseUrl("cloud-api") + "/lab/big?mb=64";
  const double baselineMb = ResidentMb();
  double routine = 0, curl = 0, touch = 0;
  double peakMb = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    std::size_t size = 0;
    {
      const vexo::Bytes body = vexo::HttpFetchBytes(url);
      routine += Seconds(start);
      size = body.size();
      peakMb = std::max(peakMb, PeakMb());
    }
    if (size != static_cast<std::size_t>(kBodyMb * 1024 * 1024)) {
      state.SkipWithError("short body");
      return;
    }
    state.PauseTiming();
    start = std::chrono::steady_clock::now();
    if (!RunCurl(url)) {
      state.SkipWithError("the curl program failed");
      return;
    }
    curl += Seconds(start);
    // The floor of any fetch that hands the body over in memory: filling
    // that much fresh memory once (curl to /dev/null keeps none).
    start = std::chrono::steady_clock::now();
    {
      std::string fresh(size, '\x01');
      benchmark::DoNotOptimize(fresh.data());
    }
    touch += Seconds(start);
    state.ResumeTiming();
  }
  state.counters["routine_ms"] = routine * 1000 / static_cast<double>(state.iterations());
  state.counters["curl_ms"] = curl * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio_vs_curl"] = routine / curl;
  state.counters["fill_64mb_ms"] = touch * 1000 / static_cast<double>(state.iterations());
  // The high-water mark of the whole process over what it held before:
  // the body, and whatever the fetch held beside it at its worst.
  state.counters["peak_mb"] = peakMb - baselineMb;
  state.counters["peak_x_body"] = (peakMb - baselineMb) / kBodyMb;
}
BENCHMARK(BM_HttpFetchBytes64MbVersusCurl)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
