// Ending "the running client" ends only the processes whose program file is
// that very file: a program of the same name in another folder runs on.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/codepage.h"
#include "platform/process.h"

namespace vexo {
namespace {

std::string Gbk(const std::filesystem::path& path) {
  return platform::WideToMultiByte(
      platform::kCodePageGbk,
      platform::MultiByteToWide(platform::kCodePageUtf8, reinterpret_cast<const char*>(path.u8string().c_str())));
}

TEST(EndProcessesOfFile, OnlyThatFileNotTheSameNameElsewhere) {
  const std::filesystem::path sleeper = VEXO_SLEEPER;
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "vexo-end-processes";
  std::filesystem::remove_all(root);
  const std::filesystem::path run = root / "run" / sleeper.filename();
  const std::filesystem::path other = root / "other" / sleeper.filename();
  for (const auto& copy : {run, other}) {
    std::filesystem::create_directories(copy.parent_path());
    std::filesystem::copy_file(sleeper, copy);
    ASSERT_TRUE(platform::StartProgram(Gbk(copy))) << copy;
  }
  // Both have to be running before anything is ended.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_EQ(platform::EndProcessesOfFile(Gbk(run)), 1);
  EXPECT_EQ(platform::EndProcessesOfFile(Gbk(run)), 0);
  EXPECT_EQ(platform::EndProcessesOfFile(Gbk(other)), 1);
  EXPECT_EQ(platform::EndProcessesOfFile(Gbk(root / "run" / "missing.exe")), 0);
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace vexo
