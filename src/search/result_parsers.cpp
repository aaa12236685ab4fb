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
  int pos = 1;
  for (int at = Find(text, tag, pos, true); at != -1; at = Find(text, tag, pos, true)) {
    out.append(text.substr(static_cast<size_t>(pos - 1), static_cast<size_t>(at - pos)));
    pos = at + static_cast<int>(tag.size());
  }
  if (pos <= static_cast<int>(text.size())) out.append(text.substr(static_cast<size_t>(pos - 1)));
  return out;
}

// TextBetween ignoring case, in linear time: folding the page once and then
// matching exactly finds the same places (folding keeps every byte length and
// character boundary), while a case-ignoring search of a marker whose first
// letter never occurs in the other case rescans the page for every candidate.
Text RegionBetween(std::string_view page, std::string_view left, std::string_view right) {
  const Text folded = ToLowerAscii(page);
  const Text l = ToLowerAscii(left);
  const int p = Find(folded, l);
  if (p == -1) return {};
  const int from = p + static_cast<int>(l.size());
  const int e = Find(folded, ToLowerAscii(right), from);
  if (e == -1 || e < from) return {};
  return Text(page.substr(static_cast<size_t>(from - 1), static_cast<size_t>(e - from)));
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
  if (!m->regionLeft.empty()) pageText = RegionBetween(pageText, m->regionLeft, m->regionRight);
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
