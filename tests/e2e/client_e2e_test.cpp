// The real vexo.exe under Wine, driven from this process through Win32
// messages against the sandbox that tools/wine/test.sh runs beside the tests
// (its admin API scripts the services and keeps the request log). Each case
// starts the client fresh, with no data folder, settings or shortcut left
// from before. Screenshots of the steps go to build/screenshots/.
#include <windows.h>
// after windows.h
#include <gtest/gtest.h>
#include <wininet.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/hosts.h"
#include "e2e/client_process.h"
#include "e2e/client_window.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "web/http.h"

namespace vexo {
namespace {

using e2e::WaitUntil;

constexpr int kStartMs = 30000;
constexpr int kNetworkMs = 30000;  // a step that waits on the sandbox (and WinINet under Wine)

const std::vector<std::string> kResultMenu = {"加入百度云", "破解迅雷", "-",       "加入收藏",
                                              "复制地址",   "-",        "退出软件"};
const std::vector<std::string> kVideoMenu = {"双击播放", "刷新列表", "-", "删除文件", "清空所有"};
constexpr const char* kTaskServicePath = "/rest/2.0/services/cloud_dl?app_id=250528&clienttype=8";
const std::vector<std::string> kTaskMenu = {"刷新列表", "-", "删除此文件", "删除已完成", "删除未完成"};
const std::vector<std::string> kFavoritesMenu = {"加入百度云", "破解迅雷", "-", "删除文件", "复制地址"};

// Where a play sends the now-playing browser.
std::string PlayApiAddress(const std::string& encodedLink) {
  return std::string("http://") + hosts::PlayApiHost + "/playapi.php?method=high&u=" + encodedLink;
}
std::string CloudPlayerAddress(const std::string& encodedPathAndMd5) {
  return std::string("http://") + hosts::CloudApiHost +
         "/res/static/thirdparty/guanjia/guanjia_play.html?path=" + encodedPathAndMd5;
}

std::string Admin(const std::string& query) {
  return HttpFetchText("http://127.0.0.1:" + std::to_string(VEXO_SANDBOX_ADMIN_PORT) + query);
}

std::string RequestLog() {
  return Admin("/admin/requests");
}

struct LoggedRequest {
  std::string service, method, target, body;
};

// The sandbox's request log, one entry per request: "=== service method
// target", the header lines, an empty line and the body.
std::vector<LoggedRequest> Requests() {
  const std::string log = RequestLog();
  std::vector<LoggedRequest> requests;
  const std::string mark = "=== ";
  for (size_t at = log.rfind(mark, 0) == 0 ? 0 : log.find("\r\n" + mark); at != std::string::npos;) {
    if (log.compare(at, 2, "\r\n") == 0) at += 2;
    const size_t next = log.find("\r\n" + mark, at);
    const std::string entry =
        log.substr(at + mark.size(), next == std::string::npos ? std::string::npos : next - at - mark.size());
    LoggedRequest r;
    const size_t lineEnd = entry.find("\r\n");
    std::istringstream first(entry.substr(0, lineEnd));
    first >> r.service >> r.method >> r.target;
    const size_t bodyAt = entry.find("\r\n\r\n");
    if (bodyAt != std::string::npos) {
      r.body = entry.substr(bodyAt + 4);
      while (!r.body.empty() && (r.body.back() == '\n' || r.body.back() == '\r')) r.body.pop_back();
    }
    requests.push_back(std::move(r));
    at = next;
  }
  return requests;
}

// How many requests to the service have a target starting with `path` and,
// when given, a body starting with `body`.
int Sent(const std::string& service, const std::string& path, const std::string& body = "") {
  int count = 0;
  for (const LoggedRequest& r : Requests())
    if (r.service == service && r.target.rfind(path, 0) == 0 && r.body.rfind(body, 0) == 0) ++count;
  return count;
}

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

// Expires every cookie that WinINet keeps for the sandbox's hosts. The store
// is the prefix's and outlives the client: a login's session cookie would
// otherwise reach the next client start, and every later test program that
// uses the platform's store against the same hosts.
// True when none is left afterwards.
bool ForgetStoredCookies() {
  bool forgotten = true;
  for (const char* url :
       {"http://127.0.0.1/", "https://127.0.0.1/", "http://localhost/", "https://localhost/"}) {
    char jar[8192];
    DWORD size = sizeof jar;
    if (!InternetGetCookieExA(url, nullptr, jar, &size, INTERNET_COOKIE_HTTPONLY, nullptr)) continue;
    std::istringstream pairs(std::string(jar, strnlen(jar, sizeof jar)));
    for (std::string pair; std::getline(pairs, pair, ';');) {
      const size_t start = pair.find_first_not_of(' ');
      if (start == std::string::npos) continue;
      const std::string name = pair.substr(start, pair.find('=', start) - start);
      InternetSetCookieExA(url, name.c_str(), "deleted; expires=Thu, 01-Jan-1970 00:00:00 GMT; path=/",
                           INTERNET_COOKIE_HTTPONLY, 0);
    }
    size = sizeof jar;
    if (InternetGetCookieExA(url, nullptr, jar, &size, INTERNET_COOKIE_HTTPONLY, nullptr) && jar[0] != 0)
      forgotten = false;
  }
  return forgotten;
}

class ClientEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Admin("/admin/reset"), "ok") << "the sandbox does not answer on its admin port";
    ForgetStoredCookies();
    documents_ = platform::DocumentsFolder();
    ASSERT_FALSE(documents_.empty());
    dataFolder_ = documents_ + "\\Vexo影音";
    settingsFile_ = dataFolder_ + "\\my.vxb";
    // A first start for this prefix's user.
    for (const char* file : {"\\my.vxb", "\\Favorites.mdb"}) platform::DeleteFileAt(dataFolder_ + file);
    std::error_code ignored;
    std::filesystem::remove(platform::ToFsPath(dataFolder_), ignored);
    platform::DeleteFileAt(platform::DesktopFolder() + "\\Vexo影音盒.lnk");
  }

  void TearDown() override {
    client_.Kill();
    EXPECT_TRUE(ForgetStoredCookies()) << "cookies of the sandbox's hosts are left in the prefix";
  }

  void StartClient() {
    ASSERT_TRUE(client_.Start(VEXO_CLIENT_EXE)) << VEXO_CLIENT_EXE;
    ASSERT_TRUE(window_.Find("Vexo云播放影音盒", kStartMs)) << "no main window";
  }

  // Ends the client the way a user does, by its close button.
  void CloseClient() {
    ASSERT_TRUE(window_.Click("关闭窗口BN"));
    ASSERT_TRUE(client_.WaitForExit(15000)) << "the client did not end";
  }

  void Shot(const std::string& step) {
    // Let the controls paint what the last step changed.
    Sleep(300);
    const std::filesystem::path folder = std::filesystem::path(VEXO_SOURCE_DIR) / "build" / "screenshots";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    EXPECT_TRUE(window_.Screenshot((folder / ("e2e_" + step + ".png")).string())) << step;
  }

  bool Wait(const std::function<bool()>& condition, int milliseconds = kNetworkMs) {
    return WaitUntil(condition, milliseconds);
  }

  // The settings file as text, whichever form the profile functions chose
  // for it (Wine writes a new one in UTF-16 with a byte-order mark).
  std::string SettingsText() const {
    const std::string bytes = platform::ReadFileBytes(settingsFile_).value_or("");
    if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE') return bytes;
    std::u16string wide((bytes.size() - 2) / 2, u'\0');
    std::memcpy(wide.data(), bytes.data() + 2, wide.size() * 2);
    return platform::WideToMultiByte(platform::kCodePageGbk, wide);
  }

  std::string Prompt() const { return window_.Text("提示框提示标签"); }

  // The client's login goes over HTTPS to the passport at its loopback
  // address; checked first, so that a prefix without the sandbox's authority
  // or a certificate that WinINet refuses shows as what it is. Wine's check
  // (8.0) matches an address host only against the certificate's DNS names
  // (error 12038, ERROR_INTERNET_SEC_CERT_CN_INVALID, when it is missing).
  static DWORD PassportTlsError() {
    const std::string host = hosts::PassportHost;
    const size_t colon = host.find(':');
    HINTERNET root = InternetOpenW(L"vexo-e2e", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    HINTERNET connection =
        root ? InternetConnectA(root, host.substr(0, colon).c_str(),
                                static_cast<INTERNET_PORT>(std::stoi(host.substr(colon + 1))), nullptr,
                                nullptr, INTERNET_SERVICE_HTTP, 0, 0)
             : nullptr;
    HINTERNET request =
        connection
            ? HttpOpenRequestA(connection, "GET", "/v2/api/?getapi&class=login", nullptr, nullptr, nullptr,
                               INTERNET_FLAG_SECURE | INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0)
            : nullptr;
    DWORD error = request ? 0 : GetLastError();
    if (request && !HttpSendRequestA(request, nullptr, 0, nullptr, 0)) error = GetLastError();
    for (HINTERNET h : {request, connection, root})
      if (h) InternetCloseHandle(h);
    return error;
  }
  static void ExpectPassportOverHttps() {
    const DWORD error = PassportTlsError();
    ASSERT_EQ(error, 0u) << "the passport does not answer over HTTPS in this prefix (WinINet error " << error
                         << "): is the sandbox's authority trusted here, and its certificate for "
                         << hosts::PassportHost << "?";
  }

  // Enters a side page and waits until the list that entering loads has
  // been filled and the prompt hidden again: until then the rows shown are
  // those of the last entry, and the fill would replace a row picked now.
  void EnterListPage(const std::string& button) {
    const bool tasks = button == "正在下载文件BN";
    const std::string path = tasks ? kTaskServicePath : "/api/categorylist";
    const std::string body = tasks ? "method=list_task" : "";
    // A job that ended just now still hides the prompt 1.5 s later: let that
    // pass first, or it would hide this entry's prompt before the fill.
    Sleep(2000);
    const int before = Sent("cloud-api", path, body);
    ASSERT_TRUE(window_.Click(button));
    ASSERT_TRUE(Wait([&] { return Sent("cloud-api", path, body) > before && !window_.Shown("提示框"); }))
        << RequestLog();
  }

  void OpenLoginPage() {
    ASSERT_TRUE(window_.Click("登录百度账号BN"));
    ASSERT_TRUE(Wait([&] { return window_.Shown("用户名"); }, 10000));
  }

  // Types the account and clicks the login button; the outcome is the caller's to wait for.
  void SubmitLogin(const std::string& name, const std::string& password) {
    ASSERT_TRUE(window_.SetText("用户名", name));
    ASSERT_TRUE(window_.SetText("密码", password));
    ASSERT_TRUE(window_.Click("登录百度BN"));
  }

  bool LoggedIn() const {
    return !window_.Enabled("登录百度BN") && window_.Shown("影片搜索背景框") &&
           !window_.Enabled("影片搜索BN");
  }

  e2e::ClientProcess client_;
  e2e::ClientWindow window_{client_};
  std::string documents_, dataFolder_, settingsFile_;
};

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
