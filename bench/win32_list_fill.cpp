// Filling the result list of the real main window with one page of 2,000
// results, the way a search job does it: from a worker, through
// FillResultList, while the window thread keeps handling its messages.
// Google Benchmark is not built for Windows, so this is a program of its
// own; it prints the median of a few rounds and asserts nothing.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "app/startup.h"
#include "search/result_list.h"
#include "ui/win32/node.h"
#include "ui/window_thread.h"

namespace vexo {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultRows = 2000;
constexpr int kRounds = 5;

struct Page {
  TextList names, sizes, hashes;
};

Page MakePage(int rows) {
  Page page;
  for (int i = 0; i < rows; ++i) {
    char hash[48], size[16], number[16];
    std::snprintf(hash, sizeof hash, "%08X%08XABCDEF0123456789ABCDEF01", i, i * 7919);
    std::snprintf(size, sizeof size, "%d.%02d GB", 1 + i % 9, i % 100);
    std::snprintf(number, sizeof number, "%d", i);
    page.names.push_back(std::string("流浪地球 The Wandering Earth ") + number + " 1080p 国语中字");
    page.sizes.push_back(size);
    page.hashes.push_back(std::string(hash, 40));
  }
  return page;
}

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The window thread waits for the worker as the message loop would: handling
// every message, the worker's calls included.
double FillFromWorker(ui::ListView& list, const Page& page) {
  std::atomic<bool> done{false};
  double ms = 0;
  std::thread worker([&] {
    const auto start = Clock::now();
    FillResultList(list, page.names, page.sizes, page.hashes);
    ms = Milliseconds(Clock::now() - start);
    done = true;
  });
  while (!done) {
    ui::ProcessPendingEvents();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
  worker.join();
  return ms;
}

template <typename F>
double Timed(F&& f) {
  const auto start = Clock::now();
  f();
  return Milliseconds(Clock::now() - start);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int Run(int rows) {
  if (!ui::InitWindowThread() || !MainForm().Load()) {
    std::puts("the main window could not be created");
    return 1;
  }
  MainWindow& form = MainForm();
  ApplySkin();
  SetListRowHeight(form.超级列表框1);
  form.A高级选择夹.SetCurrentPage(1);  // the search page: the list is on screen
  ui::DelayWithEvents(300);
  HWND list = form.超级列表框1.node() ? form.超级列表框1.node()->hwnd : nullptr;

  const Page page = MakePage(rows);
  std::vector<double> fill, paint, clear;
  for (int round = 0; round < kRounds; ++round) {
    fill.push_back(FillFromWorker(form.超级列表框1, page));
    if (form.超级列表框1.RowCount() != rows) {
      std::printf("the list holds %d rows, not %d\n", form.超级列表框1.RowCount(), rows);
      return 1;
    }
    paint.push_back(Timed([&] { RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }));
    clear.push_back(Timed([&] { form.超级列表框1.Clear(); }));
    ui::DelayWithEvents(50);
    std::printf("round %d: fill %.1f ms, paint %.1f ms, clear %.1f ms\n", round + 1, fill.back(),
                paint.back(), clear.back());
    std::fflush(stdout);
  }
  std::printf("result list, %d rows of 4 columns, 28-pixel rows, %d rounds (median, min, max in ms)\n", rows,
              kRounds);
  auto line = [](const char* what, const std::vector<double>& v) {
    std::printf("  %-34s %8.1f %8.1f %8.1f\n", what, Median(v), *std::min_element(v.begin(), v.end()),
                *std::max_element(v.begin(), v.end()));
  };
  line("fill from a worker (FillResultList)", fill);
  line("paint once filled", paint);
  line("clear", clear);
  std::fflush(stdout);
  form.window.Close();
  return 0;
}

}  // namespace
}  // namespace vexo

// usage: bench_win32_list [rows]
int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : vexo::kDefaultRows;
  return vexo::Run(rows > 0 ? rows : vexo::kDefaultRows);
}
