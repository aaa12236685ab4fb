// Job threads through CreateThread, so that a thread can be ended at once.
#include <windows.h>

#include "platform/thread.h"

namespace vexo::platform {

struct ThreadState {
  HANDLE handle = nullptr;
  ~ThreadState() {
    if (handle) ::CloseHandle(handle);
  }
};

namespace {

DWORD WINAPI RunJob(void* parameter) {
  std::unique_ptr<std::function<void()>> job(static_cast<std::function<void()>*>(parameter));
  try {
    (*job)();
  } catch (...) {
    // A failed job ends quietly: nothing crosses the thread's edge.
  }
  return 0;
}

}  // namespace

bool ThreadRef::Running() const {
  return state_ && ::WaitForSingleObject(state_->handle, 0) == WAIT_TIMEOUT;
}

void ThreadRef::EndNow() {
  if (Running()) ::TerminateThread(state_->handle, 0);
}

ThreadRef StartThread(std::function<void()> job) {
  auto* owned = new std::function<void()>(std::move(job));
  HANDLE handle = ::CreateThread(nullptr, 0, RunJob, owned, 0, nullptr);
  if (!handle) {
    delete owned;
    return {};
  }
  auto state = std::make_shared<ThreadState>();
  state->handle = handle;
  return ThreadRef(std::move(state));
}

}  // namespace vexo::platform
