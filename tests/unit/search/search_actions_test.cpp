// The search page against the sandbox's providers, driven as a user would on
// the headless backend: searches per provider, load more, the keyword checks,
// overlapping searches, the result menu and the states of the buttons and
// labels.
#include "search/search_actions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/globals.h"
#include "app/main_window.h"
#include "app/prompt.h"
#include "platform/clipboard.h"
#include "platform/thread.h"
#include "play/play_bind.h"
#include "play/play_routing.h"
#include "sandbox/sandbox.h"
#include "search/search_hooks.h"
#include "search/search_seams.h"
#include "ui/headless/headless.h"
#include "search_page_fixture.h"

namespace vexo {
namespace {

// Each pass runs one search from start to end and looks at the page twice: right after the search
// is started, while the job cannot yet have touched the controls, and again when the job is done.
TEST_F(SearchPage, EachProvidersFirstPageFillsTheListCellByCell) {
  struct Case {
    const char* provider;
    const char* path;  // before the encoded keyword, then after it
    const char* after;
    int rows;
    const char* top;     // the page's last item
    const char* bottom;  // its first
  };
  const Case cases[] = {
      {"1", "/search/", "/", 5,
       "10005|流浪地球 花絮 特辑 合集|3.1 GB|3F2A9C4B1D0E8F7A6B5C4D3E2F1A0B9C8D7E6F50",
       "10001|流浪地球 The Wandering Earth 2019 1080p BluRay x264|2.35 "
       "GB|3F2A9C4B1D0E8F7A6B5C4D3E2F1A0B9C8D7E6F50"},
      {"2", "/search/", "", 4,
       "10004|Avengers.Endgame.2019.720p.HDRip|1.45 GB|9999888877776666555544443333222211110000",
       "10001|Avengers Endgame 2019 1080p WEB-DL|3.62 GB|7c5e1f0a9b8d7c6e5f4a3b2c1d0e9f8a7b6c5d4e"},
      {"3", "/?keyword=", "", 4,
       "10004|哪吒之魔童降世.TC抢先版|1.1GB|aaaaaaaaaabbbbbbbbbbccccccccccdddddddddd",
       "10001|哪吒之魔童降世 2019 HD1080P 国语中字|2.6GB|E3B0C44298FC1C149AFBF4C8996FB92427AE41E4"},
      {"4", "/s/?q=", "&f=_all&m=yes", 4,
       "10004|星际穿越 幕后 纪录片|725.9 MB|FEDCBA9876543210FEDCBA9876543210FEDCBA98",
       "10001|Interstellar 2014 IMAX 1080p|6.8 GB|f0e1d2c3b4a5968778695a4b3c2d1e0ff0e1d2c3"},
      {"5", "/search/", "", 5, "10005|让子弹飞 导演剪辑版|5.5 GB|0102030405060708090a0b0c0d0e0f1011121314",
       "10001|让子弹飞 Let the Bullets Fly 2010 1080p|4.37 GB|B1C2D3E4F5A6B7C8D9E0F1A2B3C4D5E6F7A8B9C0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.provider);
    // Empties the request log, so Targets below shows just this provider's request.
    sandbox->Reset();
    // Without a row already there, the check that a search clears the list at once would prove
    // nothing.
    form.超级列表框1.InsertRow(0, "stale");
    Search(c.provider);
    // At once, before the job has run: list cleared, button off, prompt up.
    EXPECT_EQ(form.超级列表框1.RowCount(), 0);
    EXPECT_FALSE(form.搜索BN.Enabled());
    EXPECT_TRUE(form.提示框.Visible());
    EXPECT_EQ(form.提示框提示标签.Text(), kSearchingText);
    EXPECT_EQ(SearchProvider.Get(), c.provider);
    WaitForJobs();
    EXPECT_EQ(Targets(std::string("provider") + c.provider),
              std::vector<std::string>{std::string(c.path) + kEncoded + c.after});
    // Stops here on a wrong count, because Row reads cells by index.
    ASSERT_EQ(form.超级列表框1.RowCount(), c.rows);
    // Rows are put in at the top, so the page's last item is row 0 and its ID equals 10000 plus
    // the row count.
    EXPECT_EQ(Row(0), c.top);
    EXPECT_EQ(Row(c.rows - 1), c.bottom);
    EXPECT_TRUE(form.搜索BN.Enabled());
    EXPECT_FALSE(form.提示框.Visible());
    EXPECT_EQ(form.提示框提示标签.Text(), kSearchLoadedText);
    EXPECT_EQ(form.搜索状态提示.Text(), kSearchDoneText);
    EXPECT_TRUE(form.加载更多BN.Visible());  // every first page offers a further one
    EXPECT_EQ(form.页数.Text(), "1");
  }
}

// The page asked for is the number in the box plus one. The new rows go above the old ones, which
// stay: five from the first page and two from the second make seven.
TEST_F(SearchPage, LoadMoreAsksForThePageAfterTheBoxesNumberAndPutsItsRowsOnTop) {
  Search("1");
  WaitForJobs();
  ASSERT_EQ(form.超级列表框1.RowCount(), 5);
  ASSERT_TRUE(form.加载更多BN.Visible());

  ASSERT_TRUE(hl::Click(form.加载更多BN));
  // In these tests Remember follows each click or key that starts a job and comes before
  // WaitForJobs; keep that order when adding steps.
  Remember();
  // No clearing, no prompt, 搜索BN untouched.
  EXPECT_EQ(form.超级列表框1.RowCount(), 5);
  EXPECT_FALSE(form.提示框.Visible());
  WaitForJobs();
  ASSERT_EQ(form.超级列表框1.RowCount(), 7);
  EXPECT_EQ(Row(0),
            "10002|The.Wandering.Earth.2019.CHINESE.WEBRip|1.2 GB|2222222222222222222222222222222222222222");
  EXPECT_EQ(Row(1), "10001|流浪地球 4K HDR 2160p|15.6 GB|1111111111111111111111111111111111111111");
  // The first page's rows have only moved down by two, so its last item now stands at row 2.
  EXPECT_EQ(Row(2).substr(0, 6), "10005|");
  EXPECT_FALSE(form.加载更多BN.Visible());  // page 2 is the last

  struct Case {
    const char* box;
    const char* page;
  };
  // Text that is not a number counts as 0, so "abc" and an empty box ask for page 1, and "-3" asks
  // for "-2". Most of these pages have no file; the request in the log is all that is checked.
  for (const Case& c : {Case{"1", "2"}, Case{"5", "6"}, Case{"abc", "1"}, Case{"", "1"}, Case{"-3", "-2"}}) {
    sandbox->Reset();
    form.页数.SetText(c.box);
    // The button hides itself once the last page is listed, which the first case does again, so it
    // is shown anew for each click.
    form.加载更多BN.Show();
    ASSERT_TRUE(hl::Click(form.加载更多BN));
    Remember();
    WaitForJobs();
    EXPECT_EQ(Targets("provider1"),
              std::vector<std::string>{std::string("/search/") + kEncoded + "/" + c.page})
        << c.box;
  }
}

// The box follows the pages: it moves on when a page has been listed, stays after a failed fetch
// and goes back to "1" with a new search.
TEST_F(SearchPage, EachLoadMoreAsksForThePageAfterTheLastOneListedAndANewSearchStartsAtOne) {
  // Uses a folder with a third page, because the default one ends at page 2 and could not show the
  // number moving twice.
  sandbox->Find("provider1")->Set("folder", "providers-paged");
  Search("1");
  WaitForJobs();
  EXPECT_EQ(form.页数.Text(), "1");
  for (const char* page : {"2", "3"}) {
    // Clears just the log. A full Reset would also put the folder setting back and lose the third
    // page.
    sandbox->Log().Clear();
    ASSERT_TRUE(form.加载更多BN.Visible()) << page;
    ASSERT_TRUE(hl::Click(form.加载更多BN));
    Remember();
    WaitForJobs();
    EXPECT_EQ(Targets("provider1"),
              std::vector<std::string>{std::string("/search/") + kEncoded + "/" + page});
    EXPECT_EQ(form.页数.Text(), page);
  }
  // Rows pile up over the three pages, and the last page's two items stand on top.
  EXPECT_EQ(form.超级列表框1.RowCount(), 9);
  EXPECT_EQ(Row(0),
            "10002|The.Wandering.Earth.2019.Page.Three|1.2 GB|4444444444444444444444444444444444444444");
  EXPECT_FALSE(form.加载更多BN.Visible());  // page 3 is the last

  // A failed fetch lists nothing and leaves the number: the page is asked for again.
  sandbox->Find("provider1")->Set("folder", "no-such-folder");
  // The last page hid the button, so it is shown again to make the failing click possible.
  form.加载更多BN.Show();
  ASSERT_TRUE(hl::Click(form.加载更多BN));
  Remember();
  WaitForJobs();
  EXPECT_EQ(form.页数.Text(), "3");

  sandbox->Reset();
  Search("1");
  // The number goes back before the job has run, so a load more started afterwards cannot continue
  // the old count.
  EXPECT_EQ(form.页数.Text(), "1");
  WaitForJobs();
  EXPECT_EQ(Targets("provider1"), std::vector<std::string>{std::string("/search/") + kEncoded + "/"});
  EXPECT_EQ(form.页数.Text(), "1");
}

// Load more keeps no copy of the search's keyword. "abc" was never searched for, yet its page 2 is
// fetched from provider "2", and the two new rows join the four already there.
TEST_F(SearchPage, LoadMoreTakesTheKeywordNowInTheBoxAndTheLatestProvider) {
  Search("2");
  WaitForJobs();
  sandbox->Reset();
  form.搜索内容框.SetText("abc");
  ASSERT_TRUE(hl::Click(form.加载更多BN));
  Remember();
  WaitForJobs();
  EXPECT_EQ(Targets("provider2"), std::vector<std::string>{"/search/abc/currentPage/2"});
  EXPECT_EQ(form.超级列表框1.RowCount(), 6);
}

// The placeholder counts as no keyword, like an empty box. Both buttons must stop before anything
// changes: no request, no prompt, and the five rows stay.
TEST_F(SearchPage, AMissingKeywordOnlyWarns) {
  Search("1");
  WaitForJobs();
  sandbox->Reset();
  for (const char* keyword : {"", kSearchPlaceholder}) {
    // Emptied before each click, so that a warning found afterwards must come from that click.
    form.搜索状态提示.SetText("");
    form.搜索内容框.SetText(keyword);
    ASSERT_TRUE(hl::Click(form.搜索BN));
    EXPECT_EQ(form.搜索状态提示.Text(), kSearchKeywordWarning);
    form.搜索状态提示.SetText("");
    ASSERT_TRUE(hl::Click(form.加载更多BN));
    EXPECT_EQ(form.搜索状态提示.Text(), kSearchKeywordWarning);
    EXPECT_TRUE(form.搜索BN.Enabled());
    EXPECT_FALSE(form.提示框.Visible());
  }
  EXPECT_EQ(form.超级列表框1.RowCount(), 5);
  EXPECT_TRUE(sandbox->Log().All().empty());
}

// A provider is chosen by a search, so before the first one there is no site to ask, even with a
// keyword in the box.
TEST_F(SearchPage, LoadMoreBeforeAnySearchSendsNothing) {
  form.搜索内容框.SetText("abc");
  form.加载更多BN.Show();
  ASSERT_TRUE(hl::Click(form.加载更多BN));
  // No job is expected, so there is nothing to wait for. The condition is never true, and the
  // event loop runs for a fixed time in which a wrongly sent request would reach the log.
  hl::RunUntil([] { return false; }, 200);
  EXPECT_TRUE(sandbox->Log().All().empty());
  EXPECT_EQ(form.搜索状态提示.Text(), "");
}

// Only Enter starts a search; the button staying enabled after 'A' shows that other keys do not.
TEST_F(SearchPage, EnterSearchesAndTheKeyGoesOn) {
  form.搜索内容框.SetText(kKeyword);
  // The provider is normally drawn at random. Pinning it makes the number of rows known: five for
  // provider "5".
  PinSearchProvider("5");
  ASSERT_TRUE(hl::PressKey(form.搜索内容框, 'A'));
  EXPECT_TRUE(form.搜索BN.Enabled());
  ASSERT_TRUE(hl::PressKey(form.搜索内容框, kEnterKey));
  Remember();
  EXPECT_FALSE(form.搜索BN.Enabled());
  WaitForJobs();
  EXPECT_EQ(form.超级列表框1.RowCount(), 5);
}

// Two searches overlap, and both pages end up in the list: five rows of provider "1" below and
// four of provider "2" above.
TEST_F(SearchPage, OverlappingSearchesEachListTheirOwnPageInTurn) {
  Search("1");
  // Once its request has arrived the first job holds the lock. It cannot put
  // its rows in before the window thread runs again, so this wait does not
  // pump it; the second search clears the list now and waits for the first
  // job, whose rows go in first.
  for (int i = 0; i < 2000 && Targets("provider1").empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Without this the test could go on before the first job holds the lock, and the order of the
  // two pages would be left to chance.
  ASSERT_EQ(Targets("provider1").size(), 1u);
  form.搜索内容框.SetText("Avengers");
  PinSearchProvider("2");
  // Started with Enter because the search button is off while the first search runs.
  ASSERT_TRUE(hl::PressKey(form.搜索内容框, kEnterKey));
  Remember();
  WaitForJobs();
  ASSERT_EQ(form.超级列表框1.RowCount(), 9);
  EXPECT_EQ(Row(0).substr(0, 38), "10004|Avengers.Endgame.2019.720p.HDRip");
  EXPECT_EQ(Row(3).substr(0, 40), "10001|Avengers Endgame 2019 1080p WEB-DL");
  // Row 4 is the first page's last item, pushed down by the four rows of the second page.
  EXPECT_EQ(Row(4).substr(0, 6), "10005|");
  EXPECT_EQ(Targets("provider1"), std::vector<std::string>{std::string("/search/") + kEncoded + "/"});
  EXPECT_EQ(Targets("provider2"), std::vector<std::string>{"/search/Avengers"});
  EXPECT_EQ(SearchProvider.Get(), "2");
}

// Each menu entry works on the magnet link made from the selected row's hash, but passes it on
// differently: to the clipboard, to the job that adds it to the cloud, or encoded into the
// player's address.
TEST_F(SearchPage, TheResultMenuActsOnTheSelectedRow) {
  Search("1");
  WaitForJobs();
  std::vector<std::string> started;
  // Stands in for the real start of the task and notes the link as it is when the job runs, not
  // when the menu was clicked.
  StartAddTaskHook = [&started] { started.push_back(CurrentLink.Get()); };
  BindPlayHandlers(form);
  const std::string link = "magnet:?xt=urn:btih:DEADBEEF00112233445566778899AABBCCDDEEFF";  // row 1

  ASSERT_TRUE(hl::RightClickRow(form.超级列表框1, -1));
  EXPECT_EQ(hl::OpenMenu(), nullptr);  // no row, no menu
  ASSERT_TRUE(hl::RightClickRow(form.超级列表框1, 1));
  ASSERT_EQ(hl::OpenMenu(), &form.右键菜单);
  ASSERT_TRUE(hl::PickMenuItem("复制地址"));
  EXPECT_EQ(platform::GetClipboardText(), link);

  ASSERT_TRUE(hl::RightClickRow(form.超级列表框1, 1));
  ASSERT_TRUE(hl::PickMenuItem("加入百度云"));
  Remember();
  // The link is set by the click itself, while the hook runs later as part of a job. That is why
  // started is compared only after WaitForJobs.
  EXPECT_EQ(CurrentLink.Get(), link);
  EXPECT_TRUE(form.提示框.Visible());
  EXPECT_EQ(form.提示框提示标签.Text(), kAddingToCloudText);
  WaitForJobs();
  EXPECT_EQ(started, std::vector<std::string>{link});

  ASSERT_TRUE(hl::RightClickRow(form.超级列表框1, 1));
  ASSERT_TRUE(hl::PickMenuItem("破解迅雷"));
  // The link is percent-encoded as a whole here, so that its own ":", "?" and "=" are not taken as
  // part of the address it is appended to. CurrentLink keeps this encoded form.
  EXPECT_EQ(CurrentLink.Get(), "magnet%3A%3Fxt%3Durn%3Abtih%3ADEADBEEF00112233445566778899AABBCCDDEEFF");
  EXPECT_EQ(form.正在播放浏览器.Address(), PlayApiUrl() + CurrentLink.Get());
  form.A高级选择夹.SetCurrentPage(1);  // back from the now-playing page

  // A double click with no row selected hands on the bare prefix.
  ASSERT_TRUE(hl::SelectRow(form.超级列表框1, -1));
  ASSERT_TRUE(hl::DoubleClickRow(form.超级列表框1, -1));
  Remember();
  EXPECT_EQ(CurrentLink.Get(), "magnet:?xt=urn:btih:");
  WaitForJobs();  // the hook writes to this test's locals
  EXPECT_EQ(started.back(), "magnet:?xt=urn:btih:");
}

// Draws one provider at a time and collects the digits seen. If all five are equally likely, the
// chance that 500 draws miss one of them is far too small to matter.
TEST(SearchProviderDraw, DigitsFromOneToFiveEachDrawn) {
  // An empty pin means drawing freely. It is set first because a pin is shared state that an
  // earlier test may have left.
  PinSearchProvider("");
  std::set<std::string> seen;
  for (int i = 0; i < 500; ++i) {
    const std::string p = PickSearchProvider(1);
    ASSERT_EQ(p.size(), 1u);
    ASSERT_TRUE(p[0] >= '1' && p[0] <= '5') << p;
    seen.insert(p);
  }
  EXPECT_EQ(seen.size(), 5u);
  // The argument is the number of digits to draw, so 4 gives four characters, each from "1" to
  // "5".
  const std::string four = PickSearchProvider(4);
  ASSERT_EQ(four.size(), 4u);
  for (char c : four) EXPECT_TRUE(c >= '1' && c <= '5');
  PinSearchProvider("3");
  EXPECT_EQ(PickSearchProvider(1), "3");
  // Removes the pin, or searches in later tests would all go to provider "3".
  PinSearchProvider("");
}

// Reads the box's text the way load more needs it: leading blanks are skipped and reading stops at
// the first character that is not a digit, so "7x" is 7. No number at all gives 0, which makes the
// next page 1. A value too large for an int stops at 2147483647 and does not wrap round.
TEST(SearchPageNumber, TheLeadingWholeNumberOrZero) {
  struct Case {
    const char* text;
    int value;
  };
  for (const Case& c : {Case{"1", 1}, Case{"5", 5}, Case{"", 0}, Case{"abc", 0}, Case{" 12", 12},
                        Case{"7x", 7}, Case{"-3", -3}, Case{"99999999999999", 2147483647}}) {
    EXPECT_EQ(PageNumberOf(c.text), c.value) << c.text;
  }
}

}  // namespace
}  // namespace vexo
