// The fixture of the tests that drive the real client: a fresh start with no
// data folder, settings or shortcut left from before, the login, the pages
// and what the sandbox saw. Screenshots of the steps go to build/screenshots/.
#pragma once

#include <windows.h>
// after windows.h
#include <gtest/gtest.h>
#include <wininet.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/hosts.h"
#include "e2e/client_process.h"
#include "e2e/client_window.h"
#include "e2e/sandbox_log.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/shell.h"

namespace vexo::e2e {

constexpr int kStartMs = 30000;
constexpr int kNetworkMs = 30000;  // a step that waits on the sandbox (and WinINet under Wine)

const std::vector<std::string> kResultMenu = {"加入百度云", "破解迅雷", "-",       "加入收藏",
                                              "复制地址",   "-",        "退出软件"};
const std::vector<std::string> kVideoMenu = {"双击播放", "刷新列表", "-", "删除文件", "清空所有"};
constexpr const char* kTaskServicePath = "/rest/2.0/services/cloud_dl?app_id=250528&clienttype=8";
const std::vector<std::string> kTaskMenu = {"刷新列表", "-", "删除此文件", "删除已完成", "删除未完成"};
const std::vector<std::string> kFavoritesMenu = {"加入百度云", "破解迅雷", "-", "删除文件", "复制地址"};

// Where a play sends the now-playing browser.
inline std::string PlayApiAddress(const std::string& encodedLink) {
  return std::string("http://") + hosts::PlayApiHost + "/playapi.php?method=high&u=" + encodedLink;
}
inline std::string CloudPlayerAddress(const std::string& encodedPathAndMd5) {
  return std::string("http://") + hosts::CloudApiHost +
         "/res/static/thirdparty/guanjia/guanjia_play.html?path=" + encodedPathAndMd5;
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

  // The sandbox is shared with the tests that run after this one: nothing a
  // run set there (faults, scripts, a service's settings) outlives it.
  void TearDown() override {
    client_.Kill();
    EXPECT_EQ(Admin("/admin/reset"), "ok") << "the sandbox does not answer on its admin port";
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

}  // namespace vexo::e2e
