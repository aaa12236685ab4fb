// The fixture pages the sandbox serves, cut by each provider's parsers: full
// pages with navigation, scripts and other tables around the results.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/hosts.h"
#include "search/result_parsers.h"
#include "web/text.h"

namespace vexo {
namespace {

// The fixtures name provider "2"'s host as the default profile has it.
constexpr const char* kFixtureHost2 = "127.0.0.1:18092";

// Reads in binary so that the GBK bytes and line ends reach the parsers untouched. Provider "2"'s
// hash marker includes the host name, so the host written in the fixture is exchanged for the one
// the parsers look for; otherwise its hashes would not be found. A missing file gives an empty
// string, which the caller has to check.
std::string ReadFixture(const std::string& provider, int page) {
  const std::string path = std::string(VEXO_SOURCE_DIR) + "/tests/fixtures/providers/" + provider + "/" +
                           std::to_string(page) + ".html";
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return ReplaceAll(bytes.str(), kFixtureHost2, hosts::ProviderHost2);
}

// The three cells expected for one result, exactly as the parsers should return them: the hash
// keeps the letter case of the page, and the size keeps the provider's own spacing.
struct Item {
  const char* name;
  const char* size;
  const char* hash;
};

// One saved page with what its parsers should find. The nextPage flag is true for each first page
// here and false for each second one, which is the last.
struct FixtureCase {
  const char* provider;
  int page;
  std::vector<Item> items;  // in page order
  bool nextPage;
};

// The table is built on the first call and kept, so the returned reference stays valid for the
// whole run. Some rows hold a rule of their own: the first and last items of provider "1"'s first
// page share a hash and both must be listed, and provider "3"'s sizes carry no blank, as in
// "2.6GB", while its names may keep a plus sign, as in "Ne Zha+2019+2160p".
const std::vector<FixtureCase>& Cases() {
  static const std::vector<FixtureCase> cases = {
      {"1",
       1,
       {{"流浪地球 The Wandering Earth 2019 1080p BluRay x264", "2.35 GB",
         "3F2A9C4B1D0E8F7A6B5C4D3E2F1A0B9C8D7E6F50"},
        {"流浪地球.国语中字.HD1080P.mp4", "1.87 GB", "a1b2c3d4e5f60718293a4b5c6d7e8f9012345678"},
        {"Wandering Earth (2019) [720p] [YTS]", "987.4 MB", "0F1E2D3C4B5A69788796A5B4C3D2E1F00F1E2D3C"},
        {"流浪地球 原声大碟 FLAC", "412 MB", "DEADBEEF00112233445566778899AABBCCDDEEFF"},
        {"流浪地球 花絮 特辑 合集", "3.1 GB", "3F2A9C4B1D0E8F7A6B5C4D3E2F1A0B9C8D7E6F50"}},
       true},
      {"1",
       2,
       {{"流浪地球 4K HDR 2160p", "15.6 GB", "1111111111111111111111111111111111111111"},
        {"The.Wandering.Earth.2019.CHINESE.WEBRip", "1.2 GB", "2222222222222222222222222222222222222222"}},
       false},
      {"2",
       1,
       {{"Avengers Endgame 2019 1080p WEB-DL", "3.62 GB", "7c5e1f0a9b8d7c6e5f4a3b2c1d0e9f8a7b6c5d4e"},
        {"复仇者联盟4：终局之战 BD中英双字", "2.71 GB", "8D9E0F1A2B3C4D5E6F708192A3B4C5D6E7F80912"},
        {"复仇者联盟4 终局之战 幕后花絮", "640.5 MB", "0000aaaa1111bbbb2222cccc3333dddd4444eeee"},
        {"Avengers.Endgame.2019.720p.HDRip", "1.45 GB", "9999888877776666555544443333222211110000"}},
       true},
      {"2",
       2,
       {{"复仇者联盟 1-4 合集 1080P", "28.3 GB", "ABABABABABABABABABABABABABABABABABABABAB"},
        {"Avengers Endgame OST", "156 MB", "cdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcdcd"}},
       false},
      {"3",
       1,
       {{"哪吒之魔童降世 2019 HD1080P 国语中字", "2.6GB", "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4"},
        {"Ne Zha+2019+2160p", "14.2GB", "c3ab8ff13720e8ad9047dd39466b3c8974e592c2"},
        {"哪吒 100% 原声", "98.7MB", "5A6B7C8D9E0F1A2B3C4D5E6F7A8B9C0D1E2F3A4B"},
        {"哪吒之魔童降世.TC抢先版", "1.1GB", "aaaaaaaaaabbbbbbbbbbccccccccccdddddddddd"}},
       true},
      {"3", 2, {{"哪吒 动画 花絮", "300MB", "1234567890abcdef1234567890abcdef12345678"}}, false},
      {"4",
       1,
       {{"Interstellar 2014 IMAX 1080p", "6.8 GB", "f0e1d2c3b4a5968778695a4b3c2d1e0ff0e1d2c3"},
        {"星际穿越 Interstellar 国英双语", "3.3 GB", "0A0B0C0D0E0F101112131415161718191A1B1C1D"},
        {"Interstellar.OST.Hans Zimmer", "311 MB", "abcdef0123456789abcdef0123456789abcdef01"},
        {"星际穿越 幕后 纪录片", "725.9 MB", "FEDCBA9876543210FEDCBA9876543210FEDCBA98"}},
       true},
      {"4", 2, {{"Interstellar 4K UHD Remux", "61.2 GB", "5555555555555555555555555555555555555555"}}, false},
      {"5",
       1,
       {{"让子弹飞 Let the Bullets Fly 2010 1080p", "4.37 GB", "B1C2D3E4F5A6B7C8D9E0F1A2B3C4D5E6F7A8B9C0"},
        {"让子弹飞.蓝光.国语", "2.04 GB", "c0ffee00c0ffee00c0ffee00c0ffee00c0ffee00"},
        {"Let.the.Bullets.Fly.2010.720p.BluRay", "835.2 MB", "1A1A1A1A2B2B2B2B3C3C3C3C4D4D4D4D5E5E5E5E"},
        {"让子弹飞 原声带", "120.4 MB", "9f9f9f9f8e8e8e8e7d7d7d7d6c6c6c6c5b5b5b5b"},
        {"让子弹飞 导演剪辑版", "5.5 GB", "0102030405060708090a0b0c0d0e0f1011121314"}},
       true},
      {"5", 2, {{"让子弹飞 4K", "19.9 GB", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"}}, false},
  };
  return cases;
}

// The names are parsed first because for provider "3" that step cuts the page down to its result
// region. Sizes, hashes and the next-page marker are then read from the same, possibly shortened,
// page.
TEST(FixturePages, EveryProviderPageGivesItsItemsCellByCell) {
  for (const FixtureCase& c : Cases()) {
    SCOPED_TRACE(std::string("provider ") + c.provider + " page " + std::to_string(c.page));
    const std::string bytes = ReadFixture(c.provider, c.page);
    // Catches a missing or unreadable fixture here, before it shows up as a confusing count of
    // zero names.
    ASSERT_FALSE(bytes.empty());
    // Turns double quotes into apostrophes, the only kind of quote the markers are written with.
    // It must run before any parser.
    Text page = ResultPageText(bytes);
    TextList names, sizes, hashes;
    ParseResultNames(c.provider, page, names);
    ParseResultSizes(c.provider, page, sizes);
    ParseResultHashes(c.provider, page, hashes);
    // The three lists are matched by position, so each needs the full count before the loop may
    // index it.
    ASSERT_EQ(names.size(), c.items.size());
    ASSERT_EQ(sizes.size(), c.items.size());
    ASSERT_EQ(hashes.size(), c.items.size());
    for (size_t i = 0; i < c.items.size(); ++i) {
      EXPECT_EQ(names[i], c.items[i].name) << i;
      EXPECT_EQ(sizes[i], c.items[i].size) << i;
      EXPECT_EQ(hashes[i], c.items[i].hash) << i;
    }
    // Asked last and on the page as the parsers left it: for provider "3" a marker outside the
    // result region must not count.
    EXPECT_EQ(HasNextPageMarker(c.provider, page), c.nextPage);
  }
}

// Checking the names is enough, since FillResultList makes no row without a name, whatever sizes
// or hashes were found.
TEST(FixturePages, AnotherProvidersParsersFindNothingUseful) {
  // A page of provider "1" read with provider "2"'s markers gives no rows.
  Text page = ResultPageText(ReadFixture("1", 1));
  TextList names;
  ParseResultNames("2", page, names);
  EXPECT_TRUE(names.empty());
}

}  // namespace
}  // namespace vexo
