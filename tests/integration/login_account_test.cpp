// The remembered account on the headless login page: what is written to the
// settings file, what is filled on entry, and the registration page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/globals.h"
#include "app/hosts.h"
#include "app/main_window.h"
#include "cloud/account.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "ui/headless/headless.h"
#include "ui/window_thread.h"
#include "web/encoding.h"

namespace vexo {
namespace {

namespace hl = ui::headless;
namespace fs = std::filesystem;

// Drives the login page without any service: a test fills or ticks the controls, calls
// SaveRememberedAccount, PrefillAccount or OpenRegistrationPage directly, and checks the page or a
// file. One scratch folder lasts for the suite and holds the key file, the log of opened addresses
// and the settings file. Only the settings file is deleted before each test.
class RememberedAccount : public ::testing::Test {
 protected:
  static fs::path Folder() { return fs::temp_directory_path() / "vexo-login-account"; }
  static void SetUpTestSuite() {
    fs::remove_all(Folder());
    fs::create_directories(Folder());
    // putenv keeps the pointer it is given and does not copy the text. Both strings are static so
    // that the environment still points at live memory once this function has returned.
    static std::string keySetting = "VEXO_USER_KEY_FILE=" + (Folder() / "key" / "user.key").string();
    static std::string openedSetting = "VEXO_OPENED_LOG=" + (Folder() / "opened.txt").string();
    putenv(keySetting.data());
    putenv(openedSetting.data());
    ASSERT_TRUE(ui::InitWindowThread());
  }
  static void TearDownTestSuite() { fs::remove_all(Folder()); }

  void SetUp() override {
    hl::Reset();
    InitGlobals();
    // Set after InitGlobals, so the test's own path stands whatever that call puts into the
    // globals.
    SettingsPath = (Folder() / "my.vxb").string();
    platform::DeleteFileAt(SettingsPath);
    OpenLoginPage();
  }
  // A fresh window on the login page, as at the next start.
  static void OpenLoginPage() {
    // The globals are not initialised again here, so SettingsPath stays and the new window works
    // on the file the test has just written.
    hl::Reset();
    ASSERT_TRUE(MainForm().Load());
    MainForm().A高级选择夹.SetCurrentPage(0);
    MainForm().B我的影片选择夹.SetCurrentPage(1);
  }
  MainWindow& Form() { return MainForm(); }
  void Fill(const std::string& name, const std::string& password) {
    Form().用户名.SetText(name);
    Form().密码.SetText(password);
  }
  std::string Setting(const char* key) {
    return platform::ReadProfileText(SettingsPath, hosts::VendorSite, key, "<missing>");
  }
};

TEST_F(RememberedAccount, TickedIsWrittenProtectedAndFilledOnEveryEntry) {
  // The signs & = + % have a meaning in form encoding and the last two bytes are not valid UTF-8,
  // so a conversion on the way to the file or back would change the text.
  const std::string password = "p&=+% \xC3\xDC";  // GBK, with a Chinese character
  Fill("vexo", password);
  ASSERT_TRUE(hl::Click(Form().记住账号BN));
  ASSERT_TRUE(Form().记住账号BN.Checked());
  SaveRememberedAccount();
  EXPECT_EQ(Setting("Lock"), "1");
  EXPECT_EQ(Setting("Name"), "vexo");
  EXPECT_EQ(Setting("Pass").rfind("{protected}", 0), 0u) << Setting("Pass");
  const std::string file = platform::ReadFileBytes(SettingsPath).value_or("");
  EXPECT_EQ(file.find(password), std::string::npos) << "the password never stands in the clear";
  // Searched for on its own as well: a password with its ASCII part escaped but its last character
  // written raw would pass the line above.
  EXPECT_EQ(file.find("\xC3\xDC"), std::string::npos);

  OpenLoginPage();
  EXPECT_FALSE(Form().记住账号BN.Checked());
  PrefillAccount();
  EXPECT_TRUE(Form().记住账号BN.Checked());
  EXPECT_EQ(Form().用户名.Text(), "vexo");
  EXPECT_EQ(Form().密码.Text(), password);
  Fill("typed", "over");
  PrefillAccount();
  EXPECT_EQ(Form().用户名.Text(), "vexo") << "overwritten on every entry";
  EXPECT_EQ(Form().密码.Text(), password);
}

TEST_F(RememberedAccount, UntickedWritesOnlyLockZeroAndFillsNothing) {
  Fill("vexo", "secret");
  hl::Click(Form().记住账号BN);
  SaveRememberedAccount();
  const std::string pass = Setting("Pass");

  hl::Click(Form().记住账号BN);
  ASSERT_FALSE(Form().记住账号BN.Checked());
  // Differs from the stored account, so a save that rewrote Name or Pass would show below.
  Fill("other", "changed");
  SaveRememberedAccount();
  EXPECT_EQ(Setting("Lock"), "0");
  EXPECT_EQ(Setting("Name"), "vexo");
  EXPECT_EQ(Setting("Pass"), pass);

  OpenLoginPage();
  PrefillAccount();
  EXPECT_FALSE(Form().记住账号BN.Checked());
  EXPECT_EQ(Form().用户名.Text(), "");
  EXPECT_EQ(Form().密码.Text(), "");
}

TEST_F(RememberedAccount, StoredValuesAsTheyComeFromTheFile) {
  struct Case {
    const char *lock, *pass, *filled;  // filled: nullptr when nothing is filled
  } cases[] = {
      {"1", "plain-pass", "plain-pass"},  // a plain value is the password
      {"1", "", ""},
      {"1", "{protected}AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", ""},  // not ours
      {"0", "plain-pass", nullptr},
      {"yes", "plain-pass", nullptr},
  };
  // The cases share one settings file. Each writes all three keys again, so none sees a value of
  // the case before.
  for (const Case& c : cases) {
    platform::WriteProfileText(SettingsPath, hosts::VendorSite, "Lock", c.lock);
    platform::WriteProfileText(SettingsPath, hosts::VendorSite, "Name", "old");
    platform::WriteProfileText(SettingsPath, hosts::VendorSite, "Pass", c.pass);
    // The typed values tell "nothing filled" from "filled with an empty password": an unreadable
    // protected value gives "old" and "", while Lock "yes" leaves "typed" and "typed-pass".
    Fill("typed", "typed-pass");
    PrefillAccount();
    EXPECT_EQ(Form().用户名.Text(), c.filled ? "old" : "typed") << c.lock << " " << c.pass;
    EXPECT_EQ(Form().密码.Text(), c.filled ? c.filled : "typed-pass") << c.lock << " " << c.pass;
  }
}

TEST_F(RememberedAccount, RegisterButtonOpensTheRegistrationPage) {
  const fs::path opened = Folder() / "opened.txt";
  fs::remove(opened);
  OpenRegistrationPage();
  const std::string log = platform::ReadFileBytes(opened.string()).value_or("");
  const std::string passport = UrlEncode(hosts::PassportHost, true, false);
  // The address in u sits inside another encoded address and is encoded twice: ":" becomes %3A,
  // then its percent sign becomes %25, which gives %253A.
  EXPECT_EQ(log, "http://" + std::string(hosts::PortalHost) + "/ulink?url=https%3A%2F%2F" + passport +
                     "%2Fv2%2F%3Freg%26regType%3D1%26tpl%3Dmn%26u%3Dhttp%253A%252F%252F" + hosts::VendorSite +
                     "%252F&\n");
}

}  // namespace
}  // namespace vexo
