// A table of page loads as browser engines report them: per row the engine's
// display language, its events in order, and after which of them the
// now-playing browser is to be shown. Read by the headless driver (`pageload`)
// and by the Windows tests, which raise the same events through the
// browser site's event interface.
//
//   row NAME LANGUAGE REVEAL     LANGUAGE: chinese, english, german, ...;
//                                REVEAL: the 1-based step after which the
//                                browser is shown, or "never"
//   status TEXT                  StatusTextChange
//   before-navigate              BeforeNavigate2 of the control
//   download-begin | download-complete | navigate-complete
//   frame-complete               DocumentComplete of a frame's document
//   document-complete            DocumentComplete of the control's document
//
// "{address}" in a text stands for the address the browser was sent to.
// Lines starting with '#' are comments. Texts are UTF-8.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexo::page_loads {

enum class StepKind {
  Status,
  BeforeNavigate,
  DownloadBegin,
  DownloadComplete,
  NavigateComplete,
  FrameComplete,
  DocumentComplete,
};

struct Step {
  StepKind kind = StepKind::Status;
  std::string text;  // UTF-8; the status text
  std::string line;  // the step as written
};

struct PageLoad {
  std::string name;
  std::string language;
  int revealAfter = 0;  // 0: never shown
  std::vector<Step> steps;

  bool Chinese() const { return language == "chinese"; }
};

// The step a table word names ("status", "document-complete", ...).
std::optional<StepKind> StepKindNamed(std::string_view word);
// Every row of the table; nothing, with `error` set, when a line is malformed.
std::optional<std::vector<PageLoad>> ParsePageLoads(std::string_view utf8, std::string* error);
std::optional<std::vector<PageLoad>> ReadPageLoads(const std::filesystem::path& file, std::string* error);
// A text with "{address}" replaced by `address`.
std::string WithAddress(std::string text, std::string_view address);

}  // namespace vexo::page_loads
