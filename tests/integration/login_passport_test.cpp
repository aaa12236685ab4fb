// The sandbox's passport as the login relies on it: tokens, the error codes
// of a scripted account, captcha code strings and their pictures, over TLS
// with the test authority.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <memory>

#include "sandbox/passport_service.h"
#include "sandbox/sandbox.h"

namespace vexo::sandbox {
namespace {

// Acts as the login client itself, with plain HTTPS requests: Token fetches a token, Login posts
// it with an account and reduces the answer to its error code, and CaptchaCode asks for a code
// string under the same token. One sandbox serves the suite, and its reset before each test keeps
// scripted settings from carrying over.
class PassportTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SandboxOptions options;
    // Fixed ports are not needed here, because Client asks the sandbox for the passport's port.
    options.fixedPorts = false;
    options.caDir = std::filesystem::temp_directory_path() / "vexo-login-passport-ca";
    sandbox_ = new Sandbox(options);
    ASSERT_TRUE(sandbox_->Start());
  }
  static void TearDownTestSuite() {
    delete sandbox_;
    sandbox_ = nullptr;
  }
  void SetUp() override { sandbox_->Reset(); }

  PassportService& Passport() { return *static_cast<PassportService*>(sandbox_->Find("passport")); }
  std::unique_ptr<httplib::SSLClient> Client() {
    auto client = std::make_unique<httplib::SSLClient>("localhost", sandbox_->Port("passport"));
    // Verification stays on, so a request succeeds only with a certificate that the test authority
    // signed for localhost.
    client->set_ca_cert_path(sandbox_->CaFile().c_str());
    client->enable_server_certificate_verification(true);
    return client;
  }
  std::string Token() {
    auto res = Client()->Get("/v2/api/?getapi&class=login&tpl=mn&tangram=true");
    EXPECT_TRUE(res);
    if (!res) return {};
    const std::string marker = "login_token='";
    const size_t at = res->body.find(marker);
    EXPECT_NE(at, std::string::npos) << res->body;
    return at == std::string::npos ? std::string() : res->body.substr(at + marker.size(), 32);
  }
  // The error code of one login, and the cookies it set.
  std::string Login(const std::string& token, const std::string& user, const std::string& password,
                    const std::string& verify = {}, std::string* cookies = nullptr) {
    // The values go into the body as they are, so callers must percent-encode them. verify is a
    // ready piece of the body that starts with its own "&".
    const std::string body = "ppui_logintime=12345&charset=utf-8&token=" + token + "&username=" + user +
                             "&password=" + password + verify + "&tt=1";
    auto res = Client()->Post("/v2/api/?login", body, "application/x-www-form-urlencoded");
    EXPECT_TRUE(res);
    if (!res) return "<no answer>";
    if (cookies) {
      // Emptied on each call, so the string holds the cookies of the last login only.
      cookies->clear();
      // Keeps the name and value and drops the attributes: "A=1; Path=/" is added as "A=1; ".
      for (const auto& [name, value] : res->headers)
        if (name == "Set-Cookie") *cookies += value.substr(0, value.find(';')) + "; ";
    }
    const size_t at = res->body.find("error=");
    if (at == std::string::npos) return "<none>";
    // 6 is the length of "error=", and the code runs up to the next quote: error=257' gives "257".
    return res->body.substr(at + 6, res->body.find('\'', at) - at - 6);
  }
  std::string CaptchaCode(const std::string& token) {
    auto res = Client()->Get("/v2/?reggetcodestr&token=" + token + "&tpl=netdisk&apiver=v3&tt=1");
    EXPECT_TRUE(res);
    if (!res) return {};
    const size_t at = res->body.find("captchaservice");
    EXPECT_NE(at, std::string::npos);
    // 14 is the length of "captchaservice", so the bare code is returned and callers put the
    // prefix back.
    return res->body.substr(at + 14, res->body.find('"', at) - at - 14);
  }

  static Sandbox* sandbox_;
};
Sandbox* PassportTest::sandbox_ = nullptr;

TEST_F(PassportTest, AccountCodesAndSession) {
  const std::string token = Token();
  ASSERT_EQ(token.size(), 32u);
  std::string cookies;
  struct Case {
    std::string user, password, code;
  } cases[] = {
      {"nobody", "vexo123", "1"},
      {"", "vexo123", "2"},
      {"vexo", "wrong", "4"},
      {"vexo", "vexo123", "0"},
  };
  // The successful login comes last in the table, so its cookies are the ones left for the session
  // checks.
  for (const Case& c : cases) EXPECT_EQ(Login(token, c.user, c.password, {}, &cookies), c.code) << c.user;
  ASSERT_NE(cookies.find("BDUSS="), std::string::npos);
  EXPECT_TRUE(PassportService::HasSignedInSession(cookies));
  EXPECT_FALSE(PassportService::HasSignedInSession("BDUSS=forged"));
  // The account is right and the token has the usual 32 characters; it is refused only because the
  // service did not issue it.
  EXPECT_EQ(Login("0123456789abcdef0123456789abcdef", "vexo", "vexo123"), "100023") << "a token never issued";
}

TEST_F(PassportTest, PasswordArrivesWholeAsUtf8) {
  Passport().Set("password", "p&=+% \xE5\xAF\x86");
  // The encoded form of the password above. The plus sign has to travel as %2B, since a bare + in
  // a form body is read as a space.
  EXPECT_EQ(Login(Token(), "vexo", "p%26%3D%2B%25%20%E5%AF%86"), "0");
}

TEST_F(PassportTest, CaptchaDemandedAfterFailuresAndCheckedOnce) {
  Passport().Set("captchaAfter", "2");
  Passport().Set("captchaText", "4711");
  const std::string token = Token();
  EXPECT_EQ(Login(token, "vexo", "bad"), "4");
  EXPECT_EQ(Login(token, "vexo", "bad"), "4");
  // The two failures allowed are used up, so even the right password gets 257 until a captcha
  // comes with it.
  EXPECT_EQ(Login(token, "vexo", "vexo123"), "257") << "no captcha sent";
  const std::string code = CaptchaCode(token);
  ASSERT_EQ(code.size(), 40u);
  EXPECT_EQ(Login(token, "vexo", "vexo123", "&verifycode=0000&codestring=captchaservice" + code), "6");
  // The wrong text above has already spent this code, so the right text with it counts as no
  // captcha at all. Only a newly fetched code lets the login through.
  EXPECT_EQ(Login(token, "vexo", "vexo123", "&verifycode=4711&codestring=captchaservice" + code), "257")
      << "a captcha serves one attempt";
  const std::string next = CaptchaCode(token);
  EXPECT_EQ(Login(token, "vexo", "vexo123", "&verifycode=4711&codestring=captchaservice" + next), "0");
}

TEST_F(PassportTest, ScriptedCodesIncludingNone) {
  const std::string token = Token();
  for (const char* code : {"1", "2", "4", "6", "257", "99", "0"}) {
    Passport().Set("code", code);
    // "x" is no account of the service: a scripted code takes the place of the account check.
    EXPECT_EQ(Login(token, "x", "y"), code);
  }
  Passport().Set("code", "none");
  EXPECT_EQ(Login(token, "x", "y"), "<none>");
}

TEST_F(PassportTest, CaptchaPictureIsAValidPng) {
  const std::string code = CaptchaCode(Token());
  auto res = Client()->Get("/cgi-bin/genimage?captchaservice" + code);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  const std::string& png = res->body;
  // 33 bytes are the 8-byte signature and the whole IHDR chunk: length 4, type 4, data 13 and
  // checksum 4. The fixed offsets below rely on this.
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1A\n");
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  // PNG stores numbers with the highest byte first. The cast to unsigned char keeps a byte of 0x80
  // or more from being sign-extended and filling the upper bits.
  const auto be32 = [&png](size_t at) {
    return (static_cast<unsigned>(static_cast<unsigned char>(png[at])) << 24) |
           (static_cast<unsigned>(static_cast<unsigned char>(png[at + 1])) << 16) |
           (static_cast<unsigned>(static_cast<unsigned char>(png[at + 2])) << 8) |
           static_cast<unsigned>(static_cast<unsigned char>(png[at + 3]));
  };
  // Width and height open the IHDR data at offsets 16 and 20; a width of 100 is stored as 00 00 00
  // 64.
  EXPECT_EQ(be32(16), 100u);
  EXPECT_EQ(be32(20), 42u);
  // IEND carries no data, so its type is followed only by the 4-byte checksum and begins 8 bytes
  // before the end.
  EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND");
  auto unknown = Client()->Get("/cgi-bin/genimage?captchaserviceNOSUCHCODE");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 404);
}

}  // namespace
}  // namespace vexo::sandbox
