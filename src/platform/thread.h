// Threads started for one job each. Nobody joins them; the reference that
// StartThread returns only lets its owner ask whether the thread still runs
// and end it at once.
#pragma once

#include <functional>
#include <memory>

namespace vexo::platform {

struct ThreadState;  // per platform

class ThreadRef {
 public:
  ThreadRef() = default;
  explicit ThreadRef(std::shared_ptr<ThreadState> state) : state_(std::move(state)) {}
  bool Empty() const { return !state_; }
  bool Running() const;
  // Ends the thread at once, without letting it finish its job. The Linux build
  // cannot end one thread alone: there the thread ends with the process.
  void EndNow();

 private:
  std::shared_ptr<ThreadState> state_;
};

// Starts job on a new thread. An exception escaping the job ends only the job.
// An empty reference means that no thread could be started.
ThreadRef StartThread(std::function<void()> job);

}  // namespace vexo::platform
