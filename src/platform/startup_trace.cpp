#include "platform/startup_trace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vexo::platform {
namespace {

struct StartupTrace {
  const char* file = std::getenv(kStartupTraceVariable);
  // The window thread notes its steps, and the thread that decodes the first
  // pictures notes each picture, so the notes are taken under a lock.
  std::mutex lock;
  bool ended = false;
  std::vector<std::pair<long long, const char*>> notes;
};

StartupTrace& Trace() {
  static StartupTrace trace;
  return trace;
}

long long SteadyNanoseconds() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
}

}  // namespace

void NoteStartupStep(const char* step) {
  StartupTrace& trace = Trace();
  if (trace.file == nullptr) return;
  const std::lock_guard guard(trace.lock);
  if (trace.ended) return;
  trace.notes.emplace_back(SteadyNanoseconds(), step);
}

void EndStartupTrace() {
  StartupTrace& trace = Trace();
  if (trace.file == nullptr) return;
  const std::lock_guard guard(trace.lock);
  if (trace.ended) return;
  trace.ended = true;
  // Written beside the file and then renamed: a reader never sees half of it.
  const std::string part = std::string(trace.file) + ".part";
  std::FILE* out = std::fopen(part.c_str(), "w");
  if (out == nullptr) return;
  for (const auto& [nanoseconds, step] : trace.notes) std::fprintf(out, "%lld %s\n", nanoseconds, step);
  const bool written = std::fclose(out) == 0;
  std::remove(trace.file);
  if (!written || std::rename(part.c_str(), trace.file) != 0) std::remove(part.c_str());
}

}  // namespace vexo::platform
