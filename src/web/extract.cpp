#include "web/extract.h"

namespace vexo {
namespace {

// Callers write a double quote inside a marker as "#引号".
Text ExpandQuoteMarker(std::string_view marker) { return ReplaceAll(marker, "#引号", "\""); }

}  // namespace

Text TextBetween(std::string_view text, std::string_view left, std::string_view right, int start,
                 bool caseSensitive) {
  const Text l = ExpandQuoteMarker(left);
  const Text r = ExpandQuoteMarker(right);
  const bool ignoreCase = !caseSensitive;
  TextFinder finder(text);
  const int p = finder.Find(l, start, ignoreCase);
  if (p == -1) return {};
  const int pieceStart = p + static_cast<int>(l.size());
  const int e = finder.Find(r, pieceStart, ignoreCase);
  if (e == -1 || e < pieceStart) return {};
  return Text(text.substr(static_cast<size_t>(pieceStart - 1), static_cast<size_t>(e - pieceStart)));
}

Text TextBetweenAll(std::string_view text, std::string_view left, std::string_view right, TextList& list,
                    bool all) {
  list.clear();
  const int L = static_cast<int>(left.size());
  const int R = static_cast<int>(right.size());
  TextFinder finder(text);
  int pos = finder.Find(left, 1);
  while (pos != -1) {
    const int end = finder.Find(right, pos + L);
    if (end == -1 || end <= pos) break;
    // When the left marker comes again before the right one, the piece starts
    // after its second occurrence (one step only).
    const int again = finder.Find(left, pos + L);
    if (again > pos && again < end) pos = again;
    const int from = pos + L;
    list.emplace_back(from <= end ? text.substr(static_cast<size_t>(from - 1), static_cast<size_t>(end - from))
                                  : std::string_view());
    if (!all) break;
    // No left marker lies between pos + L and `again`, so when `again` is past
    // the right marker it is also the next one: the stretch up to it is not
    // searched a second time (result pages are long).
    const int next = again >= end + R ? again : finder.Find(left, end + R);
    // An empty left marker is "found" at position 1 again: stop rather than
    // go round for ever.
    if (next != -1 && next < end + R) break;
    pos = next;
  }
  return list.empty() ? Text() : list.front();
}

Text HeaderValue(std::string_view line) {
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return {};
  return Trim(line.substr(colon + 1));
}

}  // namespace vexo
