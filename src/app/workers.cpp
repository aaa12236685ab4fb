#include "app/workers.h"

#include "app/globals.h"

namespace vexo {

void StartWorker(std::function<void()> job) {
  platform::ThreadRef started = platform::StartThread(std::move(job));
  std::lock_guard lock(WorkerThreadMutex);
  // The previous reference is released here; its thread runs on regardless.
  WorkerThread = std::move(started);
}

void EndLatestWorker() {
  platform::ThreadRef latest;
  {
    std::lock_guard lock(WorkerThreadMutex);
    latest = WorkerThread;
  }
  latest.EndNow();
}

}  // namespace vexo
