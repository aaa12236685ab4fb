// The real vexo.exe under Wine, driven from this process through Win32
// messages against the sandbox that tools/wine/test.sh runs beside the tests
// (its admin API scripts the services and keeps the request log). Each case
// starts the client fresh (client_fixture.h).
#include <windows.h>
// after windows.h
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/hosts.h"
#include "e2e/client_fixture.h"
#include "e2e/client_process.h"
#include "e2e/client_window.h"
#include "e2e/sandbox_log.h"
#include "platform/files.h"

namespace vexo {
namespace {

using namespace e2e;

bool IsHash(const std::string& text) {
  return text.size() == 40 &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); });
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string FixturePage(int provider) {
  std::ifstream in(
      std::string(VEXO_SOURCE_DIR) + "/tests/fixtures/providers/" + std::to_string(provider) + "/1.html",
      std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST_F(ClientEndToEnd, StartsAndMovesThroughTheTopPages) {
  ASSERT_NO_FATAL_FAILURE(StartClient());
  EXPECT_TRUE(window_.Shown("云播放背景框"));
  EXPECT_FALSE(window_.Enabled("我的影片BN"));
  EXPECT_TRUE(window_.Enabled("影片搜索BN"));
  EXPECT_FALSE(window_.Shown("提示框"));
  EXPECT_EQ(window_.Text("版本号标签"), "Ver 1.3.5");
  // Start-up made the data folder and its settings file.
  EXPECT_TRUE(Wait([&] { return platform::FileExists(settingsFile_); }, 10000)) << settingsFile_;
  Shot("start");

  ASSERT_TRUE(window_.Click("影片搜索BN"));
  ASSERT_TRUE(Wait([&] { return window_.Shown("影片搜索背景框") && !window_.Enabled("影片搜索BN"); }, 10000));
  EXPECT_FALSE(window_.Shown("云播放背景框"));
  EXPECT_TRUE(window_.Enabled("我的影片BN"));
  EXPECT_EQ(window_.Text("搜索内容框"), "请输入搜索内容");
  Shot("search");

  ASSERT_TRUE(window_.Click("电视直播BN"));
  ASSERT_TRUE(Wait([&] { return window_.Shown("电视直播背景框") && window_.Shown("关闭电视直播"); }, 10000));
  EXPECT_FALSE(window_.Enabled("电视直播BN"));
  EXPECT_TRUE(window_.Enabled("影片搜索BN"));
  EXPECT_FALSE(window_.Shown("影片搜索背景框"));
  Shot("live_tv");

  ASSERT_TRUE(window_.Click("我的影片BN"));
  ASSERT_TRUE(Wait([&] { return window_.Shown("云播放背景框") && !window_.Enabled("我的影片BN"); }, 10000));
  EXPECT_FALSE(window_.Shown("关闭电视直播"));
  EXPECT_TRUE(window_.Enabled("电视直播BN"));
  // The now-playing page has no way in before something has been played.
  EXPECT_FALSE(window_.Shown("正在播放BN"));
  EXPECT_FALSE(window_.Click("正在播放BN"));
  Shot("home");

  // The side pages of 我的影片. Not logged in, the offline list is refused and
  // the login page comes up instead.
  ASSERT_TRUE(window_.Click("我的收藏BN"));
  ASSERT_TRUE(Wait([&] { return window_.Shown("收藏列表框") && !window_.Enabled("我的收藏BN"); }, 10000));
  EXPECT_EQ(window_.RowCount("收藏列表框"), 0);
  EXPECT_TRUE(window_.Enabled("云在线播放器BN"));
  ASSERT_TRUE(window_.Click("正在下载文件BN"));
  ASSERT_TRUE(Wait([&] { return window_.Shown("用户名") && !window_.Enabled("登录百度账号BN"); }))
      << Prompt() << RequestLog();
  EXPECT_EQ(Prompt(), "请先登录百度账号！");
  EXPECT_EQ(Sent("cloud-api", kTaskServicePath, "method=list_task"), 1);
  Shot("refused_to_login");

  ASSERT_NO_FATAL_FAILURE(CloseClient());
}

TEST_F(ClientEndToEnd, LogsInOverHttpsWithCaptchaAndRemembersTheAccountProtected) {
  ASSERT_EQ(Admin("/admin/set?service=passport&key=captchaAfter&value=0"), "ok");
  ASSERT_EQ(Admin("/admin/set?service=passport&key=captchaText&value=4711"), "ok");
  ASSERT_NO_FATAL_FAILURE(ExpectPassportOverHttps());
  ASSERT_NO_FATAL_FAILURE(StartClient());
  ASSERT_NO_FATAL_FAILURE(OpenLoginPage());
  ASSERT_TRUE(window_.Click("记住账号BN"));
  ASSERT_NO_FATAL_FAILURE(SubmitLogin("vexo", "vexo123"));
  ASSERT_TRUE(Wait([&] { return Prompt() == "需要输入验证码才能登录帐户！"; })) << Prompt() << RequestLog();
  ASSERT_TRUE(Wait([&] { return Sent("passport", "/cgi-bin/genimage?captchaservice") == 1; }))
      << RequestLog();
  EXPECT_EQ(window_.Place("百度按钮背景框").top, 215);
  EXPECT_TRUE(window_.Shown("画板2"));
  EXPECT_TRUE(window_.Enabled("登录百度BN"));
  Shot("login_captcha");

  ASSERT_TRUE(window_.SetText("验证码", "4711"));
  ASSERT_TRUE(window_.Click("登录百度BN"));
  ASSERT_TRUE(Wait([&] { return LoggedIn(); })) << Prompt() << RequestLog();
  EXPECT_EQ(Prompt(), "恭喜！登录成功......！");
  const auto logins = Requests();
  EXPECT_EQ(
      std::count_if(logins.begin(), logins.end(),
                    [](const LoggedRequest& r) {
                      return r.target == "/v2/api/?login" &&
                             r.body.find("&password=vexo123&verifycode=4711&codestring=captchaservice") !=
                                 std::string::npos;
                    }),
      1)
      << RequestLog();
  Shot("login_done");

  ASSERT_NO_FATAL_FAILURE(CloseClient());
  const std::string settings = SettingsText();
  EXPECT_NE(settings.find("Lock=1"), std::string::npos) << settings;
  EXPECT_NE(settings.find("Name=vexo"), std::string::npos) << settings;
  EXPECT_NE(settings.find("Pass={protected}"), std::string::npos) << settings;
  EXPECT_EQ(settings.find("vexo123"), std::string::npos) << settings;

  // Started again, the login page comes back filled from the settings file;
  // a login without typing anything proves that the password came back whole.
  ASSERT_EQ(Admin("/admin/set?service=passport&key=captchaAfter&value=100"), "ok");
  ASSERT_NO_FATAL_FAILURE(StartClient());
  ASSERT_NO_FATAL_FAILURE(OpenLoginPage());
  EXPECT_TRUE(Wait([&] { return window_.Text("用户名") == "vexo"; }, 10000)) << window_.Text("用户名");
  Shot("login_remembered");
  ASSERT_TRUE(window_.Click("登录百度BN"));
  ASSERT_TRUE(Wait([&] { return LoggedIn(); })) << Prompt() << RequestLog();
  EXPECT_EQ(Prompt(), "恭喜！登录成功......！");
  // The third login sent the remembered password, and no captcha part this time.
  const auto all = Requests();
  const auto last = std::find_if(all.rbegin(), all.rend(),
                                 [](const LoggedRequest& r) { return r.target == "/v2/api/?login"; });
  ASSERT_NE(last, all.rend());
  EXPECT_NE(last->body.find("&username=vexo&password=vexo123&tt="), std::string::npos) << last->body;
  ASSERT_NO_FATAL_FAILURE(CloseClient());
}

TEST_F(ClientEndToEnd, SearchesAddsToTheCloudListsAndDeletes) {
  // Tasks finish only when told to.
  ASSERT_EQ(Admin("/admin/set?service=cloud-api&key=finish_delay_ms&value=-1"), "ok");
  ASSERT_NO_FATAL_FAILURE(ExpectPassportOverHttps());
  ASSERT_NO_FATAL_FAILURE(StartClient());
  ASSERT_NO_FATAL_FAILURE(OpenLoginPage());
  ASSERT_NO_FATAL_FAILURE(SubmitLogin("vexo", "vexo123"));
  ASSERT_TRUE(Wait([&] { return LoggedIn(); })) << Prompt() << RequestLog();

  // Search: the provider is drawn at random; whichever it was, its fixture page gives the rows.
  ASSERT_TRUE(window_.SetText("搜索内容框", "流浪地球"));
  ASSERT_TRUE(window_.Click("搜索BN"));
  ASSERT_TRUE(Wait([&] { return window_.RowCount("超级列表框1") > 0 && window_.Enabled("搜索BN"); }));
  const std::string log = RequestLog();
  int provider = 0;
  for (int n = 1; n <= 5; ++n)
    if (log.find("=== provider" + std::to_string(n) + " GET") != std::string::npos) provider = n;
  ASSERT_NE(provider, 0) << log;
  const int expectedRows[] = {0, 5, 4, 4, 4, 5};
  const auto results = window_.Rows("超级列表框1", 4);
  EXPECT_EQ(static_cast<int>(results.size()), expectedRows[provider]) << "provider " << provider;
  const std::string fixture = Upper(FixturePage(provider));
  for (const auto& row : results) {
    EXPECT_FALSE(row[1].empty());
    EXPECT_FALSE(row[2].empty());
    EXPECT_TRUE(IsHash(row[3])) << row[3];
    EXPECT_NE(fixture.find(Upper(row[3])), std::string::npos) << row[3];
  }
  Shot("search_results");

  // Add the top row to the cloud: the add_task request carries its magnet link.
  const std::string hash = results.at(0).at(3);
  ASSERT_TRUE(window_.PickFromRowMenu("超级列表框1", 0, kResultMenu, "加入百度云"));
  ASSERT_TRUE(Wait([&] {
    return Sent("cloud-api", "/rest/2.0/services/cloud_dl?",
                "method=add_task&app_id=250528&save_path=%2FVexo&source_url=magnet%3A%3Fxt%3Durn%3Abtih%3A" +
                    hash) == 1;
  })) << RequestLog();
  // A successful add shows the cloud video list, empty while the task runs.
  ASSERT_TRUE(Wait([&] { return window_.Shown("视频列表框"); }));

  ASSERT_NO_FATAL_FAILURE(EnterListPage("正在下载文件BN"));
  ASSERT_EQ(window_.RowCount("离线列表框"), 1);
  EXPECT_EQ(window_.Cell("离线列表框", 0, 2), "未完成");
  const std::string taskId = window_.Cell("离线列表框", 0, 3);
  const std::string taskName = window_.Cell("离线列表框", 0, 1);
  EXPECT_FALSE(taskId.empty());
  EXPECT_FALSE(taskName.empty());
  Shot("task_running");

  ASSERT_EQ(Admin("/admin/set?service=cloud-api&key=finish&value=all"), "ok");
  ASSERT_TRUE(window_.PickFromRowMenu("离线列表框", 0, kTaskMenu, "刷新列表"));
  ASSERT_TRUE(Wait(
      [&] { return window_.RowCount("离线列表框") == 1 && window_.Cell("离线列表框", 0, 2) == "已完成"; }));
  Shot("task_finished");

  ASSERT_NO_FATAL_FAILURE(EnterListPage("百度云播放记录BN"));
  ASSERT_EQ(window_.RowCount("视频列表框"), 1);
  EXPECT_EQ(window_.Cell("视频列表框", 0, 1), taskName);
  EXPECT_EQ(window_.Cell("视频列表框", 0, 3), "/Vexo/" + taskName);
  EXPECT_FALSE(window_.Cell("视频列表框", 0, 2).empty());
  Shot("video_list");

  // "清空所有" asks first, in a box whose default button is No; No sends nothing.
  ASSERT_TRUE(window_.PickFromRowMenu("视频列表框", 0, kVideoMenu, "清空所有"));
  HWND question = window_.WaitForMessageBox("提示:", 10000);
  ASSERT_NE(question, nullptr) << "no question before emptying the cloud folder";
  const std::vector<std::string> texts = ClientWindow::BoxTexts(question);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "确定要删除云端全部 1 个文件吗？此操作不可恢复。"), texts.end());
  EXPECT_EQ(ClientWindow::DefaultButton(question), IDNO);
  Shot("clear_folder_question");
  SendMessageW(GetDlgItem(question, IDNO), BM_CLICK, 0, 0);
  ASSERT_TRUE(Wait([&] { return !IsWindow(question); }, 10000));
  // The window answers again, and nothing went out.
  const int listings = Sent("cloud-api", "/api/categorylist");
  ASSERT_TRUE(window_.PickFromRowMenu("视频列表框", 0, kVideoMenu, "刷新列表"));
  ASSERT_TRUE(Wait([&] { return Sent("cloud-api", "/api/categorylist") > listings; })) << RequestLog();
  EXPECT_EQ(Sent("cloud-api", "/api/filemanager?opera=delete"), 0) << RequestLog();
  EXPECT_EQ(window_.RowCount("视频列表框"), 1);

  ASSERT_TRUE(window_.PickFromRowMenu("视频列表框", 0, kVideoMenu, "删除文件"));
  ASSERT_TRUE(Wait([&] { return Sent("cloud-api", "/api/filemanager?opera=delete") == 1; })) << RequestLog();
  EXPECT_EQ(Sent("cloud-api", "/api/filemanager?opera=delete", "filelist=[\"%2FVexo%2F" + taskName + "\"]"),
            1)
      << RequestLog();
  ASSERT_TRUE(Wait([&] { return window_.RowCount("视频列表框") == 0; }));

  ASSERT_NO_FATAL_FAILURE(EnterListPage("正在下载文件BN"));
  ASSERT_EQ(window_.RowCount("离线列表框"), 1);
  ASSERT_TRUE(window_.PickFromRowMenu("离线列表框", 0, kTaskMenu, "删除此文件"));
  ASSERT_TRUE(Wait([&] {
    return Sent("cloud-api", "/rest/2.0/services/cloud_dl?", "method=delete_task&task_id=" + taskId) == 1;
  })) << RequestLog();
  // A finished task is only deleted, not cancelled first.
  EXPECT_EQ(Sent("cloud-api", "/rest/2.0/services/cloud_dl?", "method=cancel_task"), 0);
  ASSERT_TRUE(Wait([&] { return window_.RowCount("离线列表框") == 0; }));
  Shot("lists_empty");

  ASSERT_NO_FATAL_FAILURE(EnterListPage("百度云播放记录BN"));
  EXPECT_EQ(window_.RowCount("视频列表框"), 0);
  ASSERT_NO_FATAL_FAILURE(CloseClient());
}

// Playing from the four places. Under Wine there is no rendering engine: the
// pages do not load, and what can be observed is the address each play sends
// the browser to (its host window's text), the page and the two controls'
// states. Every play clears the web cache; the login (a cookie) survives it.
TEST_F(ClientEndToEnd, ASearchFindsTheOneLiveProviderAndSaysSoWhenNoneAnswers) {
  // Four providers down in four ways; whichever the client draws, the search
  // ends at provider 3, and 加载更多 asks it.
  ASSERT_EQ(Admin("/admin/set?service=provider1&key=status&value=503"), "ok");
  ASSERT_EQ(Admin("/admin/set?service=provider2&key=no_rows&value=1"), "ok");
  ASSERT_EQ(Admin("/admin/set?service=provider4&key=folder&value=/nonexistent/vexo-providers"), "ok");
  ASSERT_EQ(Admin("/admin/set?service=provider5&key=status&value=500"), "ok");
  ASSERT_NO_FATAL_FAILURE(StartClient());
  ASSERT_TRUE(window_.Click("影片搜索BN"));
  ASSERT_TRUE(window_.SetText("搜索内容框", "流浪地球"));
  ASSERT_TRUE(window_.Click("搜索BN"));
  ASSERT_TRUE(Wait([&] { return window_.RowCount("超级列表框1") > 0 && window_.Enabled("搜索BN"); }))
      << RequestLog();
  EXPECT_EQ(window_.RowCount("超级列表框1"), 4);
  EXPECT_EQ(Sent("provider3", "/?keyword="), 1) << RequestLog();
  ASSERT_TRUE(Wait([&] { return window_.Text("搜索状态提示") == "数据搜索完毕！如果搜索结果不满意，请重新搜索......"; }));
  ASSERT_TRUE(Wait([&] { return window_.Shown("加载更多BN"); }));
  Shot("search_fallback");
  ASSERT_TRUE(window_.Click("加载更多BN"));
  ASSERT_TRUE(Wait([&] { return Sent("provider3", "/?keyword=%E6%B5%81%E6%B5%AA%E5%9C%B0%E7%90%83&page=2") == 1; }))
      << RequestLog();
  ASSERT_TRUE(Wait([&] { return window_.Text("页数") == "2"; }));

  // All five down: the status says the search failed, the page stays "1".
  ASSERT_EQ(Admin("/admin/set?service=provider3&key=status&value=502"), "ok");
  ASSERT_EQ(Admin("/admin/set?service=provider2&key=status&value=500"), "ok");
  ASSERT_TRUE(window_.Click("搜索BN"));
  ASSERT_TRUE(Wait([&] {
    return window_.Text("搜索状态提示") == "数据搜索失败！搜索站点暂时无法访问，请稍后再试......" &&
           window_.Enabled("搜索BN");
  })) << RequestLog();
  EXPECT_EQ(window_.RowCount("超级列表框1"), 0);
  EXPECT_EQ(window_.Text("页数"), "1");
  Shot("search_failed");
  ASSERT_NO_FATAL_FAILURE(CloseClient());
}

TEST_F(ClientEndToEnd, PlaysFromTheAddressBoxTheResultsTheFavouritesAndTheVideoList) {
  ASSERT_EQ(Admin("/admin/set?service=cloud-api&key=add_file&value=%2Fmovies%2Fa%20b.mp4%7C1048576%7C0f1e"),
            "ok");
  ASSERT_NO_FATAL_FAILURE(ExpectPassportOverHttps());
  ASSERT_NO_FATAL_FAILURE(StartClient());
  const auto playing = [&](const std::string& address) {
    return Wait([&] { return window_.Shown("关闭正在播放") && window_.Text("正在播放浏览器") == address; },
                10000);
  };

  // The address box.
  EXPECT_FALSE(window_.Shown("正在播放BN"));
  ASSERT_TRUE(window_.SetText("云播地址框", "magnet:?xt=urn:btih:AB12"));
  ASSERT_TRUE(window_.Click("云播BN"));
  ASSERT_TRUE(playing(PlayApiAddress("magnet%3A%3Fxt%3Durn%3Abtih%3AAB12")))
      << window_.Text("正在播放浏览器");
  EXPECT_TRUE(window_.Shown("载入图片框"));
  EXPECT_FALSE(window_.Shown("正在播放浏览器"));
  EXPECT_TRUE(window_.Shown("正在播放BN"));
  EXPECT_FALSE(window_.Enabled("正在播放BN"));
  Shot("now_playing_loading");
  ASSERT_TRUE(window_.Click("关闭正在播放"));
  ASSERT_TRUE(Wait([&] { return window_.Shown("影片搜索背景框") && !window_.Shown("正在播放BN"); }, 10000));
  EXPECT_EQ(window_.Text("正在播放浏览器"), "about:blank");

  // A search result, then the same result as a favourite.
  ASSERT_TRUE(window_.Click("我的影片BN"));
  ASSERT_TRUE(Wait([&] { return window_.Shown("云播放背景框"); }, 10000));
  ASSERT_NO_FATAL_FAILURE(OpenLoginPage());
  ASSERT_NO_FATAL_FAILURE(SubmitLogin("vexo", "vexo123"));
  ASSERT_TRUE(Wait([&] { return LoggedIn(); })) << Prompt() << RequestLog();
  ASSERT_TRUE(window_.SetText("搜索内容框", "流浪地球"));
  ASSERT_TRUE(window_.Click("搜索BN"));
  ASSERT_TRUE(Wait([&] { return window_.RowCount("超级列表框1") > 0 && window_.Enabled("搜索BN"); }));
  // Hex digits (or nothing, for a row without one) stay as they are when encoded.
  const std::string hash = window_.Cell("超级列表框1", 0, 3);
  const std::string resultAddress = PlayApiAddress("magnet%3A%3Fxt%3Durn%3Abtih%3A" + hash);
  ASSERT_TRUE(window_.PickFromRowMenu("超级列表框1", 0, kResultMenu, "破解迅雷"));
  ASSERT_TRUE(playing(resultAddress)) << window_.Text("正在播放浏览器");
  EXPECT_TRUE(window_.Shown("载入图片框"));
  ASSERT_TRUE(window_.Click("影片搜索BN"));
  ASSERT_TRUE(Wait([&] { return window_.Shown("超级列表框1"); }, 10000));
  ASSERT_TRUE(window_.PickFromRowMenu("超级列表框1", 0, kResultMenu, "加入收藏"));
  ASSERT_TRUE(Wait([&] { return Prompt() == "恭喜！加入收藏成功。"; }, 10000));
  // Closed again, so that the favourite's play is seen to send the address anew.
  ASSERT_TRUE(window_.Click("正在播放BN"));
  ASSERT_TRUE(Wait([&] { return window_.Shown("关闭正在播放"); }, 10000));
  ASSERT_TRUE(window_.Click("关闭正在播放"));
  ASSERT_TRUE(Wait([&] { return window_.Text("正在播放浏览器") == "about:blank"; }, 10000));
  ASSERT_TRUE(window_.Click("我的影片BN"));
  ASSERT_TRUE(Wait([&] { return !window_.Enabled("我的影片BN"); }, 10000));
  ASSERT_TRUE(window_.Click("我的收藏BN"));
  ASSERT_TRUE(Wait([&] { return window_.RowCount("收藏列表框") == 1 && !window_.Shown("提示框"); }, 10000));
  ASSERT_TRUE(window_.PickFromRowMenu("收藏列表框", 0, kFavoritesMenu, "破解迅雷"));
  ASSERT_TRUE(playing(resultAddress)) << window_.Text("正在播放浏览器");

  // A file of the cloud: the cloud's player, the browser shown at once. The
  // list still loads after three plays have cleared the cache: the login's
  // cookie was kept.
  ASSERT_TRUE(window_.Click("我的影片BN"));
  ASSERT_TRUE(Wait([&] { return window_.Shown("收藏列表框"); }, 10000));
  ASSERT_NO_FATAL_FAILURE(EnterListPage("百度云播放记录BN"));
  ASSERT_EQ(window_.RowCount("视频列表框"), 1) << Prompt();
  EXPECT_EQ(window_.Cell("视频列表框", 0, 3), "/movies/a b.mp4");
  ASSERT_TRUE(window_.PickFromRowMenu("视频列表框", 0, kVideoMenu, "双击播放"));
  ASSERT_TRUE(playing(CloudPlayerAddress("%2Fmovies%2Fa%20b.mp4&md5=0f1e")))
      << window_.Text("正在播放浏览器");
  EXPECT_TRUE(window_.Shown("正在播放浏览器"));
  EXPECT_FALSE(window_.Shown("载入图片框"));
  Shot("now_playing_shown");
  ASSERT_NO_FATAL_FAILURE(CloseClient());
}

}  // namespace
}  // namespace vexo
