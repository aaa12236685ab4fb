// The window thread of the headless backend: a queue of worker calls that
// the window thread runs whenever it processes events, and the driven clock.
#include "ui/headless/backend.h"
#include "ui/headless/headless.h"
#include "ui/window_thread.h"

namespace vexo::ui {

// The headless controls only record which picture they show.
void PreparePictures(std::span<const PictureId>, const Rect&) {}

namespace in = headless::internal;

bool InitWindowThread() {
  in::ResetThreads();
  return true;
}

bool OnWindowThread() {
  return in::IsWindowThreadNow();
}

void RunOnWindowThread(const std::function<void()>& call) {
  in::OnWindow(call);
}

int RunMessageLoop() {
  int code = 0;
  while (!in::Quitting(&code)) {
    in::ProcessQueue();
    in::WaitForActivity(50);
  }
  // The loop has ended for good: later worker calls are dropped, not queued.
  return code;
}

void QuitMessageLoop(int exitCode) {
  in::SetQuit(exitCode);
}

void ProcessPendingEvents() {
  if (OnWindowThread()) in::ProcessQueue();
}

void DelayWithEvents(int milliseconds) {
  if (milliseconds <= 0) return;
  const std::int64_t target = in::ClockNow() + milliseconds;
  if (OnWindowThread()) {
    // The wait is simulated: time jumps to its end while everything that
    // falls due inside it runs, in order, as it would during a real wait.
    in::AdvanceTo(target);
  } else {
    in::SleepUntil(target);
  }
}

}  // namespace vexo::ui
