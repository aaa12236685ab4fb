// Job threads as detached std::threads.
#include <atomic>
#include <system_error>
#include <thread>

#include "platform/thread.h"

namespace vexo::platform {

struct ThreadState {
  std::atomic<bool> finished{false};
};

bool ThreadRef::Running() const { return state_ && !state_->finished.load(); }

void ThreadRef::EndNow() {}

ThreadRef StartThread(std::function<void()> job) {
  auto state = std::make_shared<ThreadState>();
  try {
    std::thread([state, job = std::move(job)] {
      try {
        job();
      } catch (...) {
        // A failed job ends quietly: nothing crosses the thread's edge.
      }
      state->finished = true;
    }).detach();
  } catch (const std::system_error&) {
    return {};
  }
  return ThreadRef(std::move(state));
}

}  // namespace vexo::platform
