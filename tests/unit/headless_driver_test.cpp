// What the headless driver masks in its transcripts: only the volatile part
// after each known marker, never the texts around it.
#include <gtest/gtest.h>

#include <string>

#include "app/hosts.h"
#include "driver.h"

namespace vexo::headless_driver {
namespace {

TEST(MaskVolatile, ReplacesOnlyTheVolatileRuns) {
  struct Case {
    std::string text, masked;
  };
  const Case cases[] = {
      {"ppui_logintime=04711&charset=utf-8&token=0123456789abcdef0123456789ABCDEF&isPhone=false",
       "ppui_logintime=<random>&charset=utf-8&token=<token1>&isPhone=false"},
      {"&password=x&tt=1734270000123", "&password=x&tt=<time>"},
      {"&task_from=0&t=1734270000123&source_url=a", "&task_from=0&t=<time>&source_url=a"},
      // An empty value stays empty: it is what was sent.
      {"?bdstoken=&channel=chunlei", "?bdstoken=&channel=chunlei"},
      {"&verifycode=&codestring=captchaservice&tt=5", "&verifycode=&codestring=captchaservice&tt=<time>"},
      {"/cgi-bin/genimage?captchaservice0a1B2c&x=1", "/cgi-bin/genimage?captchaservice<code1>&x=1"},
      {"BDUSS=Abc123; PTOKEN=ff", "BDUSS=<session1>; PTOKEN=ff"},
      {"Pass={protected}AbC+/x==\nLock=1", "Pass={protected}<protected>\nLock=1"},
      // A plain password is shown as it stands in the file.
      {"Pass=vexo123", "Pass=vexo123"},
      {"&tt=abc", "&tt=abc"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(VolatileMasks().Apply(c.text), c.masked) << c.text;
}

TEST(MaskVolatile, TheSameValueKeepsItsNumberAllThroughARun) {
  VolatileMasks masks;
  EXPECT_EQ(masks.Apply("token=AAA&codestring=captchaserviceC1"),
            "token=<token1>&codestring=captchaservice<code1>");
  EXPECT_EQ(masks.Apply("genimage?captchaserviceC2"), "genimage?captchaservice<code2>");
  EXPECT_EQ(masks.Apply("token=AAA&codestring=captchaserviceC2&x=captchaserviceC1"),
            "token=<token1>&codestring=captchaservice<code2>&x=captchaservice<code1>");
  // Kinds count apart: a token and a session of the same text are not one.
  EXPECT_EQ(masks.Apply("BDUSS=AAA; token=BBB"), "BDUSS=<session1>; token=<token2>");
}

TEST(MaskVolatile, NamesTheHostsAsWrittenAndPercentEncoded) {
  const std::string portal = hosts::PortalHost;
  std::string encoded = portal;
  encoded.replace(encoded.find(':'), 1, "%3A");
  VolatileMasks masks;
  EXPECT_EQ(masks.Apply("staticpage=http%3A%2F%2F" + encoded + "%2Fcache"),
            "staticpage=http%3A%2F%2F<PortalHost>%2Fcache");
  EXPECT_EQ(masks.Apply("http://" + std::string(hosts::CloudApiHost) + "/api and " + hosts::PassportHost),
            "http://<CloudApiHost>/api and <PassportHost>");
}

}  // namespace
}  // namespace vexo::headless_driver
