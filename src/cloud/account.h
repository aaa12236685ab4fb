// The remembered account and the registration page.
#pragma once

#include <string_view>

namespace vexo {

// Keys of the remembered account; the section is named by VendorSite.
inline constexpr const char* kAccountLockKey = "Lock";
inline constexpr const char* kAccountNameKey = "Name";
inline constexpr const char* kAccountPassKey = "Pass";

// After a successful login: with 记住账号BN ticked, "Lock" = "1", the name and
// the protected password; unticked, only "Lock" = "0".
void SaveRememberedAccount();
// On every entry to the login page: with "Lock" = "1" stored, tick
// 记住账号BN and fill 用户名 and 密码 from the stored account.
void PrefillAccount();

void OpenRegistrationPage();
// Asks the shell to open the address with the default browser.
void OpenInBrowser(std::string_view address);

}  // namespace vexo
