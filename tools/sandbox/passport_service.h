// The cloud's passport on loopback (HTTPS): login tokens, the login form with
// its error codes, captcha code strings with real PNG pictures, and one
// account whose behaviour tests script through Set():
//   user, password      the account (UTF-8); default "vexo" / "vexo123"
//   captchaAfter        failed logins after which a captcha is demanded (default 3; "0": always)
//   captchaText         every captcha shows this text instead of random digits
//   code                answer every login with this error code ("none": no code at all)
// Command, through the same call:
//   sign_in             the value is a session, signed in as a successful login
//                       would (for tests that start logged in: "BDUSS=<value>")
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sandbox/service.h"

namespace vexo::sandbox {

class PassportService : public Service {
 public:
  PassportService();

  void AddRoutes(httplib::Server& server) override;
  void Reset() override;
  void Set(std::string_view key, std::string_view value) override;

  // True when the request's Cookie header carries a session that a
  // successful login of this run handed out ("BDUSS=..."): the cloud
  // services' test of "logged in".
  static bool HasSignedInSession(std::string_view cookieHeader);
  // True for the value of a "BDUSS" cookie that a login of this run handed out.
  static bool IsSignedInSession(std::string_view session);
  // What the captcha with this code string shows; empty when unknown.
  std::string CaptchaTextOf(std::string_view codeString) const;
  int FailedLogins() const;
  // The bodies of the login requests received since the last Reset, in order.
  std::vector<std::string> LoginBodies() const;

  // The form fields of a login body, percent-decoded (UTF-8 bytes).
  static std::map<std::string, std::string> ParseForm(std::string_view body);
  // A PNG picture of the text (digits and upper-case letters), w x h pixels.
  static std::string CaptchaPng(std::string_view text, int width, int height);

 private:
  std::string IssueToken();
  std::string IssueCaptcha();
  // The error code for a login form, with the account's state updated.
  std::string Judge(const std::map<std::string, std::string>& form, std::string& session);

  mutable std::mutex mutex_;
  std::set<std::string> tokens_;
  std::map<std::string, std::string> captchas_;  // code string -> text shown
  int failedLogins_ = 0;
  std::vector<std::string> loginBodies_;
};

}  // namespace vexo::sandbox
