// The providers' addresses around the encoded keyword and the page number.
#include "search/providers.h"

#include <gtest/gtest.h>

#include <string>

namespace vexo {
namespace {

// The keyword arrives already percent-encoded and must go in unchanged: encoding "K%20x" again
// would give "K%2520x", a different search. The host comes from ProviderHost, so the table holds
// paths alone.
TEST(Providers, AddressesFollowEachProvidersPaths) {
  struct Case {
    const char* provider;
    const char* first;
    const char* further;  // page "7"
  };
  const Case cases[] = {
      {"1", "/search/K%20x/", "/search/K%20x/7"},
      {"2", "/search/K%20x", "/search/K%20x/currentPage/7"},
      {"3", "/?keyword=K%20x", "/?keyword=K%20x&page=7"},
      {"4", "/s/?q=K%20x&f=_all&m=yes", "/s/index.php?q=K%20x&m=&f=_all&s=&p=7"},
      {"5", "/search/K%20x", "/search/K%20x/7"},
  };
  for (const Case& c : cases) {
    const std::string host = "http://" + ProviderHost(ProviderNumber(c.provider));
    EXPECT_EQ(FirstPageUrl(c.provider, "K%20x"), host + c.first) << c.provider;
    EXPECT_EQ(FurtherPageUrl(c.provider, "K%20x", "7"), host + c.further) << c.provider;
  }
}

TEST(Providers, OnlyTheTextsOneToFiveAreProviders) {
  // The text must match exactly: " 1" and "1 " are not trimmed, and "12" is not read as provider
  // 1. A bad provider gives 0, a null marker set and empty addresses, so callers can test for it
  // without an exception.
  for (const char* bad : {"", "0", "6", "12", "a", " 1", "1 "}) {
    EXPECT_EQ(ProviderNumber(bad), 0) << bad;
    EXPECT_EQ(MarkersOf(bad), nullptr) << bad;
    EXPECT_EQ(FirstPageUrl(bad, "k"), "") << bad;
    EXPECT_EQ(FurtherPageUrl(bad, "k", "2"), "") << bad;
  }
  for (int n = 1; n <= kProviderCount; ++n) {
    // Builds the one-digit text from the number, which works while there are fewer than ten
    // providers.
    const std::string text(1, static_cast<char>('0' + n));
    EXPECT_EQ(ProviderNumber(text), n);
    EXPECT_FALSE(ProviderHost(n).empty());
  }
}

}  // namespace
}  // namespace vexo
