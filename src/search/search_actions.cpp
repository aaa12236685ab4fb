/*
 * Answers the search page's buttons, Enter key and result menu. StartSearch checks the keyword,
 * picks a provider, resets the list and page number and hands a SearchRequest to a worker;
 * LoadMoreResults builds its request from 页数 and the stored provider, so it goes on with the same
 * site. The row actions turn the selected row's hash cell into a link for the cloud or the
 * clipboard.
 */
#include "search/search_actions.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <random>

#include "app/globals.h"
#include "app/main_window.h"
#include "app/prompt.h"
#include "app/result_link.h"
#include "app/workers.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "search/providers.h"
#include "search/search_hooks.h"
#include "search/search_job.h"
#include "search/search_seams.h"
#include "web/encoding.h"
#include "web/http.h"

namespace vexo {

std::function<void()> StartAddTaskHook;

namespace {

std::mutex pinMutex;
std::string pinnedProvider;

// The keyword of 搜索内容框, or nothing (and the warning shown) when the box
// is empty or holds its placeholder.
std::optional<std::string> CheckedKeyword(MainWindow& form) {
  std::string keyword = form.搜索内容框.Text();
  if (keyword.empty() || keyword == kSearchPlaceholder) {
    form.搜索状态提示.SetText(kSearchKeywordWarning);
    return std::nullopt;
  }
  return keyword;
}

void StartSearchJob(SearchRequest request) {
  // Read on the calling thread before the worker starts, so the request keeps this count even if
  // another search begins before the job runs.
  request.search = StartedSearches();
  StartWorker([request = std::move(request)] { SearchJob(request); });
}

}  // namespace

void PinSearchProvider(std::string_view provider) {
  std::lock_guard lock(pinMutex);
  pinnedProvider = provider;
}

std::string PinnedSearchProvider() {
  std::lock_guard lock(pinMutex);
  return pinnedProvider;
}

std::string PickSearchProvider(int count) {
  // A pinned text is returned whole, whatever count asks for, and is not checked against the known
  // providers here.
  if (std::string pinned = PinnedSearchProvider(); !pinned.empty()) return pinned;
  // Two seeds taken in the same millisecond still differ.
  static std::atomic<unsigned> drawCounter{0};
  std::mt19937 generator(platform::TickMilliseconds() + drawCounter.fetch_add(1));
  std::uniform_int_distribution<int> digit(1, kProviderCount);
  std::string result;
  // A count of 1 gives a text ProviderNumber accepts, such as "4"; a longer draw such as "415" is
  // not a provider by itself.
  for (int i = 0; i < count; ++i) result += static_cast<char>('0' + digit(generator));
  return result;
}

// Skips leading spaces, takes one optional sign, then reads digits up to the first other
// character: " 12x" gives 12, "-3" gives -3, and "" or "abc" gives 0.
int PageNumberOf(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // value is at most the largest int before this step, so the product fits a long long however
    // many digits follow.
    value = value * 10 + (text[i] - '0');
    // A longer number stays at the largest page rather than wrapping round.
    if (value > std::numeric_limits<int>::max()) value = std::numeric_limits<int>::max();
  }
  return static_cast<int>(negative ? -value : value);
}

void StartSearch() {
  MainWindow& form = MainForm();
  const std::optional<std::string> keyword = CheckedKeyword(form);
  if (!keyword) return;
  const std::string encoded = UrlEncode(*keyword, true, true);
  form.搜索BN.SetEnabled(false);
  ShowPrompt();
  form.提示框提示标签.SetText(kSearchingText);
  const std::string provider = PickSearchProvider(1);
  // Stored so that LoadMoreResults asks the same site for the further pages instead of drawing a
  // new one.
  SearchProvider.Set(provider);
  form.超级列表框1.Clear();
  // A new search counts its pages from 1 again.
  CountNewSearch();
  form.页数.SetText("1");
  SearchRequest request;
  request.provider = provider;
  request.encodedKeyword = encoded;
  StartSearchJob(std::move(request));
}

void LoadMoreResults() {
  MainWindow& form = MainForm();
  // Set before the keyword check, so SearchPage follows 页数 even when the warning ends the call.
  SearchPage = PageNumberOf(form.页数.Text());
  const std::optional<std::string> keyword = CheckedKeyword(form);
  if (!keyword) return;
  const std::string encoded = UrlEncode(*keyword, true, true);
  // Widened first, because adding 1 to the largest int would overflow: 2147483647 gives the page
  // text "2147483648", while pageNumber stays at 2147483647.
  const long long next = static_cast<long long>(SearchPage.load()) + 1;
  const std::string provider = SearchProvider.Get();
  if (ProviderNumber(provider) == 0) return;
  // Past the largest number 页数 can stand for, the page stays the last one.
  const int pageNumber = static_cast<int>(std::min<long long>(next, std::numeric_limits<int>::max()));
  SearchRequest request;
  request.provider = provider;
  request.encodedKeyword = encoded;
  request.firstPage = false;
  request.furtherPage = std::to_string(next);
  request.pageNumber = pageNumber;
  StartSearchJob(std::move(request));
}

std::string SelectedResultLink() {
  const ui::ListView& list = MainForm().超级列表框1;
  return ResultLink(list.Cell(list.Selection(), 3));
}

void ShowResultMenu() {
  MainWindow& form = MainForm();
  // Result rows carry an ID in cell 0, so an empty cell means there is no row for the menu to act
  // on.
  if (form.超级列表框1.Cell(form.超级列表框1.Selection(), 0).empty()) return;
  form.右键菜单.Popup();
}

void AddResultToCloud() {
  MainWindow& form = MainForm();
  CurrentLink.Set(SelectedResultLink());
  ShowPrompt();
  form.提示框提示标签.SetText(kAddingToCloudText);
  // Tested first because calling an empty std::function throws. The link is already in CurrentLink
  // when the hook runs.
  if (StartAddTaskHook) StartAddTaskHook();
}

void CopyResultLink() {
  platform::SetClipboardText(SelectedResultLink());
}

void BindSearchHandlers(MainWindow& form) {
  form.搜索BN.onClick = StartSearch;
  // The key goes on to the box in every case; Enter also searches.
  form.搜索内容框.onKeyDown = [](int key) {
    if (key == kEnterKey) StartSearch();
  };
  form.加载更多BN.onClick = LoadMoreResults;
  form.超级列表框1.onRightClick = ShowResultMenu;
  form.超级列表框1.onDoubleClick = AddResultToCloud;
  form.右键菜单.OnPick("加入百度云", AddResultToCloud);
  form.右键菜单.OnPick("复制地址", CopyResultLink);
}

}  // namespace vexo
