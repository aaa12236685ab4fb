// The pieces of the passport exchange that need no window: token, login
// form, answer table, addresses and the remembered password's text form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "app/hosts.h"
#include "cloud/account_password.h"
#include "cloud/login_answer.h"
#include "cloud/login_request.h"
#include "cloud/login_token.h"
#include "test_text.h"
#include "web/encoding.h"
#include "web/text.h"

namespace vexo {
namespace {

using test::B;

// Feeds hand-written texts to the sign-in helpers and compares what comes back with literals, with
// no request sent. The token tests cut a token out of an answer, the body tests place such a token
// in the login form, and the answer tests turn a reply's error code into a table row. The mixed
// case of this token would show up a step that changes case. The PassText tests at the end share
// one key folder, which their suite names in the environment before the first of them runs and
// removes after the last.
const std::string kToken32 = "0123456789abcdef0123456789ABCDEF";

TEST(ExtractLoginToken, CutsThirtyTwoBytesAfterTheMarker) {
  struct Case {
    // The mark is token=' and the token is the 32 bytes behind it, or fewer when the answer ends.
    // A closing quote does not end it; the count does, which is why EXTRA is cut off. In the row
    // with zero bytes the literal is split after \0, because "\034" would be read as one octal
    // escape.
    std::string answer, token;
  } cases[] = {
      {"bdPass.api.params.login_token='" + kToken32 + "';", kToken32},
      {"xxtoken='" + kToken32 + "'", kToken32},  // "token" at byte 3: the first allowed
      {"xtoken='" + kToken32 + "'", ""},         // at byte 2
      {"token='" + kToken32 + "'", ""},          // at byte 1
      {"no marker here", ""},
      {"", ""},
      {"xxTOKEN='" + kToken32 + "'", ""},  // exact bytes only
      {"a token='abc", "abc"},             // the answer ends first
      {"a token='", ""},
      {"a token", ""},
      {B("ab\0token='12\0"
         "34"),
       B("12\0"
         "34")},                                                 // bytes, zero bytes included
      {"a token='" + kToken32 + "EXTRA token='zzz'", kToken32},  // the first occurrence counts
  };
  for (const Case& c : cases) EXPECT_EQ(ExtractLoginToken(c.answer), c.token) << c.answer;
}

// Draws 400 texts of 5 digits, 2000 digits in all. With even draws the chance that no text begins
// with 0 is 0.9 to the 400th power, about 5e-19, so a failure here points at the code and not at
// bad luck.
TEST(RandomDigits, GivesThatManyDecimalDigits) {
  EXPECT_EQ(RandomDigits(0), "");
  std::set<char> seen;
  bool leadingZero = false;
  for (int i = 0; i < 400; ++i) {
    const Text digits = RandomDigits(5);
    // Fatal, because digits[0] is read further down and needs a text that is not empty.
    ASSERT_EQ(digits.size(), 5u);
    for (char c : digits) {
      ASSERT_TRUE(c >= '0' && c <= '9') << digits;
      seen.insert(c);
    }
    // Stays true once set. Digits made from a number between 10000 and 99999 would pass the length
    // check and fail here.
    leadingZero = leadingZero || digits[0] == '0';
  }
  EXPECT_EQ(seen.size(), 10u) << "every digit from 0 to 9 is drawn";
  EXPECT_TRUE(leadingZero) << "leading zeros are kept";
}

// The staticpage value as it stands in the body: a whole address encoded as one field, so its
// colon and slashes are %3A and %2F. Scheme and path are written already encoded; the host goes
// through UrlEncode.
std::string JumpPage() {
  return "http%3A%2F%2F" + UrlEncode(hosts::PortalHost, true, false) + "%2Fcache%2Fuser%2Fhtml%2Fjump.html";
}

// verifyPart is left untouched, so "&tt=" has to follow the password directly. Comparing the whole
// body pins the order and the fixed fields too.
TEST(LoginBody, FirstAttemptHasItsFieldsInOrderAndNothingBeforeTheStamp) {
  LoginForm form;
  // Kept as text: as a number it would lose its leading zero and reach the body as 4711.
  form.loginTime = "04711";
  form.token = kToken32;
  form.userName = "alice";
  form.password = "pw1";
  form.stamp = "1395892800123";
  EXPECT_EQ(LoginBody(form), "ppui_logintime=04711&charset=utf-8&token=" + kToken32 +
                                 "&isPhone=false&index=0&u=&safeflg=0&staticpage=" + JumpPage() +
                                 "&loginType=1&tpl=mn&callback=parent.bdPass.api.login._postCallback"
                                 "&username=alice&password=pw1&tt=1395892800123");
}

TEST(LoginBody, RetryCarriesTheCaptchaPartAsTypedBetweenPasswordAndStamp) {
  LoginForm form;
  form.loginTime = "00000";
  form.token = kToken32;
  form.userName = "alice";
  form.password = "pw1";
  form.stamp = "1";
  struct Case {
    std::string typed, codeString, part;
  } cases[] = {
      {"ab3d", "CODE42", "&verifycode=ab3d&codestring=captchaserviceCODE42"},
      {"", "", "&verifycode=&codestring=captchaservice"},  // nothing typed, no captcha fetched yet
      // A typed "&", "=" or "%" stays inside its field.
      {"a&b=c", "C1", "&verifycode=a%26b%3Dc&codestring=captchaserviceC1"},
      {"5%2", "C1", "&verifycode=5%252&codestring=captchaserviceC1"},
      {"x&tt=9", "C1", "&verifycode=x%26tt%3D9&codestring=captchaserviceC1"},
  };
  for (const Case& c : cases) {
    // LoginVerifyPart has already encoded the typed text, and LoginBody must insert it as it is.
    // Encoded a second time, the %26 made from "&" would become %2526 and the search below would
    // miss it.
    form.verifyPart = LoginVerifyPart(c.typed, c.codeString);
    EXPECT_EQ(form.verifyPart, c.part);
    const Text body = LoginBody(form);
    // The neighbours on both sides are part of the search text, so a captcha part in the wrong
    // place fails even when its own text is right.
    EXPECT_NE(body.find("&password=pw1" + c.part + "&tt=1"), Text::npos) << body;
  }
}

// The typed GBK bytes are turned into UTF-8 before each byte is percent-encoded: C3 DC becomes E5
// AF 86 and so %E5%AF%86. A blank becomes %20, not "+", while a typed "+" becomes %2B.
TEST(LoginBody, NameAndPasswordArriveWholeAsUtf8) {
  struct Case {
    Text typed;    // GBK, as the text box holds it
    Text encoded;  // in the body
  } cases[] = {
      {"a&b=c", "a%26b%3Dc"},
      {"1+1%", "1%2B1%25"},
      {"\xC3\xDC\xC2\xEB", "%E5%AF%86%E7%A0%81"},  // 密码
      {"sp ace", "sp%20ace"},
      {"&password=x&tt=1", "%26password%3Dx%26tt%3D1"},  // cannot forge a field
  };
  for (const Case& c : cases) {
    LoginForm form;
    form.userName = c.typed;
    form.password = c.typed;
    const Text body = LoginBody(form);
    EXPECT_NE(body.find("&username=" + c.encoded + "&password=" + c.encoded + "&tt="), Text::npos) << body;
    // UrlDecode has to undo both steps, the percent codes and the change to UTF-8, to get back to
    // the GBK bytes.
    EXPECT_EQ(UrlDecode(c.encoded), c.typed) << "decoded back to the typed text";
  }
}

// The code is what stands between "error=", in either case, and the next quote. It is matched
// whole: 25 finds no row although 2 and 257 have one. An answer cut off before the quote gives an
// empty code, so a truncated "error=0" does not count as a sign-in.
TEST(LoginAnswer, ErrorCodeSelectsTheTableRow) {
  struct Case {
    std::string answer;
    const char* message;  // nullptr: not in the table
    LoginOutcome outcome;
  } cases[] = {
      {"<script>var url='x?error=0';</script>", "恭喜！登录成功......！", LoginOutcome::kSignedIn},
      {"...error=1'", "帐号错误！请检查你的帐号是否正确？", LoginOutcome::kRefused},
      {"...ERROR=2'", "帐号错误！请检查你的帐号是否正确？", LoginOutcome::kRefused},
      {"...error=4'", "密码错误！请确认你的密码是否正确？", LoginOutcome::kRefused},
      {"...error=6'", "验证码输入错误！请重新输入！", LoginOutcome::kRefused},
      {"...error=257'", "需要输入验证码才能登录帐户！", LoginOutcome::kCaptchaNeeded},
      {"...error=3'", nullptr, LoginOutcome::kRefused},
      {"...error=25'", nullptr, LoginOutcome::kRefused},
      {"...error=0", nullptr, LoginOutcome::kRefused},  // no closing quote: empty code
      {"", nullptr, LoginOutcome::kRefused},
  };
  for (const Case& c : cases) {
    const LoginAnswer* row = FindLoginAnswer(LoginErrorCode(c.answer));
    // Rows without a message expect no table row, so their outcome column is not compared, and the
    // continue keeps the null pointer from being read below.
    if (!c.message) {
      EXPECT_EQ(row, nullptr) << c.answer;
      continue;
    }
    ASSERT_NE(row, nullptr) << c.answer;
    EXPECT_EQ(row->message, c.message);
    EXPECT_EQ(row->outcome, c.outcome);
  }
}

TEST(LoginAddresses, PassportAndRegistration) {
  const std::string passport = "https://" + std::string(hosts::PassportHost);
  EXPECT_EQ(LoginTokenUrl(), passport + "/v2/api/?getapi&class=login&tpl=mn&tangram=true");
  EXPECT_EQ(LoginUrl(), passport + "/v2/api/?login");
  EXPECT_EQ(CaptchaCodeUrl("TOK", "123"),
            passport + "/v2/?reggetcodestr&token=TOK&tpl=netdisk&apiver=v3&tt=123");
  // The caller passes the bare code, and the function puts "captchaservice" before it, as
  // LoginVerifyPart does for the form.
  EXPECT_EQ(CaptchaImageUrl("C0DE"), passport + "/cgi-bin/genimage?captchaserviceC0DE");

  const Text portal = "http://" + Text(hosts::PortalHost) + "/ulink?url=";
  const Text url = RegistrationUrl();
  // Fatal, since the lengths subtracted below are unsigned and would wrap around for an address
  // shorter than the prefix.
  ASSERT_EQ(url.substr(0, portal.size()), portal);
  ASSERT_EQ(url.back(), '&');
  // The part between "url=" and the closing "&", which the 1 takes off.
  const Text r = url.substr(portal.size(), url.size() - portal.size() - 1);
  // Decoded once: the registration address, its return address still encoded once.
  EXPECT_EQ(UrlDecode(r), passport + "/v2/?reg&regType=1&tpl=mn&u=" +
                              UrlEncode("http://" + Text(hosts::VendorSite) + "/", true, false));
}

// The last row reaches both symbols of the alphabet: 00 FF FE splits into the six-bit values 0,
// 15, 63 and 62, which are A, P, / and +.
TEST(Base64, EncodesAndRefusesWhatIsNotBase64) {
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
      {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {B("\0\xff\xfe"), "AP/+"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeBase64(c.bytes), c.text);
    EXPECT_EQ(DecodeBase64(c.text).value_or("<none>"), c.bytes) << c.text;
  }
  // Refused for wrong length, too much padding, data after padding, a foreign character, padding
  // before the end, padding at the start, and a blank inside.
  for (const char* bad : {"Zg=", "Z===", "Zg=a", "Zm9v!", "Zg==Zg==", "=AAA", "Zm 9"})
    EXPECT_FALSE(DecodeBase64(bad)) << bad;
}

class PassText : public ::testing::Test {
 protected:
  static std::filesystem::path KeyFolder() {
    return std::filesystem::temp_directory_path() / "vexo-login-test";
  }
  static void SetUpTestSuite() {
    // putenv keeps the pointer it is given instead of copying the text, so the string is static
    // and outlives this function.
    static std::string setting = "VEXO_USER_KEY_FILE=" + (KeyFolder() / "user.key").string();
    std::filesystem::remove_all(KeyFolder());
    putenv(setting.data());
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(KeyFolder()); }
};

TEST_F(PassText, ProtectedFormHidesThePasswordAndReadsBack) {
  for (const Text password : {"hunter2", "\xC3\xDC\xC2\xEB&=+%", "", "{protected}"}) {
    const std::optional<Text> stored = ProtectedPassText(password);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->rfind(kProtectedPassPrefix, 0), 0u);
    // An empty text is found at any position, so short passwords skip this check. The search
    // starts behind the prefix because the last password is the same text as the prefix.
    if (password.size() > 2) {
      EXPECT_EQ(stored->find(password, kProtectedPassPrefix.size()), Text::npos);
    }
    // Storable as one INI value: no line break, no leading or trailing blank.
    EXPECT_EQ(stored->find_first_of("\r\n\0 ", 0, 4), Text::npos);
    EXPECT_EQ(PasswordFromPassText(*stored), password);
  }
}

// A value counts as sealed only when the prefix is followed by something shaped like a seal.
// Otherwise the whole value, prefix included, is the password. A sealed shape that does not open
// gives an empty password, not its own text.
TEST_F(PassText, PlainValuesAreThePasswordAndDamagedOnesGiveNothing) {
  struct Case {
    Text stored, password;
  } cases[] = {
      {"plain-secret", "plain-secret"},
      {"", ""},
      {"{protected}not base64!", "{protected}not base64!"},  // a plain password that begins so
      {"{protected}", "{protected}"},
      {"{protected}AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
       ""},  // sealed form, not ours
  };
  for (const Case& c : cases) EXPECT_EQ(PasswordFromPassText(c.stored), c.password) << c.stored;

  Text stored = ProtectedPassText("hunter2").value();
  // The sixth character from the end lies ahead of any "=" padding, so the text stays valid Base64
  // and is judged as a damaged seal, not as a plain password. Choosing between A and B makes sure
  // the character really changes.
  stored[stored.size() - 6] = stored[stored.size() - 6] == 'A' ? 'B' : 'A';
  EXPECT_EQ(PasswordFromPassText(stored), "");
}

}  // namespace
}  // namespace vexo
