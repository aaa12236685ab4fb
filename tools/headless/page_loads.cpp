/*
 * Turns the text of a page-load table into rows of steps and puts real addresses into step texts.
 * ReadPageLoads reads a whole file and hands it to ParsePageLoads, which goes line by line: a row
 * line opens a new PageLoad, and the steps after it are appended to the latest one. The first
 * malformed line ends the parse with no table at all, not a partial one.
 */
#include "page_loads.h"

#include <charconv>
#include <fstream>
#include <iterator>

namespace vexo::page_loads {
namespace {

struct Named {
  std::string_view word;
  StepKind kind;
};
constexpr Named kEvents[] = {
    {"status", StepKind::Status},
    {"before-navigate", StepKind::BeforeNavigate},
    {"download-begin", StepKind::DownloadBegin},
    {"download-complete", StepKind::DownloadComplete},
    {"navigate-complete", StepKind::NavigateComplete},
    {"frame-complete", StepKind::FrameComplete},
    {"document-complete", StepKind::DocumentComplete},
};

// The first word of `text` and what follows its one separating space.
std::pair<std::string_view, std::string_view> Split(std::string_view text) {
  const size_t space = text.find(' ');
  if (space == std::string_view::npos) return {text, {}};
  return {text.substr(0, space), text.substr(space + 1)};
}

// Split cuts at a single space, so a doubled space between the fields yields an empty word and the
// header is refused.
std::optional<PageLoad> RowHeader(std::string_view rest) {
  const auto [name, more] = Split(rest);
  const auto [language, reveal] = Split(more);
  if (name.empty() || language.empty() || reveal.empty()) return std::nullopt;
  PageLoad row;
  row.name = std::string(name);
  row.language = std::string(language);
  // "never" leaves revealAfter at 0, so a written number has to be at least 1. The end check
  // refuses trailing text such as "3 x".
  if (reveal != "never") {
    const auto [end, ec] = std::from_chars(reveal.data(), reveal.data() + reveal.size(), row.revealAfter);
    if (ec != std::errc() || end != reveal.data() + reveal.size() || row.revealAfter < 1) return std::nullopt;
  }
  return row;
}

}  // namespace

std::optional<StepKind> StepKindNamed(std::string_view word) {
  for (const Named& n : kEvents)
    if (n.word == word) return n.kind;
  return std::nullopt;
}

std::optional<std::vector<PageLoad>> ParsePageLoads(std::string_view utf8, std::string* error) {
  std::vector<PageLoad> rows;
  int number = 0;
  // `number` is captured by reference, so the message names the line being read when the parse
  // fails.
  const auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(number) + ": " + why;
    return std::nullopt;
  };
  while (!utf8.empty()) {
    ++number;
    const size_t end = utf8.find('\n');
    std::string_view line = utf8.substr(0, end);
    utf8 = end == std::string_view::npos ? std::string_view() : utf8.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    if (line.empty() || line.front() == '#') continue;
    const auto [word, rest] = Split(line);
    if (word == "row") {
      std::optional<PageLoad> row = RowHeader(rest);
      if (!row) return fail("a row takes NAME LANGUAGE REVEAL");
      rows.push_back(std::move(*row));
      continue;
    }
    if (rows.empty()) return fail("a step before the first row");
    const std::optional<StepKind> kind = StepKindNamed(word);
    if (!kind) return fail("unknown event " + std::string(word));
    // Refuses both mistakes at once: a status without a text (true == true) and another event with
    // one (false == false).
    if ((*kind == StepKind::Status) == rest.empty()) return fail("only status takes a text");
    rows.back().steps.push_back({*kind, std::string(rest), std::string(line)});
  }
  // A row's steps follow its header, so their count is known only now: REVEAL 4 with three steps
  // is refused here.
  for (const PageLoad& row : rows)
    if (row.revealAfter > static_cast<int>(row.steps.size())) {
      if (error) *error = "row " + row.name + " is shown after a step it does not have";
      return std::nullopt;
    }
  return rows;
}

std::optional<std::vector<PageLoad>> ReadPageLoads(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + file.string();
    return std::nullopt;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ParsePageLoads(text, error);
}

std::string WithAddress(std::string text, std::string_view address) {
  constexpr std::string_view kMark = "{address}";
  // The search resumes behind the inserted address, so an address that itself holds the mark is
  // not expanded again and the loop ends.
  for (size_t at = text.find(kMark); at != std::string::npos; at = text.find(kMark, at + address.size()))
    text.replace(at, kMark.size(), address);
  return text;
}

}  // namespace vexo::page_loads
