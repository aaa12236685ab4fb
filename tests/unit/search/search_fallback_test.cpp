// A search when providers are down, slow, answer with errors or list nothing:
// the first page falls back to the other providers in turn, the status says
// what happened, and 页数 moves on only after a page that listed rows.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "search_page_fixture.h"

namespace vexo {
namespace {

// Each provider's first page and its page 2, around the encoded keyword, and
// the rows of its first fixture page.
struct ProviderPages {
  const char* firstBefore;
  const char* firstAfter;
  const char* secondBefore;
  const char* secondAfter;
  int rows;
};
constexpr ProviderPages kPages[] = {
    {"/search/", "/", "/search/", "/2", 5},
    {"/search/", "", "/search/", "/currentPage/2", 4},
    {"/?keyword=", "", "/?keyword=", "&page=2", 4},
    {"/s/?q=", "&f=_all&m=yes", "/s/index.php?q=", "&m=&f=_all&s=&p=2", 4},
    {"/search/", "", "/search/", "/2", 5},
};

std::string Name(int provider) { return std::to_string(provider); }
std::string Service(int provider) { return "provider" + Name(provider); }
// The provider after `provider`, from 5 round to 1.
int After(int provider, int steps) { return (provider - 1 + steps) % 5 + 1; }

std::string FirstPage(int provider) {
  const ProviderPages& p = kPages[provider - 1];
  return std::string(p.firstBefore) + kEncoded + p.firstAfter;
}
std::string SecondPage(int provider) {
  const ProviderPages& p = kPages[provider - 1];
  return std::string(p.secondBefore) + kEncoded + p.secondAfter;
}

// The ways a provider fails a search.
enum class Fault { kMissing, kError, kUnavailable, kNoRows };
constexpr Fault kFaults[] = {Fault::kMissing, Fault::kError, Fault::kUnavailable, Fault::kNoRows};
const char* FaultName(Fault f) {
  switch (f) {
    case Fault::kMissing: return "404";
    case Fault::kError: return "500";
    case Fault::kUnavailable: return "503";
    case Fault::kNoRows: return "no rows";
  }
  return "";
}

class SearchFallback : public SearchPage {
 protected:
  void Break(int provider, Fault fault) {
    sandbox::Service* s = sandbox->Find(Service(provider));
    switch (fault) {
      case Fault::kMissing: s->Set("folder", "/nonexistent/vexo-providers"); break;
      case Fault::kError: s->Set("status", "500"); break;
      case Fault::kUnavailable: s->Set("status", "503"); break;
      case Fault::kNoRows: s->Set("no_rows", "1"); break;
    }
  }
  // Every request of the search, provider by provider in the order asked.
  std::vector<std::string> Asked() {
    std::vector<std::string> asked;
    for (const auto& r : sandbox->Log().All()) asked.push_back(r.service + " " + r.target);
    return asked;
  }
};

TEST_F(SearchFallback, TheFirstPageFallsBackInTurnToTheProviderWithRows) {
  // Every drawn provider, with the live one 1 to 4 places after it and each
  // provider before it failing in its own way.
  for (int drawn = 1; drawn <= 5; ++drawn) {
    for (int offset = 1; offset <= 4; ++offset) {
      const int live = After(drawn, offset);
      SCOPED_TRACE("drawn " + Name(drawn) + ", live " + Name(live));
      sandbox->Reset();
      form.超级列表框1.Clear();
      std::vector<std::string> expected;
      for (int step = 0; step < offset; ++step) {
        const int down = After(drawn, step);
        Break(down, kFaults[(drawn + step) % 4]);
        expected.push_back(Service(down) + " " + FirstPage(down));
      }
      expected.push_back(Service(live) + " " + FirstPage(live));
      Search(Name(drawn).c_str());
      WaitForJobs();
      EXPECT_EQ(Asked(), expected);
      EXPECT_EQ(form.超级列表框1.RowCount(), kPages[live - 1].rows);
      EXPECT_EQ(SearchProvider.Get(), Name(live));
      EXPECT_EQ(form.搜索状态提示.Text(), kSearchDoneText);
      EXPECT_EQ(form.提示框提示标签.Text(), kSearchLoadedText);
      EXPECT_FALSE(form.提示框.Visible());
      EXPECT_TRUE(form.搜索BN.Enabled());
      EXPECT_EQ(form.页数.Text(), "1");
      ASSERT_TRUE(form.加载更多BN.Visible());

      // 加载更多 asks the provider that gave the rows.
      sandbox->Log().Clear();
      ASSERT_TRUE(hl::Click(form.加载更多BN));
      Remember();
      WaitForJobs();
      EXPECT_EQ(Asked(), std::vector<std::string>{Service(live) + " " + SecondPage(live)});
      EXPECT_GT(form.超级列表框1.RowCount(), kPages[live - 1].rows);
      EXPECT_EQ(form.页数.Text(), "2");
    }
  }
}

TEST_F(SearchFallback, WhenTheDrawnProviderHasRowsNothingElseIsAsked) {
  Search("3");
  WaitForJobs();
  EXPECT_EQ(Asked(), std::vector<std::string>{Service(3) + " " + FirstPage(3)});
  EXPECT_EQ(form.超级列表框1.RowCount(), 4);
  EXPECT_EQ(form.搜索状态提示.Text(), kSearchDoneText);
}

TEST_F(SearchFallback, TheStatusSaysWhetherEveryProviderFailedOrNoneHadRows) {
  struct Case {
    const char* name;
    std::vector<Fault> faults;  // providers 1 to 5
    const char* status;
    const char* prompt;
  } cases[] = {
      {"all down", {Fault::kMissing, Fault::kError, Fault::kUnavailable, Fault::kMissing, Fault::kError},
       kSearchFailedText, kSearchFailedPrompt},
      {"all without rows", {Fault::kNoRows, Fault::kNoRows, Fault::kNoRows, Fault::kNoRows, Fault::kNoRows},
       kSearchNothingText, kSearchLoadedText},
      {"one answered without rows",
       {Fault::kError, Fault::kMissing, Fault::kNoRows, Fault::kUnavailable, Fault::kError}, kSearchNothingText,
       kSearchLoadedText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sandbox->Reset();
    form.加载更多BN.Show();
    for (int provider = 1; provider <= 5; ++provider) Break(provider, c.faults[provider - 1]);
    Search("2");
    WaitForJobs();
    std::vector<std::string> expected;
    for (int step = 0; step < 5; ++step) expected.push_back(Service(After(2, step)) + " " + FirstPage(After(2, step)));
    EXPECT_EQ(Asked(), expected);
    EXPECT_EQ(form.超级列表框1.RowCount(), 0);
    EXPECT_EQ(form.搜索状态提示.Text(), c.status);
    EXPECT_EQ(form.提示框提示标签.Text(), c.prompt);
    EXPECT_FALSE(form.提示框.Visible());
    EXPECT_TRUE(form.搜索BN.Enabled());
    EXPECT_FALSE(form.加载更多BN.Visible());
    EXPECT_EQ(form.页数.Text(), "1");
    EXPECT_EQ(SearchProvider.Get(), "2");
  }
}

TEST_F(SearchFallback, ASlowProviderIsLeftAtItsDeadlineAndTheWholeSearchEnds) {
  SetSearchDeadlines({.first = std::chrono::milliseconds(1500),
                      .fallback = std::chrono::milliseconds(600),
                      .whole = std::chrono::milliseconds(2500)});
  // The drawn provider answers after its deadline; the next one has rows.
  sandbox->Find(Service(4))->Set("delay_ms", "3000");
  Search("4");
  WaitForJobs();
  EXPECT_EQ(SearchProvider.Get(), "5");
  EXPECT_EQ(form.超级列表框1.RowCount(), 5);
  EXPECT_EQ(form.搜索状态提示.Text(), kSearchDoneText);

  // Every provider slow: the search gives up when its time is over, having
  // asked each at most once, and says it failed.
  sandbox->Reset();
  for (int provider = 1; provider <= 5; ++provider) sandbox->Find(Service(provider))->Set("delay_ms", "3000");
  Search("1");
  WaitForJobs();
  const std::vector<std::string> asked = Asked();
  ASSERT_GE(asked.size(), 2u);
  ASSERT_LE(asked.size(), 5u);
  for (std::size_t i = 0; i < asked.size(); ++i)
    EXPECT_EQ(asked[i], Service(After(1, static_cast<int>(i))) + " " + FirstPage(After(1, static_cast<int>(i))));
  EXPECT_EQ(form.超级列表框1.RowCount(), 0);
  EXPECT_EQ(form.搜索状态提示.Text(), kSearchFailedText);
  EXPECT_EQ(form.页数.Text(), "1");
}

TEST_F(SearchFallback, AFailedOrEmptyFurtherPageSaysSoAndLeavesThePageNumber) {
  Search("1");
  WaitForJobs();
  ASSERT_EQ(form.超级列表框1.RowCount(), 5);
  struct Case {
    Fault fault;
    const char* status;
  } cases[] = {{Fault::kError, kLoadMoreFailedText},
               {Fault::kMissing, kLoadMoreFailedText},
               {Fault::kNoRows, kLoadMoreNothingText}};
  for (const Case& c : cases) {
    SCOPED_TRACE(FaultName(c.fault));
    sandbox->Reset();
    Break(1, c.fault);
    form.加载更多BN.Show();
    ASSERT_TRUE(hl::Click(form.加载更多BN));
    Remember();
    WaitForJobs();
    // No fallback for a further page: it belongs to the search's provider.
    EXPECT_EQ(Asked(), std::vector<std::string>{Service(1) + " " + SecondPage(1)});
    EXPECT_EQ(form.搜索状态提示.Text(), c.status);
    EXPECT_EQ(form.页数.Text(), "1");
    EXPECT_EQ(form.超级列表框1.RowCount(), 5);
    EXPECT_EQ(SearchProvider.Get(), "1");
  }
  // The provider is back: the same page is asked for again and listed.
  sandbox->Reset();
  form.加载更多BN.Show();
  ASSERT_TRUE(hl::Click(form.加载更多BN));
  Remember();
  WaitForJobs();
  EXPECT_EQ(Asked(), std::vector<std::string>{Service(1) + " " + SecondPage(1)});
  EXPECT_EQ(form.页数.Text(), "2");
  EXPECT_EQ(form.搜索状态提示.Text(), kSearchDoneText);
}

TEST_F(SearchFallback, TwoOverlappingSearchesEachFallBackOnTheirOwn) {
  Break(1, Fault::kNoRows);
  Break(3, Fault::kError);
  Search("1");
  // Once its first request has arrived the first job holds the lock; the
  // second search clears the list and waits for it.
  for (int i = 0; i < 2000 && Asked().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  form.搜索内容框.SetText("Avengers");
  PinSearchProvider("3");
  ASSERT_TRUE(hl::PressKey(form.搜索内容框, kEnterKey));
  Remember();
  WaitForJobs();
  EXPECT_EQ(Asked(), (std::vector<std::string>{Service(1) + " " + FirstPage(1), Service(2) + " " + FirstPage(2),
                                               Service(3) + " /?keyword=Avengers",
                                               Service(4) + " /s/?q=Avengers&f=_all&m=yes"}));
  // Both pages listed, the second search's on top; it is the latest, so its
  // provider is the one 加载更多 asks.
  EXPECT_EQ(form.超级列表框1.RowCount(), 4 + 4);
  EXPECT_EQ(SearchProvider.Get(), "4");
  EXPECT_EQ(form.页数.Text(), "1");
  EXPECT_EQ(form.搜索状态提示.Text(), kSearchDoneText);
}

}  // namespace
}  // namespace vexo
