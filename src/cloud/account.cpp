#include "cloud/account.h"

#include "app/globals.h"
#include "app/hosts.h"
#include "app/main_window.h"
#include "cloud/account_password.h"
#include "cloud/login_request.h"
#include "platform/profile.h"
#include "platform/shell.h"

namespace vexo {

void SaveRememberedAccount() {
  MainWindow& form = MainForm();
  const char* section = hosts::VendorSite;
  if (!form.记住账号BN.Checked()) {
    platform::WriteProfileText(SettingsPath, section, kAccountLockKey, "0");
    return;
  }
  platform::WriteProfileText(SettingsPath, section, kAccountLockKey, "1");
  platform::WriteProfileText(SettingsPath, section, kAccountNameKey, form.用户名.Text());
  // A password that cannot be protected now is not stored at all: never in
  // the clear, and no older password stays behind in its place.
  platform::WriteProfileText(SettingsPath, section, kAccountPassKey,
                             ProtectedPassText(form.密码.Text()).value_or(Text()));
}

void PrefillAccount() {
  const char* section = hosts::VendorSite;
  if (platform::ReadProfileText(SettingsPath, section, kAccountLockKey) != "1") return;
  MainWindow& form = MainForm();
  form.记住账号BN.SetChecked(true);
  form.用户名.SetText(platform::ReadProfileText(SettingsPath, section, kAccountNameKey));
  form.密码.SetText(PasswordFromPassText(platform::ReadProfileText(SettingsPath, section, kAccountPassKey)));
}

void OpenRegistrationPage() {
  OpenInBrowser(RegistrationUrl());
}

void OpenInBrowser(std::string_view address) {
  platform::OpenInBrowser(address);
}

}  // namespace vexo
