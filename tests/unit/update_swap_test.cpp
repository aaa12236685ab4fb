// The file the signature check passed is the file that is installed: a
// program swapped in under the download's name after the check (the window
// in which the updater ends the old client and waits) is never the one that
// takes the new name. On Windows the held file cannot be replaced at all;
// on Linux the swap succeeds and then nothing is installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/files.h"
#include "platform/held_file.h"
#include "test_paths.h"
#include "update/updater/code_signature.h"

namespace vexo {
namespace {

using test::GbkPath;

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(HeldDownload, ASwapAfterTheCheckInstallsOnlyTheCheckedFile) {
  const std::filesystem::path signedCopy = std::filesystem::path(VEXO_SIGNED_TEST_DIR) / "sample-signed.exe";
  const std::filesystem::path unsignedCopy =
      std::filesystem::path(VEXO_SIGNED_TEST_DIR) / "sample-unsigned.exe";
  ASSERT_TRUE(std::filesystem::exists(signedCopy));
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vexo-held-download";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::filesystem::path download = dir / "vexo.exe.download";
  const std::filesystem::path attacker = dir / "attacker.exe";
  const std::filesystem::path target = dir / "vexo.exe";
  std::filesystem::copy_file(signedCopy, download);
  std::filesystem::copy_file(unsignedCopy, attacker);
  std::ofstream(target, std::ios::binary) << "old client";

  platform::HeldFile held;
  ASSERT_TRUE(held.Open(GbkPath(download)));
  ASSERT_TRUE(IsVendorSigned(held));
  // Between the check and the install: the attacker puts his program in
  // the download's place, by renaming over it or by writing into it.
  std::error_code swapError;
  std::filesystem::rename(attacker, download, swapError);
  { std::ofstream(download, std::ios::binary | std::ios::in) << "MZ overwritten"; }
  // Windows refused both (the file is held): the checked file is installed.
  // Linux let the rename replace it: the checked file is gone, nothing is
  // installed and the old client stays.
  const bool installed = held.RenameTo(GbkPath(target));
  held.Close();
  EXPECT_EQ(installed, static_cast<bool>(VEXO_HOLD_DENIES_WRITERS));
  EXPECT_EQ(ReadAll(target), installed ? ReadAll(signedCopy) : "old client")
      << "what was installed is not what was checked";
  EXPECT_NE(ReadAll(target), ReadAll(unsignedCopy));
  std::filesystem::remove_all(dir);
}

// A file another process holds open for writing (a download still being
// written, an attacker's handle) cannot be held, so it is never checked.
TEST(HeldDownload, HoldingAFileOpenedForWritingFailsOnWindows) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vexo-held-writer";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream writer(dir / "x.exe", std::ios::binary);
  writer << "MZ";
  writer.flush();
  platform::HeldFile held;
  EXPECT_EQ(held.Open(GbkPath(dir / "x.exe")), !VEXO_HOLD_DENIES_WRITERS);
  held.Close();
  writer.close();
  EXPECT_TRUE(held.Open(GbkPath(dir / "x.exe")));
  held.Close();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vexo
