// The sandbox's providers: pages from files, chosen by the address's page
// number and never by the keyword; the folder replaced through the admin API.
#include "sandbox/provider_service.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "sandbox/sandbox.h"

namespace vexo::sandbox {
namespace {

// PageOfTarget returns the page as text, and an empty text when the target does not have the form
// of that provider's addresses. The forms differ in small ways: "/search/abc/" is page one for
// provider 1 but nothing for provider 2, and "/search/abc" the reverse.
TEST(ProviderAddresses, PageNumberComesFromEachProvidersOwnPaths) {
  struct Case {
    int provider;
    const char* target;
    const char* page;
  };
  // The page text goes on to name a file, so only a whole number is let through: "x" and the paths
  // with ".." give an empty text. "-1" does pass, because load more can ask for a negative page
  // when the page box holds one. Providers 6 and 0 do not exist and match nothing.
  const Case cases[] = {
      {1, "/search/%E5%BD%B1%20a/", "1"},
      {1, "/search/abc/2", "2"},
      {1, "/search/abc", ""},
      {1, "/search/abc/x", ""},
      {2, "/search/abc", "1"},
      {2, "/search/abc/currentPage/6", "6"},
      {2, "/search/abc/", ""},
      {3, "/?keyword=a-b.c", "1"},
      {3, "/?keyword=a&page=12", "12"},
      {3, "/?keyword=a&page=", ""},
      {4, "/s/?q=abc&f=_all&m=yes", "1"},
      {4, "/s/index.php?q=abc&m=&f=_all&s=&p=3", "3"},
      {4, "/s/?q=abc", ""},
      {5, "/search/abc", "1"},
      {5, "/search/abc/7", "7"},
      {5, "/search/abc/-1", "-1"},
      {5, "/search/abc/..%2F..%2Fetc", ""},
      {5, "/search/abc/1/../../x", ""},
      {6, "/search/abc", ""},
      {0, "/search/abc", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PageOfTarget(c.provider, c.target), c.page) << c.provider << c.target;
}

// Serves a temporary folder that holds just pages 1 and 6 of provider 2, so each other page, and
// each other provider, is a known miss.
class ProviderPages : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name in the path keeps two tests of this fixture from sharing a folder when they
    // run side by side.
    folder = std::filesystem::temp_directory_path() /
             ("vexo-providers-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run may have left behind if it ended before TearDown.
    std::filesystem::remove_all(folder);
    Write(folder / "2" / "1.html", "first page of two");
    Write(folder / "2" / "6.html", "page six");
    // This folder is also what a reset goes back to, as the admin test shows, so it has to be set
    // here and not through the admin API.
    SetProvidersFolder(sandbox, folder);
    ASSERT_TRUE(sandbox.Start());
  }
  void TearDown() override {
    // The server stops before its files are removed, so no request can still be reading them.
    sandbox.Stop();
    std::filesystem::remove_all(folder);
  }
  // Creates the missing parent folders first, since opening a file does not. The stream is a
  // temporary and closes at the end of the statement, so the bytes are on disk before the next
  // request asks for them.
  static void Write(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
  httplib::Result Get(const std::string& service, const std::string& target) {
    httplib::Client client("127.0.0.1", sandbox.Port(service));
    return client.Get(target);
  }

  Sandbox sandbox{SandboxOptions{.fixedPorts = false, .caDir = {}}};
  std::filesystem::path folder;
};

TEST_F(ProviderPages, FilesAreServedByPageNumberWhateverTheKeyword) {
  // A plain and a percent-encoded keyword must both lead to page one's file.
  for (const char* target : {"/search/abc", "/search/%E5%BD%B1%20x"}) {
    auto res = Get("provider2", target);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "first page of two");
  }
  auto six = Get("provider2", "/search/abc/currentPage/6");
  ASSERT_TRUE(six);
  EXPECT_EQ(six->body, "page six");
  // Three ways to miss: a page number with no file, a page that is not a number, and a path that
  // is not the provider's.
  for (const char* missing : {"/search/abc/currentPage/2", "/search/abc/currentPage/x", "/other"}) {
    auto res = Get("provider2", missing);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404) << missing;
  }
  // Another provider's folder has no pages.
  auto other = Get("provider1", "/search/abc/");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 404);
}

TEST_F(ProviderPages, TheAdminApiReplacesTheFolderUntilReset) {
  // Lies inside the fixture's folder, so TearDown removes it along with the rest.
  const auto replaced = folder / "replaced";
  Write(replaced / "2" / "1.html", "new layout");
  httplib::Client admin("127.0.0.1", sandbox.AdminPort());
  // The temporary path holds no character that needs escaping in a query.
  auto set = admin.Get("/admin/set?service=provider2&key=folder&value=" + replaced.string());
  ASSERT_TRUE(set);
  // If the setting was refused, the checks after it would say nothing about the new folder.
  ASSERT_EQ(set->status, 200);
  EXPECT_EQ(Get("provider2", "/search/k")->body, "new layout");
  ASSERT_TRUE(admin.Get("/admin/reset"));
  EXPECT_EQ(Get("provider2", "/search/k")->body, "first page of two");
}

// Looks at the real fixture folder, not a temporary one. The parser tests and the search page
// tests read both pages of each provider, so a lost file is named here directly.
TEST(ProviderFixtures, EveryProviderHasAFirstAndASecondPage) {
  for (int n = 1; n <= 5; ++n)
    for (int page = 1; page <= 2; ++page)
      EXPECT_TRUE(std::filesystem::exists(DefaultProvidersFolder() / std::to_string(n) /
                                          (std::to_string(page) + ".html")))
          << n << "/" << page;
}

}  // namespace
}  // namespace vexo::sandbox
