/*
 * Cuts a UTF-8 script into actions and converts texts between UTF-8 and GBK, going through wide
 * characters. ParseScript feeds each line to ParseLine, which keeps the source line in UTF-8 but
 * turns the target and the rest into GBK.
 */
#include "script.h"

#include "platform/codepage.h"

namespace vexo::headless_driver {
namespace {

// Splits off the first space-separated word.
std::string_view TakeWord(std::string_view& text) {
  // One space is consumed: in "type Box  a" the rest keeps the second space, while a doubled space
  // after the verb gives an empty target.
  const size_t space = text.find(' ');
  std::string_view word = text.substr(0, space);
  text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
  return word;
}

}  // namespace

std::string Utf8ToGbk(std::string_view utf8) {
  return platform::WideToMultiByte(platform::kCodePageGbk,
                                   platform::MultiByteToWide(platform::kCodePageUtf8, utf8));
}

std::string GbkToUtf8(std::string_view gbk) {
  return platform::WideToMultiByte(platform::kCodePageUtf8,
                                   platform::MultiByteToWide(platform::kCodePageGbk, gbk));
}

std::optional<Action> ParseLine(std::string_view utf8Line, int lineNumber) {
  while (!utf8Line.empty() && (utf8Line.back() == '\r' || utf8Line.back() == '\n')) utf8Line.remove_suffix(1);
  std::string_view text = utf8Line;
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  if (text.empty() || text.front() == '#') return std::nullopt;
  Action action;
  action.line = lineNumber;
  action.source = std::string(text);
  action.verb = std::string(TakeWord(text));
  action.target = Utf8ToGbk(TakeWord(text));
  action.rest = Utf8ToGbk(text);
  return action;
}

std::vector<Action> ParseScript(std::string_view utf8Text) {
  // Left in place, the mark would become part of the first verb or hide a leading '#'.
  if (utf8Text.substr(0, 3) == "\xEF\xBB\xBF") utf8Text.remove_prefix(3);  // a byte-order mark
  std::vector<Action> actions;
  int lineNumber = 0;
  while (!utf8Text.empty()) {
    // Counted before parsing, so that skipped lines keep the numbers matching the script.
    ++lineNumber;
    const size_t end = utf8Text.find('\n');
    if (auto action = ParseLine(utf8Text.substr(0, end), lineNumber)) actions.push_back(std::move(*action));
    utf8Text = end == std::string_view::npos ? std::string_view() : utf8Text.substr(end + 1);
  }
  return actions;
}

}  // namespace vexo::headless_driver
