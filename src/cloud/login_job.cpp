#include "cloud/login_job.h"

#include <atomic>

#include "app/globals.h"
#include "app/main_window.h"
#include "app/now_stamp.h"
#include "app/pages.h"
#include "app/prompt.h"
#include "app/workers.h"
#include "cloud/account.h"
#include "cloud/login_answer.h"
#include "cloud/login_request.h"
#include "cloud/login_token.h"
#include "ui/window_thread.h"
#include "web/extract.h"
#include "web/http.h"

namespace vexo {
namespace {

// Top of 百度按钮背景框 once a captcha is asked for: it uncovers 验证码 and 画板2.
constexpr int kCaptchaRowTop = 215;
constexpr int kLoginTimeDigits = 5;

// The fields must both be filled; a message at the foot of the page says
// which is missing, and nothing is sent.
bool CheckInput(const Text& userName, const Text& password) {
  const char* message = nullptr;
  if (userName.empty() && password.empty())
    message = "请输入帐号和登录密码！";
  else if (userName.empty())
    message = "你没有填写登录帐号！";
  else if (password.empty())
    message = "你没有填写用户密码！";
  if (message) MainForm().提示标签.SetText(message);
  return message == nullptr;
}

TransportFactory& PassportTransport() {
  static TransportFactory factory;
  return factory;
}

Text FetchText(std::string_view url, const HttpArgs& args = {}) {
  const TransportFactory& transport = PassportTransport();
  return transport ? HttpFetchText(url, args, transport) : HttpFetchText(url, args);
}

Bytes FetchBytes(std::string_view url, const HttpArgs& args = {}) {
  const TransportFactory& transport = PassportTransport();
  return transport ? HttpFetchBytes(url, args, transport) : HttpFetchBytes(url, args);
}

void ActOnAnswer(const LoginAnswer& answer) {
  MainWindow& form = MainForm();
  switch (answer.outcome) {
    case LoginOutcome::kSignedIn:
      form.提示框提示标签.SetText(answer.message);
      LoginToken.Clear();
      LoginCodeString.Clear();
      form.A高级选择夹.SetCurrentPage(kPageSearch);
      SaveRememberedAccount();
      form.登录百度BN.SetEnabled(false);
      break;
    case LoginOutcome::kRefused:
      form.提示框提示标签.SetText(answer.message);
      break;
    case LoginOutcome::kCaptchaNeeded:
      form.百度按钮背景框.SetTop(kCaptchaRowTop);
      form.提示框提示标签.SetText(answer.message);
      FetchLoginCaptcha();
      break;
  }
}

}  // namespace

void LoginJob() {
  MainWindow& form = MainForm();
  LoginForm login;
  login.userName = form.用户名.Text();
  login.password = form.密码.Text();
  if (!CheckInput(login.userName, login.password)) return;

  ShowPrompt();
  form.提示框提示标签.SetText("正在登录你的帐号！请耐心等待......");

  login.token = LoginToken.Get();
  if (login.token.empty()) {
    login.token = ExtractLoginToken(FetchBytes(LoginTokenUrl()));
    LoginToken.Set(login.token);
  } else {
    // An earlier attempt of this run failed: send the captcha part.
    login.verifyPart = LoginVerifyPart(form.验证码.Text(), LoginCodeString.Get());
  }
  login.loginTime = RandomDigits(kLoginTimeDigits);
  login.stamp = NowStamp();

  // The login answer's cookies replace the session whole. An answer that
  // never came (the passport unreachable, an answer cut short) sets no
  // cookie, so it leaves the session empty: signed out until a login works.
  Text cookies = SessionCookies.Get();
  const Text answer =
      FetchText(LoginUrl(), {.method = 1, .formBody = LoginBody(login), .newCookies = &cookies});
  SessionCookies.Set(cookies);

  if (const LoginAnswer* row = FindLoginAnswer(LoginErrorCode(answer))) ActOnAnswer(*row);
  HidePromptLater();
}

namespace {

// Counts the captcha fetches begun, in the order the user asked for them:
// when they overlap, the code string and the picture shown are both those
// of the latest, never a mix.
std::atomic<unsigned> captchaFetches{0};

void FetchLoginCaptchaNumber(unsigned fetch) {
  const Text answer = FetchText(CaptchaCodeUrl(LoginToken.Get(), NowStamp()), {.kind = RequestKind::kPicture});
  const Text codeString = TextBetween(answer, "captchaservice", "\"");
  const Bytes picture = FetchBytes(CaptchaImageUrl(codeString), {.kind = RequestKind::kPicture});
  ui::RunOnWindowThread([&] {
    if (fetch != captchaFetches.load()) return;
    LoginCodeString.Set(codeString);
    MainForm().画板2.SetBackgroundImage(picture);
  });
}

}  // namespace

void FetchLoginCaptcha() { FetchLoginCaptchaNumber(++captchaFetches); }

void SetPassportTransport(TransportFactory factory) {
  PassportTransport() = std::move(factory);
}

void BindLoginHandlers(MainWindow& form) {
  form.登录百度BN.onClick = [] { StartWorker(LoginJob); };
  form.注册百度BN.onClick = OpenRegistrationPage;
  // A new picture on a worker: a stalling passport never holds the window.
  // Numbered here, at the click, so that the last click is the one shown.
  form.画板2.onMouseDown = [] { StartWorker([fetch = ++captchaFetches] { FetchLoginCaptchaNumber(fetch); }); };
}

}  // namespace vexo
