// The search job: one page of one provider fetched, cut apart and listed
// under SearchLock, and for a first page that lists nothing, the other
// providers asked in turn until one has rows.
#pragma once

#include <chrono>
#include <string>

namespace vexo {

inline constexpr const char* kSearchFailedText = "数据搜索失败！搜索站点暂时无法访问，请稍后再试......";
inline constexpr const char* kSearchNothingText = "没有搜索到与关键词相关的结果，请换个关键词再试......";
inline constexpr const char* kLoadMoreFailedText = "加载更多失败！搜索站点暂时无法访问，请稍后再试......";
inline constexpr const char* kLoadMoreNothingText = "没有更多搜索结果了！如果搜索结果不满意，请重新搜索......";
inline constexpr const char* kSearchFailedPrompt = "数据搜索失败！";

// What one job asks for.
struct SearchRequest {
  std::string provider;        // "1" to "5"
  std::string encodedKeyword;  // UrlEncode'd UTF-8
  bool firstPage = true;       // a new search: falls back to the other providers
  std::string furtherPage;     // N of a further page's address
  int pageNumber = 1;          // what 页数 shows once the page listed rows
  unsigned search = 0;         // the count of searches started when the job was
};

// How long the pages of one search may take. The first attempt keeps the
// search page's own deadline; each fallback gets a shorter one, and all of
// them together end within `whole`.
struct SearchDeadlines {
  std::chrono::milliseconds first{45'000};
  std::chrono::milliseconds fallback{10'000};
  std::chrono::milliseconds whole{60'000};
};
// Tests shorten them; the client keeps the defaults.
void SetSearchDeadlines(const SearchDeadlines& deadlines);

// The number of searches started so far; a page of an earlier search listed
// after a new one began writes neither 页数 nor SearchProvider.
unsigned StartedSearches();
// Counts a new search (window thread).
unsigned CountNewSearch();

// Worker body. Under SearchLock from before the first fetch until the rows
// are in; then, on the window thread and only while its search is the
// latest, 页数 shows the page number after a page that listed rows, and
// SearchProvider names the provider that gave them.
void SearchJob(const SearchRequest& request);

}  // namespace vexo
