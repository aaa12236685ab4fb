// Where a long run's time goes: each step of a round is timed from its mark
// to the next one, summed for the round and for the run, so that the run can
// print what its rounds spend their time on.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace vexo::e2e {

class StepClock {
 public:
  using Clock = std::chrono::steady_clock;

  // The time since the last mark goes to the step that mark named; `step`
  // begins now (empty: none, the time until the next mark is nobody's).
  void Mark(const std::string& step) {
    const Clock::time_point now = Clock::now();
    if (!current_.empty()) {
      const long ms =
          static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(now - since_).count());
      Add(round_, current_, ms);
      Add(run_, current_, ms);
    }
    current_ = step;
    since_ = now;
  }

  // "step ms, ..." of the round so far, the largest first; the round's sums start again.
  std::string TakeRound() {
    std::string line;
    for (const auto& [step, ms] : Sorted(round_))
      line += (line.empty() ? "" : ", ") + step + " " + std::to_string(ms);
    round_.clear();
    return line;
  }

  // A line a step for the whole run: its seconds, its mean a round and its share.
  std::vector<std::string> Breakdown(int rounds) const {
    long total = 0;
    for (const auto& step : run_) total += step.second;
    std::vector<std::string> lines;
    for (const auto& [step, ms] : Sorted(run_)) {
      char line[200];
      std::snprintf(line, sizeof line, "%-28s %8.1f s %7.2f s/round %5.1f %%", step.c_str(), ms / 1000.0,
                    ms / 1000.0 / std::max(rounds, 1), total ? 100.0 * ms / total : 0.0);
      lines.emplace_back(line);
    }
    return lines;
  }

 private:
  using Sums = std::vector<std::pair<std::string, long>>;  // in the order first seen
  static void Add(Sums& sums, const std::string& step, long ms) {
    for (auto& [name, sum] : sums)
      if (name == step) {
        sum += ms;
        return;
      }
    sums.emplace_back(step, ms);
  }
  static Sums Sorted(Sums sums) {
    std::stable_sort(sums.begin(), sums.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return sums;
  }

  Sums round_, run_;
  std::string current_;
  Clock::time_point since_{};
};

}  // namespace vexo::e2e
