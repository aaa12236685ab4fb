// The search page: starting a search and loading further pages, the search
// job that fetches, cuts and lists one result page, and the result actions.
#pragma once

#include <string>
#include <string_view>

namespace vexo {

class MainWindow;

inline constexpr const char* kSearchKeywordWarning = "温馨提示：请输入搜索内容！！";
inline constexpr const char* kSearchingText = "正在搜索数据...";
inline constexpr const char* kSearchLoadedText = "数据加载完毕！";
inline constexpr const char* kSearchDoneText = "数据搜索完毕！如果搜索结果不满意，请重新搜索......";
inline constexpr const char* kAddingToCloudText = "正在加入百度云,请耐心等待......";
inline constexpr int kEnterKey = 13;

// 搜索BN, and Enter in 搜索内容框: clears the list and searches page 1 at a
// provider drawn at random.
void StartSearch();
// `count` random digits from "1" to "5", from a generator seeded afresh.
std::string PickSearchProvider(int count);
// 加载更多BN: the page after the one in 页数, at the latest search's provider.
void LoadMoreResults();

// The integer value of a text: its leading whole number, 0 when it has none.
int PageNumberOf(std::string_view text);

// "magnet:?xt=urn:btih:" + the selected row's hash cell (empty without a selection).
std::string SelectedResultLink();
void ShowResultMenu();
void AddResultToCloud();
void CopyResultLink();

// Binds the search page's controls and the result menu's items (the exit item
// is the shell's, "破解迅雷" playback's).
void BindSearchHandlers(MainWindow& form);

}  // namespace vexo
