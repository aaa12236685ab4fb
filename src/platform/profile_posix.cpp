// Profile files kept by hand: the same line format as the platform's profile
// functions (section headers in brackets, key=value lines), bytes kept as they are.
#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "platform/profile.h"

namespace vexo::platform {
namespace {

// Reads and writes INI keys by working on the whole file as a list of trimmed lines. Both public
// functions load the bytes, split them and walk the lines in order, tracking whether the latest
// section header matches the wanted one. A write changes or adds one line, then joins the list and
// stores the whole file again. No state is kept between calls.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The size test must come first, since std::equal reads as many characters from b as a holds. The
// casts keep bytes above 127 from reaching tolower as negative values, which is undefined.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.emplace_back(Trim(std::string_view(text).substr(start, end - start)));
    // Without a final newline, end is the text size, so start passes it and the loop stops. "a\n"
    // gives one line, not a second empty one.
    start = end + 1;
  }
  return lines;
}

// The section named by a "[name]" line, if the line is one.
std::optional<std::string_view> SectionOf(std::string_view line) {
  if (line.size() < 2 || line.front() != '[') return std::nullopt;
  const size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

// Key and value of a "key=value" line.
std::optional<std::pair<std::string_view, std::string_view>> EntryOf(std::string_view line) {
  // Only the first '=' splits, so "a=b=c" gives key "a" and value "b=c".
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return std::make_pair(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
}

}  // namespace

std::string ReadProfileText(std::string_view gbkPath, std::string_view section, std::string_view key,
                            std::string_view fallback) {
  const auto text = ReadFileBytes(gbkPath);
  if (!text) return std::string(fallback);
  bool inSection = false;
  for (const std::string& line : SplitLines(*text)) {
    if (const auto name = SectionOf(line)) {
      // Set anew at each header, so a section that appears twice is searched in both places; the
      // first matching key wins.
      inSection = SameName(*name, section);
    } else if (inSection) {
      const auto entry = EntryOf(line);
      if (entry && SameName(entry->first, key)) return std::string(entry->second);
    }
  }
  return std::string(fallback);
}

bool WriteProfileText(std::string_view gbkPath, std::string_view section, std::string_view key,
                      std::string_view value) {
  if (gbkPath.empty()) return false;
  std::vector<std::string> lines;
  if (const auto text = ReadFileBytes(gbkPath)) lines = SplitLines(*text);
  const std::string newLine = std::string(key) + "=" + std::string(value);

  std::optional<size_t> sectionEnd;  // index after the last line of the section
  bool inSection = false;
  bool written = false;
  for (size_t i = 0; i < lines.size() && !written; ++i) {
    if (const auto name = SectionOf(lines[i])) {
      inSection = SameName(*name, section);
      if (inSection) sectionEnd = i + 1;
      continue;
    }
    if (!inSection) continue;
    // Blank lines don't move the mark. With "[a]", "x=1", "", "[b]" it stays at 2, so a new key
    // lands before the blank line.
    if (!lines[i].empty()) sectionEnd = i + 1;
    const auto entry = EntryOf(lines[i]);
    if (entry && SameName(entry->first, key)) {
      // The views in entry point into this string and must not be used after the assignment.
      lines[i] = newLine;
      written = true;
    }
  }
  if (!written) {
    if (sectionEnd) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*sectionEnd), newLine);
    } else {
      lines.push_back("[" + std::string(section) + "]");
      lines.push_back(newLine);
    }
  }
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return WriteFileBytes(gbkPath, out);
}

}  // namespace vexo::platform
