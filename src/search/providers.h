// The five torrent-search providers: where a search goes, and the markers at
// which each one's result page is cut apart. One table, one routine.
#pragma once

#include <string>
#include <string_view>

namespace vexo {

// The fixed texts of one provider's page layout. Every marker is written with
// apostrophes: the search job turns every double quote into one first.
struct ProviderMarkers {
  // Provider "3" keeps only this stretch of the page (case ignored); empty
  // markers: the whole page.
  std::string_view regionLeft = {}, regionRight = {};
  std::string_view nameLeft = {}, nameRight = {};
  bool namesUrlDecoded = false;  // names are percent-encoded UTF-8
  bool namesStripEm = false;     // the keyword is wrapped in <em> tags
  // When set, the size cells are first cut between these and joined into
  // one text, which the size markers then cut again.
  std::string_view sizeJoinLeft = {}, sizeJoinRight = {};
  std::string_view sizeLeft = {}, sizeRight = {};
  bool sizesUnitCut = false;  // the right marker ate the "B": blanks go, "B" comes back
  std::string_view hashLeft = {}, hashRight = {};
  std::string_view nextPageMarker = {};
};

// The addresses of one provider, around the encoded keyword K and the page
// number N.
struct ProviderPaths {
  std::string_view firstBeforeKeyword, firstAfterKeyword;
  std::string_view furtherBeforeKeyword, furtherBeforePage;
};

inline constexpr int kProviderCount = 5;

// The provider's 1-based number for a text "1" to "5"; 0 for anything else.
int ProviderNumber(std::string_view provider);
// nullptr for a provider number outside 1 to 5.
const ProviderMarkers* MarkersOf(std::string_view provider);
const ProviderPaths* PathsOf(std::string_view provider);
// The build-time host of provider 1 to 5; empty otherwise.
std::string ProviderHost(int number);

// "http://" + host + the first-page path; empty for an unknown provider.
std::string FirstPageUrl(std::string_view provider, std::string_view encodedKeyword);
std::string FurtherPageUrl(std::string_view provider, std::string_view encodedKeyword, std::string_view page);

}  // namespace vexo
