// A shared text changed from several threads at once keeps every change.
#include "app/shared_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace vexo {
namespace {

TEST(SharedText, UpdatesFromManyThreadsAreNeverLost) {
  SharedText text("0;");
  constexpr int kThreads = 4, kRounds = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&text, t] {
      for (int i = 0; i < kRounds; ++i) {
        text.Update([t](std::string& current) { current += static_cast<char>('a' + t); });
        // A replacement between the updates, as a login's: never half seen.
        if (i % 500 == 0) text.Update([](std::string& current) { current = "#" + current; });
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::string result = text.Get();
  EXPECT_EQ(result.size(), std::string("0;").size() + kThreads * kRounds + kThreads * (kRounds / 500));
  for (int t = 0; t < kThreads; ++t)
    EXPECT_EQ(std::count(result.begin(), result.end(), static_cast<char>('a' + t)), kRounds);
}

TEST(SharedText, UpdateSeesTheTextLastSet) {
  SharedText text;
  text.Set("BDUSS=a");
  text.Update([](std::string& current) { current += "; STOKEN=b"; });
  EXPECT_EQ(text.Get(), "BDUSS=a; STOKEN=b");
  text.Clear();
  text.Update([](std::string& current) { EXPECT_TRUE(current.empty()); });
}

}  // namespace
}  // namespace vexo
