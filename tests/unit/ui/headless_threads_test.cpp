// Workers reach the controls through the window thread; the driven clock
// runs timers and delays.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ui/controls.h"
#include "ui/headless/headless.h"

namespace vexo::ui {
namespace {

namespace hl = headless;

// Checks that calls from worker threads are carried out on the window thread, and that timers and
// waits follow a clock which the test moves. SetUp makes the test's own thread the window thread.
// A worker that touches a control blocks until that thread processes events, so a test must first
// run RunUntil or RunMessageLoop and only then join; joining first would leave both threads
// waiting for each other.
constexpr int kRealLimitMs = 10000;  // a bound against hanging, never reached when all is well

class HeadlessThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    hl::Reset();
    // Comes before the first control is made, and makes the calling thread the one that workers'
    // calls are passed to.
    ASSERT_TRUE(InitWindowThread());
    WindowSpec desc;
    desc.name = "w";
    ASSERT_TRUE(window.Create(desc));
    ControlSpec c;
    c.name = "label";
    c.parent = &window;
    ASSERT_TRUE(label.Create(c));
    c.name = "timer";
    ASSERT_TRUE(timer.Create(c));
  }
  void TearDown() override { hl::Reset(); }

  Window window;
  Label label;
  Timer timer;
};

TEST_F(HeadlessThreads, WorkerSetterRunsOnTheWindowThreadWhileTheWorkerWaits) {
  EXPECT_TRUE(OnWindowThread());
  const std::thread::id windowThread = std::this_thread::get_id();
  std::thread::id ranOn;
  // Atomic because the window thread reads it while the worker runs. The plain variables beside it
  // are read only after the join.
  std::atomic<bool> returned{false};
  std::string readBack;
  // Starts as true so that the check for false also shows that the worker stored its answer.
  bool workerOnWindowThread = true;
  std::thread worker([&] {
    workerOnWindowThread = OnWindowThread();
    RunOnWindowThread([&] { ranOn = std::this_thread::get_id(); });
    label.SetText("from worker");
    readBack = label.Text();
    returned = true;
  });
  // Nothing runs the worker's call until the window thread processes events.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(returned.load());
  EXPECT_EQ(label.Text(), "");
  EXPECT_TRUE(hl::RunUntil([&] { return returned.load(); }, kRealLimitMs));
  worker.join();
  EXPECT_FALSE(workerOnWindowThread);
  EXPECT_EQ(ranOn, windowThread);
  EXPECT_EQ(label.Text(), "from worker");
  EXPECT_EQ(readBack, "from worker") << "the change had taken effect when the setter returned";
}

// Four workers insert at the top at the same time without a lock of their own. Their order is not
// fixed and they use the same keys, so only the total of 4 * 25 = 100 rows is checked.
TEST_F(HeadlessThreads, ManyWorkersCallsAllArrive) {
  ListView list;
  ControlSpec c;
  c.name = "list";
  c.parent = &window;
  ASSERT_TRUE(list.Create(c));
  list.AddColumn("ID", 0);
  constexpr int kWorkers = 4;
  constexpr int kRows = 25;
  std::atomic<int> finished{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&] {
      for (int i = 0; i < kRows; ++i) list.InsertRow(0, std::to_string(10001 + i));
      // Counted after the worker's last insert has returned, so once all four are counted every
      // row is in the list.
      ++finished;
    });
  }
  EXPECT_TRUE(hl::RunUntil([&] { return finished.load() == kWorkers; }, kRealLimitMs));
  for (auto& t : workers) t.join();
  EXPECT_EQ(list.RowCount(), kWorkers * kRows);
}

TEST_F(HeadlessThreads, TimersFireAsTheClockAdvances) {
  std::vector<std::int64_t> ticks;
  // Each tick sees the clock at its own due time, not at the end of the advance: the step from 400
  // to 1400 gives ticks at 800 and 1200.
  timer.onTick = [&] { ticks.push_back(hl::Now()); };
  timer.SetInterval(400);
  hl::Advance(399);
  EXPECT_TRUE(ticks.empty());
  hl::Advance(1);
  hl::Advance(1000);
  EXPECT_EQ(ticks, (std::vector<std::int64_t>{400, 800, 1200}));
  EXPECT_EQ(hl::Now(), 1400);
  timer.SetInterval(0);
  hl::Advance(5000);
  EXPECT_EQ(ticks.size(), 3u);
}

TEST_F(HeadlessThreads, ATimerThatStopsItselfTicksOnce) {
  int ticks = 0;
  timer.onTick = [&] {
    ++ticks;
    timer.SetInterval(0);
  };
  timer.SetInterval(10000);
  // Six periods fit into this time, but the interval of 0 set in the first tick stops the rest.
  hl::Advance(60000);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(timer.Interval(), 0);
}

TEST_F(HeadlessThreads, DelayOnTheWindowThreadRunsWhatFallsDueInside) {
  std::vector<std::string> events;
  timer.onTick = [&] { events.push_back("tick@" + std::to_string(hl::Now())); };
  timer.SetInterval(600);
  DelayWithEvents(0);
  EXPECT_EQ(hl::Now(), 0) << "a zero wait returns at once";
  // Ticks fall due at 600 and 1200 inside the wait; the next one, at 1800, lies beyond its end at
  // 1500.
  DelayWithEvents(1500);
  events.push_back("back@" + std::to_string(hl::Now()));
  EXPECT_EQ(events, (std::vector<std::string>{"tick@600", "tick@1200", "back@1500"}));
}

TEST_F(HeadlessThreads, DelayReentersFromAHandler) {
  // A handler that waits, as HidePromptLater does, while the same timer
  // keeps ticking inside its wait.
  std::vector<std::int64_t> ticks;
  int depth = 0;
  timer.onTick = [&] {
    ticks.push_back(hl::Now());
    // Only the first tick waits, from 1000 to 2500, and the tick at 2000 runs inside that wait.
    // Without the counter every tick would start another wait inside the last. The clock then goes
    // on to the tick at 3000.
    if (depth++ == 0) DelayWithEvents(1500);
  };
  timer.SetInterval(1000);
  hl::Advance(3000);
  EXPECT_EQ(ticks, (std::vector<std::int64_t>{1000, 2000, 3000}));
}

TEST_F(HeadlessThreads, WorkerDelayEndsWhenTheClockPasses) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    DelayWithEvents(1500);
    label.Hide();
    done = true;
  });
  // Wait (in real time) until the worker sleeps on the clock, then move it.
  for (int i = 0; i < kRealLimitMs && hl::SleepingWorkers() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(hl::SleepingWorkers(), 1);
  hl::Advance(1499);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(done.load()) << "woken before its time";
  hl::Advance(1);
  EXPECT_TRUE(hl::RunUntil([&] { return done.load(); }, kRealLimitMs));
  worker.join();
  EXPECT_FALSE(label.Visible());
}

TEST_F(HeadlessThreads, RunUntilLetsSleepingWorkersFinish) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    label.SetText("loading");
    DelayWithEvents(1500);
    label.SetText("done");
    done = true;
  });
  EXPECT_TRUE(hl::RunUntil([&] { return done.load(); }, kRealLimitMs));
  worker.join();
  EXPECT_EQ(label.Text(), "done");
  // Nothing here calls Advance: RunUntil itself moved the clock to the end of the worker's wait.
  EXPECT_EQ(hl::Now(), 1500);
}

TEST_F(HeadlessThreads, MessageLoopServesWorkersUntilQuit) {
  std::thread worker([&] {
    label.SetText("served");
    QuitMessageLoop(7);
  });
  // The worker's SetText waits until this loop serves it, so it doesn't matter which thread gets
  // going first. The value given to QuitMessageLoop comes back as the result.
  EXPECT_EQ(RunMessageLoop(), 7);
  worker.join();
  EXPECT_EQ(label.Text(), "served");
  // After the loop has ended, a worker's call is dropped instead of hanging.
  std::thread late([&] { label.SetText("late"); });
  // Joined without processing any events, so a call that still waited for the window thread would
  // hang the test here.
  late.join();
  EXPECT_EQ(label.Text(), "served");
}

}  // namespace
}  // namespace vexo::ui
