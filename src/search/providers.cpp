/*
 * Holds what differs between the five search sites as data. A provider is a one-character text,
 * which ProviderNumber turns into a 1-based number; the marker table, the path table and the host
 * list are all indexed with that number less one, so their rows must stay in the same order. The
 * URL builders join host, path pieces, keyword and page, and an unknown provider gives them an
 * empty string.
 */
#include "search/providers.h"

#include <array>

#include "app/hosts.h"

namespace vexo {
namespace {

const std::array<ProviderMarkers, kProviderCount>& MarkerTable() {
  // Provider "2"'s hash links name its own host: that marker is made once.
  static const std::string host2HashLeft =
      std::string("<td><a href='http://") + hosts::ProviderHost2 + "/magnet/detail/hash/";
  // Built on the first call and kept until the program ends. The fields are string_views, so the
  // second row's hashLeft points into host2HashLeft, which must stay static and be made before the
  // table; a temporary string there would leave the view dangling. Markers a row leaves out stay
  // empty, which the parsers read as no region cut or no joining of sizes.
  static const std::array<ProviderMarkers, kProviderCount> table = {{
      {.nameLeft = "<td class='name'>",
       .nameRight = "</td>",
       .sizeLeft = "<td class='size'>",
       .sizeRight = "</td>",
       .hashLeft = "/information/",
       .hashRight = "'",
       .nextPageMarker = "current"},
      {.nameLeft = "btn' title='",
       .nameRight = "' target='_blank'>Detail",
       .sizeLeft = "<td class='files-size'>",
       .sizeRight = "</td>",
       .hashLeft = host2HashLeft,
       .hashRight = "' title=",
       .nextPageMarker = "Next"},
      {.regionLeft = "<thead>",
       .regionRight = "id='recommend",
       .nameLeft = "&dn=",
       .nameRight = "'",
       .namesUrlDecoded = true,
       .sizeJoinLeft = "</em></span>",
       .sizeJoinRight = "magnet:?",
       .sizeLeft = "<td>",
       .sizeRight = "B</td>",
       .sizesUnitCut = true,
       .hashLeft = "magnet:?xt=urn:btih:",
       .hashRight = "&dn=",
       .nextPageMarker = "<span>1</span>"},
      {.nameLeft = "><h4>",
       .nameRight = "</h4>",
       .namesStripEm = true,
       .sizeJoinLeft = "帐号]</strong></a>",
       .sizeJoinRight = "</str",
       .sizeLeft = "<strong>[",
       .sizeRight = "]",
       .hashLeft = "hash:</strong>",
       .hashRight = "</p>",
       .nextPageMarker = "disabled"},
      {.nameLeft = "alt='下载 ",
       .nameRight = "'",
       .sizeLeft = "大小: ",
       .sizeRight = "&",
       .hashLeft = "btih:",
       .hashRight = "&d",
       .nextPageMarker = "下一页"},
  }};
  return table;
}

// The fourth row gives /s/?q=K&f=_all&m=yes for the first page of keyword K and
// /s/index.php?q=K&m=&f=_all&s=&p=2 for page 2. No piece can follow the page number, since
// FurtherPageUrl ends with it.
constexpr std::array<ProviderPaths, kProviderCount> kPaths = {{
    {"/search/", "/", "/search/", "/"},
    {"/search/", "", "/search/", "/currentPage/"},
    {"/?keyword=", "", "/?keyword=", "&page="},
    {"/s/?q=", "&f=_all&m=yes", "/s/index.php?q=", "&m=&f=_all&s=&p="},
    {"/search/", "", "/search/", "/"},
}};

}  // namespace

int ProviderNumber(std::string_view provider) {
  // "3" gives 3, while "", "0", "6" and "12" give 0. The upper bound follows kProviderCount, which
  // works only up to 9 because a provider is a single digit.
  if (provider.size() != 1 || provider[0] < '1' || provider[0] > '0' + kProviderCount) return 0;
  return provider[0] - '0';
}

const ProviderMarkers* MarkersOf(std::string_view provider) {
  const int n = ProviderNumber(provider);
  // Zero must be caught before the index is made: less one and cast to size_t, it would become a
  // huge index.
  return n == 0 ? nullptr : &MarkerTable()[static_cast<size_t>(n - 1)];
}

const ProviderPaths* PathsOf(std::string_view provider) {
  const int n = ProviderNumber(provider);
  return n == 0 ? nullptr : &kPaths[static_cast<size_t>(n - 1)];
}

std::string ProviderHost(int number) {
  static constexpr const char* kHosts[kProviderCount] = {hosts::ProviderHost1, hosts::ProviderHost2,
                                                         hosts::ProviderHost3, hosts::ProviderHost4,
                                                         hosts::ProviderHost5};
  return number >= 1 && number <= kProviderCount ? kHosts[number - 1] : "";
}

std::string FirstPageUrl(std::string_view provider, std::string_view encodedKeyword) {
  const ProviderPaths* paths = PathsOf(provider);
  if (!paths) return {};
  // The keyword goes in as given, so the caller must have encoded it already.
  return "http://" + ProviderHost(ProviderNumber(provider)) + std::string(paths->firstBeforeKeyword) +
         std::string(encodedKeyword) + std::string(paths->firstAfterKeyword);
}

std::string FurtherPageUrl(std::string_view provider, std::string_view encodedKeyword,
                           std::string_view page) {
  const ProviderPaths* paths = PathsOf(provider);
  if (!paths) return {};
  return "http://" + ProviderHost(ProviderNumber(provider)) + std::string(paths->furtherBeforeKeyword) +
         std::string(encodedKeyword) + std::string(paths->furtherBeforePage) + std::string(page);
}

}  // namespace vexo
