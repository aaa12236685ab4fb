#include <atomic>
#include <cstdlib>

#include "jet/file.h"

namespace vexo::jet {

namespace {
std::atomic<long> operationsBeforeCrash{0};
}  // namespace

void DbFile::CrashAtOperation(long n) {
  operationsBeforeCrash = n;
}

void DbFile::BeforeOperation() {
  // _Exit runs no destructors and flushes nothing, as an ended process would.
  if (operationsBeforeCrash.load() > 0 && --operationsBeforeCrash == 0) std::_Exit(kCrashExitCode);
}

}  // namespace vexo::jet
