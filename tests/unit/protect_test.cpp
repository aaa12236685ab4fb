// Per-user protection as every platform provides it: sealed bytes open again
// for the same user, and damaged or foreign bytes never open.
#include "platform/protect.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "test_text.h"

namespace vexo::platform {
namespace {

using test::B;
using test::Hex;

class ProtectTest : public ::testing::Test {
 protected:
  static std::filesystem::path KeyFolder() {
    return std::filesystem::temp_directory_path() / "vexo-protect-test";
  }
  static void SetUpTestSuite() {
    // The Linux build keeps its key here instead of in the user's home;
    // Windows ignores the variable.
    static std::string setting = "VEXO_USER_KEY_FILE=" + (KeyFolder() / "user.key").string();
    std::filesystem::remove_all(KeyFolder());
    putenv(setting.data());
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(KeyFolder()); }
};

TEST_F(ProtectTest, SealedBytesOpenAgainUnchanged) {
  const std::string cases[] = {
      "",
      "secret",
      "p&a=s+s%w",
      "\xC3\xDC\xC2\xEB",  // GBK 密码
      B("zero\0inside\0"),
      std::string(5000, '\xA1'),
  };
  for (const std::string& plain : cases) {
    const auto sealed = ProtectForUser(plain);
    ASSERT_TRUE(sealed) << Hex(plain);
    EXPECT_NE(*sealed, plain);
    if (plain.size() >= 4) {
      EXPECT_EQ(sealed->find(plain), std::string::npos) << "plain bytes inside the seal";
    }
    const auto opened = UnprotectForUser(*sealed);
    ASSERT_TRUE(opened) << Hex(plain);
    EXPECT_EQ(*opened, plain);
  }
}

TEST_F(ProtectTest, DamagedOrForeignBytesDoNotOpen) {
  const auto sealed = ProtectForUser("hunter2");
  ASSERT_TRUE(sealed);
  // A damaged byte never opens to some other text. DPAPI leaves parts of its
  // blob's header outside its check, so a damaged header may still open to
  // the original; the sealed text itself must not.
  int refused = 0;
  for (size_t i = 0; i < sealed->size(); i += 7) {
    std::string damaged = *sealed;
    damaged[i] = static_cast<char>(damaged[i] ^ 0x20);
    const auto opened = UnprotectForUser(damaged);
    if (opened) {
      EXPECT_EQ(*opened, "hunter2") << "byte " << i;
    } else {
      ++refused;
    }
  }
  EXPECT_GT(refused, 0);
  std::string lastByte = *sealed;
  lastByte.back() = static_cast<char>(lastByte.back() ^ 1);
  EXPECT_FALSE(UnprotectForUser(lastByte));
  EXPECT_FALSE(UnprotectForUser(sealed->substr(0, sealed->size() - 1)));
  EXPECT_FALSE(UnprotectForUser(""));
  EXPECT_FALSE(UnprotectForUser("hunter2"));
  EXPECT_FALSE(UnprotectForUser(std::string(200, '\x01')));
}

}  // namespace
}  // namespace vexo::platform
