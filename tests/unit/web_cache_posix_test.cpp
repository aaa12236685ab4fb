// The web-cache clearing's file step on the Linux layer: files strictly
// below the folder go, links are neither followed nor removed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/web_cache.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

// Runs the cache deletion against real files in a temporary tree that is built afresh before each
// test and removed after it. The tree has two sibling folders: one plays the cache, the other
// holds what must survive even when a link in the cache points at it. The tests call the deletion
// directly with a folder, or through the environment variable that chooses one, then look at what
// is left on disk.
class WebCacheFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("vexo-web-cache-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was cut short may have left its tree here; old links would make creating them
    // again fail, and old files would change the count.
    fs::remove_all(root_);
    fs::create_directories(cache() / "Content" / "deep");
    fs::create_directories(outside());
  }
  void TearDown() override {
    ::unsetenv("VEXO_WEB_CACHE_DIR");
    fs::remove_all(root_);
  }

  fs::path cache() const { return root_ / "cache"; }
  fs::path outside() const { return root_ / "outside"; }
  // The parent folder must already exist: a failed open is not reported here.
  static void Write(const fs::path& path) { std::ofstream(path) << "x"; }

  fs::path root_;
};

TEST_F(WebCacheFiles, FilesBelowGoFoldersAndLinksStay) {
  Write(cache() / "index.dat");
  Write(cache() / "Content" / "page.html");
  Write(cache() / "Content" / "deep" / "video.bin");
  Write(outside() / "precious.txt");
  fs::create_directory_symlink(outside(), cache() / "Content" / "to-outside");
  fs::create_symlink(outside() / "precious.txt", cache() / "link-to-file");

  // Three are index.dat, page.html and video.bin; following to-outside would add precious.txt, and
  // removing links would raise the count too.
  EXPECT_EQ(platform::DeleteFilesBelow(cache()), 3);

  EXPECT_FALSE(fs::exists(cache() / "index.dat"));
  EXPECT_FALSE(fs::exists(cache() / "Content" / "page.html"));
  EXPECT_FALSE(fs::exists(cache() / "Content" / "deep" / "video.bin"));
  EXPECT_TRUE(fs::is_directory(cache() / "Content" / "deep"));
  EXPECT_TRUE(fs::is_directory(cache()));
  EXPECT_TRUE(fs::exists(outside() / "precious.txt"));
  // Asks about the link itself, where exists() would follow it to its target.
  EXPECT_TRUE(fs::is_symlink(cache() / "Content" / "to-outside"));
  EXPECT_TRUE(fs::is_symlink(cache() / "link-to-file"));
}

TEST_F(WebCacheFiles, NothingWithoutARealFolder) {
  Write(outside() / "precious.txt");
  fs::create_directory_symlink(outside(), root_ / "cache-link");
  EXPECT_EQ(platform::DeleteFilesBelow(root_ / "cache-link"), 0);  // the folder itself a link
  EXPECT_EQ(platform::DeleteFilesBelow(root_ / "missing"), 0);
  EXPECT_EQ(platform::DeleteFilesBelow(fs::path()), 0);
  EXPECT_EQ(platform::DeleteFilesBelow(outside() / "precious.txt"), 0);  // a file, not a folder
  EXPECT_TRUE(fs::exists(outside() / "precious.txt"));
}

TEST_F(WebCacheFiles, ClearingUsesTheChosenFolderOnly) {
  Write(cache() / "Content" / "page.html");
  ::unsetenv("VEXO_WEB_CACHE_DIR");
  EXPECT_TRUE(platform::WebCacheFolder().empty());
  platform::ClearWebCacheExceptCookies();  // no folder: nothing
  EXPECT_TRUE(fs::exists(cache() / "Content" / "page.html"));

  ::setenv("VEXO_WEB_CACHE_DIR", cache().c_str(), 1);
  // The same process saw no folder a moment ago, so the variable must be read anew after it
  // changes.
  EXPECT_EQ(platform::WebCacheFolder(), cache());
  platform::ClearWebCacheExceptCookies();
  EXPECT_FALSE(fs::exists(cache() / "Content" / "page.html"));
  EXPECT_TRUE(fs::is_directory(cache()));
}

}  // namespace
}  // namespace vexo
