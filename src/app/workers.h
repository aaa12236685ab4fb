// The worker convention: a handler that has to wait on the network hands the
// job to a thread of its own and returns to the message loop at once.
#pragma once

#include <functional>

namespace vexo {

// Starts job on a new thread and makes it the one named by WorkerThread.
// Nobody joins the thread; the job's values are its own locals.
void StartWorker(std::function<void()> job);

// Ends the most recently started worker at once if it still runs (shutdown).
void EndLatestWorker();

}  // namespace vexo
