// Asks the client's main window every 50 ms, from a thread of its own,
// whether it answers (WM_NULL through SendMessageTimeout, 5 s at most), and
// keeps the longest time it went unanswered and the hangs: a window that has
// not answered for 5 s is what Windows marks as not responding.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace vexo::e2e {

class AnswerProbe {
 public:
  static constexpr DWORD kHangMs = 5000;
  struct Tally {
    long longestMs = 0;  // the longest unanswered time
    int hangs = 0;       // times it went unanswered for kHangMs
  };

  AnswerProbe();
  ~AnswerProbe();
  AnswerProbe(const AnswerProbe&) = delete;
  AnswerProbe& operator=(const AnswerProbe&) = delete;

  // Probes this window from `afterMs` on (start-up has its own benchmark).
  void Watch(HWND main, DWORD afterMs);
  // Stops probing, before the window is ended on purpose.
  void Forget();
  // What was seen since the last call.
  Tally Take();

 private:
  void Loop();

  std::mutex mutex_;
  HWND main_ = nullptr;
  ULONGLONG from_ = 0;
  ULONGLONG unansweredSince_ = 0;  // 0 while it answers
  Tally tally_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace vexo::e2e
