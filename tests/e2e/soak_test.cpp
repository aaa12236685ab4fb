// The real vexo.exe under Wine through many rounds of what a user does, with
// what it holds read every few rounds (client_readings.h). A count that keeps
// growing after the first rounds is a leak.
//   VEXO_SOAK_ROUNDS (unset: skipped), VEXO_SOAK_EVERY (default 5): rounds,
//   and rounds between readings. The table and a chart go to build/soak/.
#include <windows.h>
// after windows.h
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/long_run.h"

namespace vexo {
namespace {

using namespace e2e;

class Soak : public LongRun {
 protected:
  void Round() {
    // Search (the login leaves the search page shown), then a further page
    // where the provider has one.
    if (window_.Enabled("影片搜索BN")) {
      ASSERT_TRUE(window_.Click("影片搜索BN"));
    }
    ASSERT_TRUE(Wait([&] { return window_.Shown("搜索内容框"); }, 10000));
    ASSERT_TRUE(window_.SetText("搜索内容框", "流浪地球"));
    ASSERT_TRUE(window_.Click("搜索BN"));
    ASSERT_TRUE(Wait([&] { return window_.RowCount("超级列表框1") > 0 && window_.Enabled("搜索BN"); }));
    const int firstRows = window_.RowCount("超级列表框1");
    if (window_.Click("加载更多BN")) {
      ASSERT_TRUE(Wait([&] { return window_.Text("页数") == "2"; })) << window_.Text("页数");
      EXPECT_GT(window_.RowCount("超级列表框1"), firstRows);
    }

    // Add the top result: the video list comes up and loads.
    ASSERT_TRUE(Wait([&] { return !window_.Shown("提示框"); }));
    ASSERT_TRUE(window_.PickFromRowMenu("超级列表框1", 0, kResultMenu, "加入百度云"));
    ASSERT_TRUE(Wait([&] { return window_.Shown("视频列表框") && window_.RowCount("视频列表框") == 1; }));

    // The task list with the new task, which is deleted again.
    ASSERT_NO_FATAL_FAILURE(EnterAndWaitForRows("正在下载文件BN", "离线列表框", 1));
    ASSERT_TRUE(window_.PickFromRowMenu("离线列表框", 0, kTaskMenu, "删除此文件"));
    ASSERT_TRUE(Wait([&] { return window_.RowCount("离线列表框") == 0; }));

    // The video list, and its one file played.
    ASSERT_NO_FATAL_FAILURE(EnterAndWaitForRows("百度云播放记录BN", "视频列表框", 1, "/api/categorylist"));
    ASSERT_TRUE(window_.PickFromRowMenu("视频列表框", 0, kVideoMenu, "双击播放"));
    ASSERT_TRUE(Playing(CloudPlayerAddress("%2Fmovies%2Fa%20b.mp4&md5=0f1e")));

    // A pasted link, whose page opens three windows that are caught and go again.
    ASSERT_TRUE(window_.Click("我的影片BN"));
    ASSERT_TRUE(Wait([&] { return window_.Click("云在线播放器BN"); }, 10000));
    ASSERT_TRUE(Wait([&] { return window_.Shown("云播地址框"); }, 10000));
    ASSERT_TRUE(window_.SetText("云播地址框", "magnet:?xt=urn:btih:AB12"));
    ASSERT_TRUE(window_.Click("云播BN"));
    ASSERT_TRUE(Playing(PlayApiAddress("magnet%3A%3Fxt%3Durn%3Abtih%3AAB12")));
    HWND browser = window_.Control("正在播放浏览器");
    ASSERT_NE(browser, nullptr);
    const long before = WindowsOf(client_.Id());
    for (int i = 0; i < 3; ++i) {
      DWORD_PTR answer = 0;
      ASSERT_TRUE(SendMessageTimeoutW(browser, ui::win32::RaiseNewWindowMessage(), 0, 0, SMTO_ABORTIFHUNG,
                                      10000, &answer) &&
                  answer == 1)
          << "the new-window request was not raised";
    }
    EXPECT_GT(WindowsOf(client_.Id()), before) << "no pop-up host window came";
    ASSERT_TRUE(Wait([&] { return WindowsOf(client_.Id()) <= before; }, 10000))
        << "the pop-up host window stays: " << WindowsOf(client_.Id()) << " windows, " << before << " before";
    ASSERT_TRUE(window_.Click("关闭正在播放"));

    // A favourite added from the results, and deleted from its list.
    ASSERT_TRUE(Wait([&] { return window_.Shown("超级列表框1"); }, 10000));
    ASSERT_TRUE(Wait([&] { return !window_.Shown("提示框"); }));
    ASSERT_TRUE(window_.PickFromRowMenu("超级列表框1", 0, kResultMenu, "加入收藏"));
    ASSERT_TRUE(Wait([&] { return Prompt() == "恭喜！加入收藏成功。"; }, 10000)) << Prompt();
    ASSERT_TRUE(window_.Click("我的影片BN"));
    ASSERT_TRUE(Wait([&] { return !window_.Enabled("我的影片BN"); }, 10000));
    ASSERT_NO_FATAL_FAILURE(EnterAndWaitForRows("我的收藏BN", "收藏列表框", 1));
    ASSERT_TRUE(window_.PickFromRowMenu("收藏列表框", 0, kFavoritesMenu, "删除文件"));
    ASSERT_TRUE(Wait([&] { return window_.RowCount("收藏列表框") == 0; }, 10000));

    // Every page once more.
    for (const char* page : {"云在线播放器BN", "登录百度账号BN", "影片搜索BN", "电视直播BN", "我的影片BN"})
      ASSERT_TRUE(Wait([&] { return window_.Click(page); }, 10000)) << page;
    ASSERT_TRUE(Wait([&] { return !window_.Enabled("我的影片BN") && !window_.Shown("提示框"); }, 10000));
  }
};

TEST_F(Soak, CountsStayFlatRoundAfterRound) {
  // `make soak` only: `make test` runs the chaos run's short form (chaos_test.cpp) in its place.
  if (EnvNumber("VEXO_SOAK_ROUNDS", 0) == 0) GTEST_SKIP() << "VEXO_SOAK_ROUNDS is not set";
  const int rounds = EnvNumber("VEXO_SOAK_ROUNDS", 30), every = EnvNumber("VEXO_SOAK_EVERY", 5);
  ASSERT_NO_FATAL_FAILURE(PrepareCloud());
  ASSERT_NO_FATAL_FAILURE(ExpectPassportOverHttps());
  ASSERT_NO_FATAL_FAILURE(StartReadable());
  ASSERT_NO_FATAL_FAILURE(OpenLoginPage());
  ASSERT_NO_FATAL_FAILURE(SubmitLogin("vexo", "vexo123"));
  ASSERT_TRUE(Wait([&] { return LoggedIn(); })) << Prompt() << RequestLog();

  RunTable table("soak", "soak.txt");
  std::vector<std::string> heading = {"round", "seconds"};
  for (const Column& c : kColumns) heading.push_back(c.name);
  table.Print(Row(heading));
  std::vector<Reading> readings;
  const ULONGLONG started = GetTickCount64();
  const auto record = [&](int round) {
    // What the last step started has ended: prompts hidden, requests answered.
    Sleep(2000);
    readings.push_back(Read(round));
    table.Print(ReadingRow(readings.back(), (GetTickCount64() - started) / 1000));
  };
  record(0);
  for (int round = 1; round <= rounds; ++round) {
    ASSERT_NO_FATAL_FAILURE(Round()) << "round " << round;
    if (round % every == 0 || round == rounds) record(round);
  }
  const int settled = std::min(rounds, std::max(every, 5));
  EXPECT_TRUE(DrawChart(readings, settled, table.FolderPath() / "soak.png"));
  ASSERT_NO_FATAL_FAILURE(CloseClient());

  // After the first rounds (caches filled, the engine's and Wine's own
  // first-use allocations made), nothing grows by more than its allowance.
  std::string why;
  EXPECT_TRUE(CountsFlat(readings, settled, &why)) << why;
}

}  // namespace
}  // namespace vexo
