// Scenario scripts of the headless driver: one action a line, in UTF-8.
//   verb [target [rest of the line]]
// Blank lines and lines starting with '#' are skipped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexo::headless_driver {

struct Action {
  int line = 0;          // 1-based line number in the script
  std::string source;    // the line as written (UTF-8), for the transcript
  std::string verb;      // ASCII
  std::string target;    // GBK: a control name, a menu caption, a path...
  std::string rest;      // GBK: the remainder after one space, kept as written
};

// The action of one line, or nothing for a blank or comment line.
std::optional<Action> ParseLine(std::string_view utf8Line, int lineNumber);
std::vector<Action> ParseScript(std::string_view utf8Text);

// Conversions at the driver's edge: scripts and output are UTF-8, the
// client's texts GBK.
std::string Utf8ToGbk(std::string_view utf8);
std::string GbkToUtf8(std::string_view gbk);

}  // namespace vexo::headless_driver
