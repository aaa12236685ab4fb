#include "search/result_parsers.h"

#include <algorithm>
#include <string>

#include "search/providers.h"
#include "web/encoding.h"
#include "web/extract.h"

namespace vexo {
namespace {

// Removes every occurrence of `tag`, ASCII case ignored.
Text RemoveIgnoringCase(std::string_view text, std::string_view tag) {
  Text out;
  out.reserve(text.size());
  TextFinder finder(text);
  int pos = 1;
  for (int at = finder.Find(tag, pos, true); at != -1; at = finder.Find(tag, pos, true)) {
    out.append(text.substr(static_cast<size_t>(pos - 1), static_cast<size_t>(at - pos)));
    pos = at + static_cast<int>(tag.size());
  }
  if (pos <= static_cast<int>(text.size())) out.append(text.substr(static_cast<size_t>(pos - 1)));
  return out;
}

// Cuts the page down to the stretch after the first `left` and before the
// next `right`, letter case ignored (TextBetween's rule; an empty page when
// either is missing). In place: the page is the largest text a search holds,
// and a folded or cut-out copy of it costs more than the cut itself.
void CutToRegion(Text& page, std::string_view left, std::string_view right) {
  const int p = Find(page, left, 1, true);
  const int from = p == -1 ? -1 : p + static_cast<int>(left.size());
  const int e = p == -1 ? -1 : Find(page, right, from, true);
  if (e == -1 || e < from) {
    page.clear();
    return;
  }
  page.erase(static_cast<size_t>(e - 1));
  page.erase(0, static_cast<size_t>(from - 1));
}

Text JoinAll(const TextList& pieces) {
  size_t total = 0;
  for (const Text& p : pieces) total += p.size();
  Text joined;
  joined.reserve(total);
  for (const Text& p : pieces) joined += p;
  return joined;
}

}  // namespace

Text ResultPageText(std::string_view answerBytes) {
  Text text = Utf8TextToGbk(answerBytes);
  // A GBK trail byte is never 0x22, so a byte-wise replacement is exact.
  std::replace(text.begin(), text.end(), '"', '\'');
  return text;
}

void ParseResultNames(std::string_view provider, Text& pageText, TextList& names) {
  names.clear();
  const ProviderMarkers* m = MarkersOf(provider);
  if (!m) return;
  if (!m->regionLeft.empty()) CutToRegion(pageText, m->regionLeft, m->regionRight);
  TextBetweenAll(pageText, m->nameLeft, m->nameRight, names, true);
  for (Text& name : names) {
    if (m->namesUrlDecoded) name = UrlDecode(name, true);
    if (m->namesStripEm) name = RemoveIgnoringCase(RemoveIgnoringCase(name, "<em>"), "</em>");
  }
}

void ParseResultSizes(std::string_view provider, std::string_view pageText, TextList& sizes) {
  sizes.clear();
  const ProviderMarkers* m = MarkersOf(provider);
  if (!m) return;
  if (m->sizeJoinLeft.empty()) {
    TextBetweenAll(pageText, m->sizeLeft, m->sizeRight, sizes, true);
  } else {
    TextList pieces;
    TextBetweenAll(pageText, m->sizeJoinLeft, m->sizeJoinRight, pieces, true);
    TextBetweenAll(JoinAll(pieces), m->sizeLeft, m->sizeRight, sizes, true);
  }
  if (m->sizesUnitCut)
    for (Text& size : sizes) size = RemoveBlanks(size) + "B";
}

void ParseResultHashes(std::string_view provider, std::string_view pageText, TextList& hashes) {
  hashes.clear();
  const ProviderMarkers* m = MarkersOf(provider);
  if (!m) return;
  TextBetweenAll(pageText, m->hashLeft, m->hashRight, hashes, true);
}

bool HasNextPageMarker(std::string_view provider, std::string_view pageText) {
  const ProviderMarkers* m = MarkersOf(provider);
  return m && Find(pageText, m->nextPageMarker) != -1;
}

}  // namespace vexo
