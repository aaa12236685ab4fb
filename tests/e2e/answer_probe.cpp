/*
 * The loop copies the watched window under the mutex, probes it unlocked, then locks again to book
 * the result, so Watch, Forget and Take need not wait out a slow window.
 */
#include "e2e/answer_probe.h"

#include <algorithm>

namespace vexo::e2e {

// thread_ is declared last, so Loop starts with the other members already initialised.
AnswerProbe::AnswerProbe() : thread_([this] { Loop(); }) {}

AnswerProbe::~AnswerProbe() {
  stop_ = true;
  thread_.join();
}

void AnswerProbe::Watch(HWND main, DWORD afterMs) {
  std::lock_guard lock(mutex_);
  main_ = main;
  from_ = GetTickCount64() + afterMs;
  unansweredSince_ = 0;
}

void AnswerProbe::Forget() {
  std::lock_guard lock(mutex_);
  main_ = nullptr;
  unansweredSince_ = 0;
}

AnswerProbe::Tally AnswerProbe::Take() {
  std::lock_guard lock(mutex_);
  const Tally tally = tally_;
  // unansweredSince_ stays: a hang still going on adds its full length to the next tally, but is
  // not counted again.
  tally_ = {};
  return tally;
}

void AnswerProbe::Loop() {
  while (!stop_) {
    HWND main = nullptr;
    {
      std::lock_guard lock(mutex_);
      if (GetTickCount64() >= from_) main = main_;
    }
    if (main) {
      const ULONGLONG sent = GetTickCount64();
      DWORD_PTR result = 0;
      SetLastError(0);
      const bool answered = SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, kHangMs, &result) != 0;
      const DWORD error = GetLastError();
      const ULONGLONG now = GetTickCount64();
      std::lock_guard lock(mutex_);
      // A window ended meanwhile (Forget, or a crash) answers nothing: no hang.
      if (main_ == main && IsWindow(main)) {
        if (answered) {
          tally_.longestMs = std::max<long>(tally_.longestMs, static_cast<long>(now - sent));
          unansweredSince_ = 0;
        } else if (error == ERROR_TIMEOUT || error == 0) {
          // Timeouts in a row are one hang: probes sent at 1000 and 6050 give hangs 1 and about
          // 10050 ms.
          if (unansweredSince_ == 0) {
            unansweredSince_ = sent;
            ++tally_.hangs;
          }
          tally_.longestMs = std::max<long>(tally_.longestMs, static_cast<long>(now - unansweredSince_));
        }
      }
    }
    Sleep(50);
  }
}

}  // namespace vexo::e2e
