// The shell's own small pieces: time stamps, shared texts, the worker convention.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "app/globals.h"
#include "app/now_stamp.h"
#include "app/workers.h"

namespace vexo {
namespace {

// Holds the stamp code to fixed calendar times and to the running clock, then tests the text and
// the worker state that threads share. Local turns ordinary dates into std::tm, whose year counts
// from 1900 and whose month counts from 0; the fields it does not set stay zero. The worker tests
// use promises to make one thread wait for another, so their checks do not depend on lucky timing.
std::tm Local(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

// The seconds are fixed whatever zone the machine is in: 1970-01-01 08:00 is 0, so midnight that
// day is -8 * 3600 = -28800.
TEST(NowStamp, SecondsCountFromEightOClockOnNewYear1970) {
  struct Case {
    std::tm local;
    long long seconds;
  };
  const Case cases[] = {
      {Local(2014, 3, 27, 12, 0, 0), 1395892800},  // the worked example
      {Local(1970, 1, 1, 8, 0, 0), 0},
      {Local(1970, 1, 1, 0, 0, 0), -28800},
      {Local(2000, 2, 29, 23, 59, 59), 951839999},  // leap day
      {Local(2024, 3, 1, 8, 0, 0), 1709251200},
      {Local(2038, 1, 19, 11, 14, 8), 2147483648LL},  // past 32 bits
  };
  for (const Case& c : cases) EXPECT_EQ(StampSeconds(c.local), c.seconds) << std::asctime(&c.local);
}

TEST(NowStamp, MillisecondFormExtendsTheSecondsWithThreeDigits) {
  for (int i = 0; i < 50; ++i) {
    const std::string seconds = NowStamp(true);
    const std::string millis = NowStamp();
    const std::string after = NowStamp(true);
    // Equal readings before and after place the millisecond stamp in the same second; otherwise
    // its leading digits could rightly differ.
    if (seconds != after) continue;  // the second turned over between the calls
    ASSERT_EQ(millis.size(), seconds.size() + 3) << millis;
    EXPECT_EQ(millis.substr(0, seconds.size()), seconds);
    EXPECT_EQ(millis.find_first_not_of("0123456789"), std::string::npos) << millis;
    return;
  }
  FAIL() << "the clock never stood still for three calls";
}

TEST(SharedText, ConcurrentReplacementsAlwaysReadWhole) {
  SharedText text("a");
  const std::string longer(4096, 'x');
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    // The two values differ greatly in length, 1 and 4096 characters, so a mixed read would match
    // neither.
    for (int i = 0; i < 20000; ++i) text.Set(i % 2 ? std::string("a") : longer);
    stop = true;
  });
  while (!stop) {
    const std::string seen = text.Get();
    ASSERT_TRUE(seen == "a" || seen == longer) << seen.size();
  }
  writer.join();
}

TEST(StartWorker, RunsTheJobOnAnotherThreadAndNamesItLatest) {
  InitGlobals();
  std::promise<std::thread::id> ran;
  std::promise<void> release;
  auto released = release.get_future().share();
  StartWorker([&] {
    ran.set_value(std::this_thread::get_id());
    // Holds the job open so that Running() below is checked while it surely has not finished.
    released.wait();
  });
  EXPECT_NE(ran.get_future().get(), std::this_thread::get_id());
  {
    std::lock_guard lock(WorkerThreadMutex);
    EXPECT_FALSE(WorkerThread.Empty());
    EXPECT_TRUE(WorkerThread.Running());
  }
  release.set_value();
  // Release does not end the job at once, so this polls for about five seconds, dropping the lock
  // before each sleep.
  for (int i = 0; i < 500; ++i) {
    {
      std::lock_guard lock(WorkerThreadMutex);
      if (!WorkerThread.Running()) return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  FAIL() << "the finished worker still counts as running";
}

TEST(StartWorker, AJobThatThrowsEndsOnlyItself) {
  std::promise<void> after;
  // An exception that leaves a std::thread's function ends the whole process, so the second job
  // can report only if StartWorker contains the first one's.
  StartWorker([] { throw std::runtime_error("job failed"); });
  StartWorker([&] { after.set_value(); });
  EXPECT_EQ(after.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

}  // namespace
}  // namespace vexo
