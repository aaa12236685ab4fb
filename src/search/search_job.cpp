#include "search/search_job.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "app/globals.h"
#include "app/main_window.h"
#include "app/prompt.h"
#include "search/providers.h"
#include "search/result_list.h"
#include "search/result_parsers.h"
#include "search/search_actions.h"
#include "ui/window_thread.h"
#include "web/http.h"
#include "web/redirect.h"

namespace vexo {
namespace {

using Clock = std::chrono::steady_clock;

std::atomic<unsigned> searchCount{0};

std::mutex deadlinesMutex;
SearchDeadlines deadlines;

SearchDeadlines Deadlines() {
  std::lock_guard lock(deadlinesMutex);
  return deadlines;
}

enum class PageOutcome { kRows, kNoRows, kFailed };

// One provider's page, fetched and cut into the result lists; SearchLock is held.
struct Attempt {
  std::string provider;
  Text page;
  PageOutcome outcome = PageOutcome::kFailed;
};

Attempt FetchPage(const std::string& provider, const std::string& url, std::chrono::milliseconds deadline) {
  Attempt attempt{provider, {}, PageOutcome::kFailed};
  Text headers;
  const Bytes bytes =
      HttpFetchBytes(url, {.rawHeaders = &headers, .kind = RequestKind::kSearchPage, .shorterDeadline = deadline});
  // An error page is no result page, whatever it holds.
  if (bytes.empty() || http::StatusCode(headers) != 200) return attempt;
  attempt.page = ResultPageText(bytes);
  ParseResultNames(provider, attempt.page, ResultNames);
  ParseResultSizes(provider, attempt.page, ResultSizes);
  ParseResultHashes(provider, attempt.page, ResultHashes);
  attempt.outcome = ResultNames.empty() ? PageOutcome::kNoRows : PageOutcome::kRows;
  return attempt;
}

std::string ProviderAfter(const std::string& provider) {
  return std::string(1, static_cast<char>('0' + ProviderNumber(provider) % kProviderCount + 1));
}

// The first page of every other provider in turn, after the drawn one has
// listed nothing, until one has rows or the search's time is up. `failed`
// stays true while no provider has answered with a page.
Attempt FallBack(const SearchRequest& request, Attempt drawn, Clock::time_point started, bool& failed) {
  const SearchDeadlines limits = Deadlines();
  std::string provider = drawn.provider;
  Attempt last = std::move(drawn);
  for (int attempt = 2; attempt <= kProviderCount; ++attempt) {
    provider = ProviderAfter(provider);
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(limits.whole - (Clock::now() - started));
    if (left.count() <= 0) break;
    if (request.search == searchCount.load())
      MainForm().提示框提示标签.SetText("正在搜索数据(" + std::to_string(attempt) + "/" +
                                       std::to_string(kProviderCount) + ")...");
    last = FetchPage(provider, FirstPageUrl(provider, request.encodedKeyword), std::min(limits.fallback, left));
    if (last.outcome != PageOutcome::kFailed) failed = false;
    if (last.outcome == PageOutcome::kRows) break;
  }
  return last;
}

// `allFailed`: no provider asked answered with a page.
const char* StatusText(const SearchRequest& request, PageOutcome outcome, bool allFailed) {
  if (outcome == PageOutcome::kRows) return kSearchDoneText;
  if (request.firstPage) return allFailed ? kSearchFailedText : kSearchNothingText;
  return allFailed ? kLoadMoreFailedText : kLoadMoreNothingText;
}

// On the window thread, so that no new search starts between the check and
// the writes.
void NoteListedPage(const SearchRequest& request, const std::string& provider) {
  ui::RunOnWindowThread([&] {
    if (request.search != searchCount.load()) return;
    SearchProvider.Set(provider);
    MainForm().页数.SetText(std::to_string(request.pageNumber));
  });
}

}  // namespace

void SetSearchDeadlines(const SearchDeadlines& value) {
  std::lock_guard lock(deadlinesMutex);
  deadlines = value;
}

unsigned StartedSearches() { return searchCount.load(); }

unsigned CountNewSearch() { return ++searchCount; }

void SearchJob(const SearchRequest& request) {
  MainWindow& form = MainForm();
  Attempt listed;
  bool allFailed = true;
  {
    // Held from before the fetch until the rows are in: a waiting job's rows
    // go in after those of the job ahead of it. No window-thread handler
    // takes this lock, so filling the list under it cannot deadlock.
    std::lock_guard lock(SearchLock);
    const Clock::time_point started = Clock::now();
    const std::string url = request.firstPage
                                ? FirstPageUrl(request.provider, request.encodedKeyword)
                                : FurtherPageUrl(request.provider, request.encodedKeyword, request.furtherPage);
    listed = FetchPage(request.provider, url, Deadlines().first);
    allFailed = listed.outcome == PageOutcome::kFailed;
    if (listed.outcome != PageOutcome::kRows && request.firstPage)
      listed = FallBack(request, std::move(listed), started, allFailed);
    if (listed.outcome == PageOutcome::kRows) {
      FillResultList(form.超级列表框1, ResultNames, ResultSizes, ResultHashes);
      NoteListedPage(request, listed.provider);
    }
  }
  form.搜索BN.SetEnabled(true);
  form.提示框提示标签.SetText(allFailed ? kSearchFailedPrompt : kSearchLoadedText);
  HidePromptLater();
  form.搜索状态提示.SetText(StatusText(request, listed.outcome, allFailed));
  form.加载更多BN.SetVisible(HasNextPageMarker(listed.provider, listed.page));
}

}  // namespace vexo
