#include "web/cookies.h"

#include <string_view>
#include <unordered_set>

namespace vexo {
namespace {

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

Text CookieName(std::string_view entry) {
  const size_t eq = entry.find('=');
  return Trim(eq == std::string_view::npos ? entry : entry.substr(0, eq));
}

bool HasCookieName(const TextList& entries, std::string_view name) {
  for (const Text& e : entries) {
    if (CookieName(e) == name) return true;
  }
  return false;
}

Text CookieMerge(Text& cookies, Text& newCookies) {
  cookies = RemoveBlanks(cookies);
  newCookies = RemoveBlanks(newCookies);
  // An entry holding a control character is dropped as if never set: the
  // merged text goes into the Cookie line of every later request.
  TextList merged;
  std::unordered_set<Text> names;
  for (Text& e : Split(newCookies, ";")) {
    if (HasControlCharacter(e)) continue;
    names.insert(CookieName(e));
    merged.push_back(std::move(e));
  }
  for (const Text& old : Split(cookies, ";")) {
    // An old cookie survives only when no entry of the same name came before it.
    if (!HasControlCharacter(old) && names.insert(CookieName(old)).second) merged.push_back(old);
  }
  Text joined;
  for (const Text& e : merged) {
    if (EndsWith(e, "=deleted")) continue;
    joined += e;
    joined += "; ";
  }
  if (!joined.empty()) joined.resize(joined.size() - 2);
  cookies = JoinDistinct(joined, "; ");
  return cookies;
}

Text JoinDistinct(std::string_view text, std::string_view separator) {
  if (text.empty()) return {};
  std::unordered_set<std::string_view> seen;
  Text out;
  const TextList pieces = Split(text, separator);
  for (const Text& piece : pieces) {
    if (!seen.insert(piece).second) continue;
    out += piece;
    out += separator;
  }
  if (out.size() >= separator.size()) out.resize(out.size() - separator.size());
  return out;
}

int IndexOfText(const TextList& list, std::string_view text) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == text) return static_cast<int>(i) + 1;
  }
  return -1;
}

}  // namespace vexo
