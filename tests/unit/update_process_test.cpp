// Ending "the running client" ends only the processes whose program file is
// that very file: a program of the same name in another folder runs on.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/process.h"
#include "test_paths.h"

namespace vexo {
namespace {

using test::GbkPath;

TEST(EndProcessesOfFile, OnlyThatFileNotTheSameNameElsewhere) {
  const std::filesystem::path sleeper = VEXO_SLEEPER;
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "vexo-end-processes";
  std::filesystem::remove_all(root);
  const std::filesystem::path run = root / "run" / sleeper.filename();
  const std::filesystem::path other = root / "other" / sleeper.filename();
  for (const auto& copy : {run, other}) {
    std::filesystem::create_directories(copy.parent_path());
    std::filesystem::copy_file(sleeper, copy);
    ASSERT_TRUE(platform::StartProgram(GbkPath(copy))) << copy;
  }
  // Both have to be running before anything is ended.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_EQ(platform::EndProcessesOfFile(GbkPath(run)), 1);
  EXPECT_EQ(platform::EndProcessesOfFile(GbkPath(run)), 0);
  EXPECT_EQ(platform::EndProcessesOfFile(GbkPath(other)), 1);
  EXPECT_EQ(platform::EndProcessesOfFile(GbkPath(root / "run" / "missing.exe")), 0);
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace vexo
