// The login page against the sandbox's passport, on the headless window:
// what the user sees, what is sent, and what the settings file keeps.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/globals.h"
#include "app/hosts.h"
#include "app/main_window.h"
#include "cloud/account.h"
#include "cloud/login_job.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "sandbox/passport_service.h"
#include "sandbox/sandbox.h"
#include "ui/headless/headless.h"
#include "ui/window_thread.h"
#include "web/encoding.h"
#include "web/transport.h"

namespace vexo {
namespace {

namespace hl = ui::headless;
namespace fs = std::filesystem;

constexpr const char* kWelcome = "软件需要百度云的支持，请先使用百度账号登录！如果没有，请先注册一个账号。";
// Also what stays in the prompt when an answer code has no message of its own, as with "99" and
// "none".
constexpr const char* kWorking = "正在登录你的帐号！请耐心等待......";

// Runs the whole path of a login: a click reaches the bound handler, a worker talks to the
// sandbox's passport over TLS, and the test reads the controls, the globals, the service's log and
// the settings file. The sandbox and its folder are started once for the suite. The service, the
// window, the globals and the settings file start afresh for each test.
class LoginFlow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new fs::path(fs::temp_directory_path() / "vexo-login-flow");
    fs::remove_all(*folder_);
    fs::create_directories(*folder_);
    // Static because putenv keeps this very buffer as the environment entry.
    static std::string keySetting = "VEXO_USER_KEY_FILE=" + (*folder_ / "key" / "user.key").string();
    putenv(keySetting.data());
    sandbox::SandboxOptions options;
    options.caDir = *folder_ / "ca";
    sandbox_ = new sandbox::Sandbox(options);
    ASSERT_TRUE(sandbox_->Start()) << "the host profile's ports are taken";
    // The login code calls this factory later, when the options above are gone, so the path of the
    // authority's certificate is captured by value. The transport has to be given that file
    // because the sandbox's certificates come from its own test authority.
    SetPassportTransport([ca = sandbox_->CaFile().string()] {
      TransportOptions transport;
      transport.caFile = ca;
      return MakePlatformTransport(transport);
    });
    ASSERT_TRUE(ui::InitWindowThread());
  }
  static void TearDownTestSuite() {
    // The sandbox goes first, since its authority files lie in the folder removed next.
    delete sandbox_;
    fs::remove_all(*folder_);
    delete folder_;
  }

  void SetUp() override {
    sandbox_->Reset();
    hl::Reset();
    InitGlobals();
    SettingsPath = (*folder_ / "my.vxb").string();
    platform::DeleteFileAt(SettingsPath);
    BindLoginHandlers(MainForm());
    ShowLoginPage();
  }
  static void ShowLoginPage() {
    ASSERT_TRUE(MainForm().Load());
    MainForm().A高级选择夹.SetCurrentPage(0);
    MainForm().B我的影片选择夹.SetCurrentPage(1);
  }

  MainWindow& Form() { return MainForm(); }
  sandbox::PassportService& Passport() {
    // static_cast checks nothing at run time: the service registered as "passport" has to be a
    // PassportService.
    return *static_cast<sandbox::PassportService*>(sandbox_->Find("passport"));
  }
  int PassportRequests() {
    int n = 0;
    // Counts each request to the passport, token and captcha requests included, by adding the
    // comparison as 0 or 1.
    for (const auto& r : sandbox_->Log().All()) n += r.service == "passport";
    return n;
  }
  void Fill(const std::string& name, const std::string& password) {
    Form().用户名.SetText(name);
    Form().密码.SetText(password);
  }
  // A click of 登录百度BN, then the worker's whole job, prompt delay included.
  void ClickLogin() {
    // A failed ASSERT in this helper leaves only the helper; the calling test goes on with its
    // next line.
    ASSERT_TRUE(hl::Click(Form().登录百度BN));
    // Waits for the worker to end instead of for a certain text, so the checks that follow see the
    // final state of the page. WorkerThread is shared, so each look at it takes the mutex, and the
    // lock is released again between two looks.
    ASSERT_TRUE(hl::RunUntil(
        [] {
          std::lock_guard lock(WorkerThreadMutex);
          return !WorkerThread.Running();
        },
        20000))
        << "the login job did not end";
  }
  std::string Prompt() { return Form().提示框提示标签.Text(); }
  std::string Setting(const char* key) {
    return platform::ReadProfileText(SettingsPath, hosts::VendorSite, key, "<missing>");
  }

  static sandbox::Sandbox* sandbox_;
  static fs::path* folder_;
};
sandbox::Sandbox* LoginFlow::sandbox_ = nullptr;
fs::path* LoginFlow::folder_ = nullptr;

TEST_F(LoginFlow, MissingInputIsReportedAtThePageFootAndNothingIsSent) {
  struct Case {
    const char *name, *password, *message;
  } cases[] = {
      {"", "", "请输入帐号和登录密码！"},
      {"", "secret", "你没有填写登录帐号！"},
      {"vexo", "", "你没有填写用户密码！"},
  };
  for (const Case& c : cases) {
    // Put back before each case, so that a message left by the previous case cannot satisfy the
    // check.
    Form().提示标签.SetText(kWelcome);
    Fill(c.name, c.password);
    ClickLogin();
    EXPECT_EQ(Form().提示标签.Text(), c.message);
    EXPECT_FALSE(Form().提示框.Visible()) << "the prompt box is not touched";
  }
  // Not even a token was asked for: the input is checked before the first request.
  EXPECT_EQ(PassportRequests(), 0);
}

TEST_F(LoginFlow, EachAnswerCodeGivesItsMessage) {
  struct Case {
    const char* code;
    const char* message;
  } cases[] = {
      {"1", "帐号错误！请检查你的帐号是否正确？"},
      {"2", "帐号错误！请检查你的帐号是否正确？"},
      {"4", "密码错误！请确认你的密码是否正确？"},
      {"6", "验证码输入错误！请重新输入！"},
      {"99", kWorking},
      {"none", kWorking},
  };
  for (const Case& c : cases) {
    // A scripted code is answered whatever account is sent, so the same valid name and password
    // serve all the cases.
    Passport().Set("code", c.code);
    Fill("vexo", "vexo123");
    ClickLogin();
    EXPECT_EQ(Prompt(), c.message) << c.code;
    EXPECT_FALSE(Form().提示框.Visible()) << "hidden after the delay";
    EXPECT_FALSE(LoginToken.Get().empty()) << "an attempt that failed keeps its token";
    EXPECT_TRUE(Form().登录百度BN.Enabled());
    // 167 is the place of the button frame without a captcha; when one is demanded the frame moves
    // 48 down, to 215.
    EXPECT_EQ(Form().百度按钮背景框.Top(), 167);
    EXPECT_EQ(Form().A高级选择夹.CurrentPage(), 0);
  }
  // Six attempts, one token request: the token kept in LoginToken after a failure is used again by
  // the next click.
  EXPECT_EQ(sandbox_->Log().Count("getapi"), 1) << "the token is fetched once while attempts fail";
}

TEST_F(LoginFlow, RetryCarriesTheTypedCaptchaAndTheLastCodeString) {
  Fill("vexo", "wrong");
  ClickLogin();
  ASSERT_EQ(Prompt(), "密码错误！请确认你的密码是否正确？");
  // The captcha text and code string are set by hand. The service has not demanded a captcha, so
  // the test looks only at what the second request carries.
  Form().验证码.SetText("ab12");
  LoginCodeString.Set("CODE7");
  ClickLogin();
  const auto bodies = Passport().LoginBodies();
  ASSERT_EQ(bodies.size(), 2u);
  // With &tt= straight after the password, the first body is shown to hold no captcha fields. In
  // the second they stand between the two, and "CODE7" has gained the prefix "captchaservice".
  EXPECT_NE(bodies[0].find("&password=wrong&tt="), std::string::npos) << bodies[0];
  EXPECT_NE(bodies[1].find("&password=wrong&verifycode=ab12&codestring=captchaserviceCODE7&tt="),
            std::string::npos)
      << bodies[1];
  EXPECT_EQ(sandbox_->Log().Count("getapi"), 1);
}

TEST_F(LoginFlow, CaptchaIsShownAndAClickOnItFetchesANewOne) {
  // With 0 failures allowed, the very first attempt is answered with the captcha demand, although
  // the password is right.
  Passport().Set("captchaAfter", "0");
  Fill("vexo", "vexo123");
  ClickLogin();
  EXPECT_EQ(Prompt(), "需要输入验证码才能登录帐户！");
  EXPECT_EQ(Form().百度按钮背景框.Top(), 215);
  const std::string first = LoginCodeString.Get();
  // LoginCodeString holds the 40 characters without the "captchaservice" prefix, which is added
  // again when a request is built.
  ASSERT_EQ(first.size(), 40u);
  EXPECT_EQ(hl::Describe(Form().画板2).find("image=none"), std::string::npos) << hl::Describe(Form().画板2);

  // Fetched on a worker while the window goes on: the new code and its
  // picture arrive together.
  ASSERT_TRUE(hl::Click(Form().画板2));
  ASSERT_TRUE(hl::RunUntil([&] { return LoginCodeString.Get() != first; }, 20000));
  const std::string second = LoginCodeString.Get();
  EXPECT_EQ(second.size(), 40u);
  EXPECT_NE(second, first);
  // One picture request carries the new code, so the picture was fetched for the code that the
  // next login will send.
  EXPECT_EQ(sandbox_->Log().Count("/cgi-bin/genimage?captchaservice" + second), 1);
  EXPECT_EQ(hl::Describe(Form().画板2).find("image=none"), std::string::npos);
}

TEST_F(LoginFlow, AStallingPassportNeverHoldsTheWindowAndTheLastClickWins) {
  Passport().Set("captchaAfter", "0");
  Fill("vexo", "vexo123");
  ClickLogin();
  const std::string first = LoginCodeString.Get();
  ASSERT_EQ(first.size(), 40u);
  // Each answer now takes 400 ms: two requests a picture. The click returns
  // before the first of them is answered.
  Passport().Set("delay_ms", "400");
  // The login above has already asked for a code string, so only the growth from here on counts.
  const int before = sandbox_->Log().Count("reggetcodestr");
  ASSERT_TRUE(hl::Click(Form().画板2));
  ASSERT_TRUE(hl::Click(Form().画板2));
  // Still the old code after two clicks: neither of them waited for an answer, which takes 400 ms.
  EXPECT_EQ(LoginCodeString.Get(), first);
  // The second click's fetch is the latest worker: once it has ended, what
  // it fetched is shown, whenever the first one ends.
  ASSERT_TRUE(hl::RunUntil(
      [] {
        std::lock_guard lock(WorkerThreadMutex);
        return !WorkerThread.Running();
      },
      20000));
  EXPECT_NE(LoginCodeString.Get(), first);
  // Both clicks sent their own request; the second neither cancels nor replaces the first before
  // it reaches the service.
  EXPECT_EQ(sandbox_->Log().Count("reggetcodestr"), before + 2);
  // The code string shown is one whose picture was fetched.
  const std::string shown = LoginCodeString.Get();
  EXPECT_EQ(sandbox_->Log().Count("/cgi-bin/genimage?captchaservice" + shown), 1);
  Passport().Set("delay_ms", "0");
}

TEST_F(LoginFlow, SuccessAfterACaptchaSignsInAndRemembersTheAccount) {
  // One failure is allowed. "bad" uses it up, the right password alone is then answered with the
  // captcha demand, and the third attempt succeeds with 4711.
  Passport().Set("captchaAfter", "1");
  Passport().Set("captchaText", "4711");
  Passport().Set("password", "p&=+% \xE5\xAF\x86");  // UTF-8 at the service
  hl::Click(Form().记住账号BN);
  ASSERT_TRUE(Form().记住账号BN.Checked());
  // The service compares with the UTF-8 bytes E5 AF 86 while the box holds C3 DC, so the login
  // succeeds only if the password is converted before it is sent.
  const std::string password = "p&=+% \xC3\xDC";  // the same, GBK in the box
  Fill("vexo", "bad");
  ClickLogin();
  EXPECT_EQ(Prompt(), "密码错误！请确认你的密码是否正确？");
  Fill("vexo", password);
  ClickLogin();
  EXPECT_EQ(Prompt(), "需要输入验证码才能登录帐户！");
  Form().验证码.SetText("4711");
  ClickLogin();

  EXPECT_EQ(Prompt(), "恭喜！登录成功......！");
  EXPECT_EQ(Form().A高级选择夹.CurrentPage(), 1) << "the search page";
  EXPECT_FALSE(Form().登录百度BN.Enabled());
  // Success clears the token and the code string, whereas a failed attempt keeps its token for the
  // next one.
  EXPECT_EQ(LoginToken.Get(), "");
  EXPECT_EQ(LoginCodeString.Get(), "");
  EXPECT_TRUE(sandbox::PassportService::HasSignedInSession(SessionCookies.Get())) << SessionCookies.Get();

  // The test does not call SaveRememberedAccount; these entries were written by the successful
  // login itself.
  EXPECT_EQ(Setting("Lock"), "1");
  EXPECT_EQ(Setting("Name"), "vexo");
  const std::string file = platform::ReadFileBytes(SettingsPath).value_or("");
  EXPECT_EQ(file.find(password), std::string::npos) << "the password never stands in the clear";
  EXPECT_EQ(Setting("Pass").rfind("{protected}", 0), 0u) << Setting("Pass");
  // Click returns false here because the button was disabled on success.
  EXPECT_FALSE(hl::Click(Form().登录百度BN)) << "no second login in this run";
}

TEST_F(LoginFlow, RememberedAccountFillsTheFieldsOnEveryEntry) {
  Fill("vexo", "vexo123");
  hl::Click(Form().记住账号BN);
  ClickLogin();
  ASSERT_EQ(Prompt(), "恭喜！登录成功......！");

  // The next start: empty fields, unticked, and the page entered.
  hl::Reset();
  // Kept across InitGlobals, so that the new run reads the settings file of the login above.
  const std::string settings = SettingsPath;
  InitGlobals();
  SettingsPath = settings;
  ShowLoginPage();
  // A fresh window starts unticked although the file holds Lock "1"; it is PrefillAccount that
  // applies the stored state.
  EXPECT_FALSE(Form().记住账号BN.Checked());
  PrefillAccount();
  EXPECT_TRUE(Form().记住账号BN.Checked());
  EXPECT_EQ(Form().用户名.Text(), "vexo");
  EXPECT_EQ(Form().密码.Text(), "vexo123");
  Fill("typed", "over");
  PrefillAccount();
  EXPECT_EQ(Form().用户名.Text(), "vexo") << "overwritten on every entry";
  EXPECT_EQ(Form().密码.Text(), "vexo123");

  // Unticked: a later success writes only "Lock" = "0"; nothing is filled then.
  hl::Click(Form().记住账号BN);
  ASSERT_FALSE(Form().记住账号BN.Checked());
  SaveRememberedAccount();
  EXPECT_EQ(Setting("Lock"), "0");
  EXPECT_EQ(Setting("Name"), "vexo");
  EXPECT_EQ(Setting("Pass").rfind("{protected}", 0), 0u);
  // Emptied first, because the fields still hold the stored account and an unwanted fill would not
  // show.
  Fill("", "");
  PrefillAccount();
  EXPECT_EQ(Form().用户名.Text(), "");
  EXPECT_EQ(Form().密码.Text(), "");
}

TEST_F(LoginFlow, RegisterButtonOpensTheRegistrationPage) {
  const fs::path opened = *folder_ / "opened.txt";
  fs::remove(opened);
  // Static because the environment goes on pointing at this string after the test has ended.
  static std::string setting = "VEXO_OPENED_LOG=" + opened.string();
  putenv(setting.data());
  ASSERT_TRUE(hl::Click(Form().注册百度BN));
  const std::string log = platform::ReadFileBytes(opened.string()).value_or("");
  EXPECT_EQ(log, "http://" + std::string(hosts::PortalHost) + "/ulink?url=https%3A%2F%2F" +
                     UrlEncode(hosts::PassportHost, true, false) +
                     "%2Fv2%2F%3Freg%26regType%3D1%26tpl%3Dmn%26u%3Dhttp%253A%252F%252F" + hosts::VendorSite +
                     "%252F&\n");
}

}  // namespace
}  // namespace vexo
