// The updater the client carries is the built updater, byte for byte, and
// the update check writes exactly those bytes as Updata.exe.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "update/updater_image.h"

namespace vexo {
namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(UpdaterImage, IsTheBuiltUpdaterByteForByte) {
  const std::string built = ReadAll(VEXO_UPDATER_FILE);
  ASSERT_GT(built.size(), 1000u);
  const auto carried = UpdaterImageBytes();
  ASSERT_TRUE(carried.has_value());
  EXPECT_EQ(carried->size(), built.size());
  EXPECT_TRUE(*carried == built);
}

}  // namespace
}  // namespace vexo
