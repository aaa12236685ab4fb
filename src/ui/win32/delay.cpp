// DelayWithEvents: a one-shot waitable timer, and a wait for the timer or any
// message of the calling thread, which are processed as they come.
#include <windows.h>

#include "ui/window_thread.h"

namespace vexo::ui {
namespace {

// Every input, posted, timer, paint, sent and hot-key message wakes the wait.
constexpr DWORD kWakeMask = 0xFF;  // QS_ALLINPUT of the oldest Windows, as the system fixes it

struct TimerHandle {
  HANDLE handle;
  ~TimerHandle() {
    if (handle) CloseHandle(handle);
  }
};

// Without a timer: the requested time by the tick count, events processed meanwhile.
void DelayByClock(int milliseconds) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
  for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
    DWORD left = static_cast<DWORD>(end - now);
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, left, kWakeMask) == WAIT_OBJECT_0)
      ProcessPendingEvents();
  }
}

}  // namespace

void DelayWithEvents(int milliseconds) {
  if (milliseconds <= 0) return;
  TimerHandle timer{CreateWaitableTimerW(nullptr, FALSE, nullptr)};
  LARGE_INTEGER due;
  due.QuadPart = static_cast<LONGLONG>(milliseconds) * -10000;  // relative, in 100 ns units
  if (!timer.handle || !SetWaitableTimer(timer.handle, &due, 0, nullptr, nullptr, FALSE)) {
    DelayByClock(milliseconds);
    return;
  }
  for (;;) {
    DWORD woke = MsgWaitForMultipleObjects(1, &timer.handle, FALSE, INFINITE, kWakeMask);
    if (woke == WAIT_OBJECT_0) return;
    if (woke == WAIT_OBJECT_0 + 1) {
      ProcessPendingEvents();
      continue;
    }
    // The wait itself failed: finish the time by the clock rather than spin or hang.
    DelayByClock(milliseconds);
    return;
  }
}

}  // namespace vexo::ui
