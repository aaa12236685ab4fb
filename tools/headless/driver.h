// Runs scenario actions against the client's handlers on the headless UI
// backend and writes a transcript with the control states asked for.
#pragma once

#include <filesystem>
#include <ostream>
#include <vector>

#include "script.h"

namespace vexo::headless_driver {

struct DriverOptions {
  // Holds the stand-in documents folder, desktop and program folder.
  std::filesystem::path root;
  // How long `wait` lets workers run, in real time.
  int waitLimitMs = 10000;
};

class Driver {
 public:
  Driver(DriverOptions options, std::ostream& out);

  // Runs every action in order; false when an action could not be carried
  // out as written (unknown verb or control, malformed argument).
  bool Run(const std::vector<Action>& actions);

 private:
  bool Setup(const Action& action);
  bool Start();
  bool Perform(const Action& action);
  bool Dump(const Action& action);
  bool CallRoutine(const Action& action);
  void Note(const std::string& utf8);

  DriverOptions options_;
  std::ostream& out_;
  bool started_ = false;
  bool ended_ = false;
};

}  // namespace vexo::headless_driver
