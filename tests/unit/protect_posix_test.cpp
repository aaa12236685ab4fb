// The Linux build's key file: made private to the user, refused when others
// can read it, and never made by a mere attempt to open.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/protect.h"

namespace vexo::platform {
namespace {

namespace fs = std::filesystem;

// Seals and opens short texts with a key file of the test's own, and checks both the results and
// what is left on disk. SetUp makes a fresh root and names a key path two folders below it in
// VEXO_USER_KEY_FILE, without creating the file or its folders. UseKeyFile changes the variable
// and keyFile_ together, so a test can switch keys between sealing and opening while its checks
// look at the file in use. TearDown unsets the variable and removes the root.
class KeyFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("vexo-key-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    UseKeyFile(root_ / "config" / "vexo" / "user.key");
  }
  void TearDown() override {
    ::unsetenv("VEXO_USER_KEY_FILE");
    fs::remove_all(root_);
  }
  void UseKeyFile(const fs::path& path) {
    keyFile_ = path;
    ::setenv("VEXO_USER_KEY_FILE", path.c_str(), 1);
  }
  static unsigned Mode(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    // Keeps the permission bits and drops the file type that st_mode also carries.
    return st.st_mode & 0777;
  }

  fs::path root_, keyFile_;
};

TEST_F(KeyFileTest, FirstProtectionMakesAPrivateKeyFile) {
  ASSERT_TRUE(ProtectForUser("x"));
  ASSERT_TRUE(fs::exists(keyFile_));
  EXPECT_EQ(Mode(keyFile_), 0600u);
  EXPECT_EQ(Mode(keyFile_.parent_path()), 0700u);
  EXPECT_EQ(Mode(keyFile_.parent_path().parent_path()), 0700u);
  EXPECT_EQ(fs::file_size(keyFile_), 32u);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(keyFile_.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(KeyFileTest, OpeningWithoutAKeyFileFailsAndMakesNone) {
  const auto sealed = ProtectForUser("secret");
  ASSERT_TRUE(sealed);
  UseKeyFile(root_ / "elsewhere" / "user.key");
  EXPECT_FALSE(UnprotectForUser(*sealed));
  EXPECT_FALSE(fs::exists(keyFile_));
}

TEST_F(KeyFileTest, AnotherKeyDoesNotOpenTheSeal) {
  const auto sealed = ProtectForUser("secret");
  ASSERT_TRUE(sealed);
  UseKeyFile(root_ / "other.key");
  // Makes a key at the new path. Without it the opening below would fail for want of a key file,
  // not because the key differs.
  ASSERT_TRUE(ProtectForUser("other"));
  EXPECT_FALSE(UnprotectForUser(*sealed));
}

TEST_F(KeyFileTest, KeyFileReadableByOthersIsRefused) {
  const auto sealed = ProtectForUser("secret");
  ASSERT_TRUE(sealed);
  for (const unsigned mode : {0640u, 0604u, 0660u}) {
    fs::permissions(keyFile_, static_cast<fs::perms>(mode));
    EXPECT_FALSE(UnprotectForUser(*sealed)) << std::oct << mode;
    EXPECT_FALSE(ProtectForUser("again")) << std::oct << mode;
    EXPECT_EQ(Mode(keyFile_), mode) << "the file is refused, not quietly repaired";
  }
  // With the mode restored the old seal opens again, so the refusals left the key itself
  // unchanged.
  fs::permissions(keyFile_, static_cast<fs::perms>(0600));
  EXPECT_EQ(UnprotectForUser(*sealed).value_or(""), "secret");
}

TEST_F(KeyFileTest, ShortOrLinkedKeyFileIsRefused) {
  fs::create_directories(keyFile_.parent_path());
  std::ofstream(keyFile_) << "short";
  // Private mode, so that the length of five bytes is left as the reason for the refusal.
  fs::permissions(keyFile_, static_cast<fs::perms>(0600));
  EXPECT_FALSE(ProtectForUser("x"));

  const fs::path target = root_ / "real.key";
  fs::rename(keyFile_, target);
  fs::create_symlink(target, keyFile_);
  EXPECT_FALSE(ProtectForUser("x"));
}

}  // namespace
}  // namespace vexo::platform
