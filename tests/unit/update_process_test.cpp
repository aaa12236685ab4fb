// Ending "the running client" ends only the processes whose program file is
// that very file: a program of the same name in another folder runs on. And
// which file a path names.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/files.h"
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

// "Is this the old client" is asked of the file, not of its name: another
// name of the same file (here a hard link; on Windows also another case or
// an 8.3 short name) is the same file, a copy is not.
TEST(FileIdentity, SameFileByAnyNameACopyIsAnother) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "vexo-file-identity";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  std::ofstream(root / "vexo.exe", std::ios::binary) << "client";
  std::filesystem::create_hard_link(root / "vexo.exe", root / "other-name.exe");
  std::filesystem::copy_file(root / "vexo.exe", root / "copy.exe");
  const auto client = platform::FileIdentity(GbkPath(root / "vexo.exe"));
  ASSERT_TRUE(client.has_value());
  EXPECT_EQ(platform::FileIdentity(GbkPath(root / "other-name.exe")), client);
  EXPECT_NE(platform::FileIdentity(GbkPath(root / "copy.exe")), client);
  EXPECT_FALSE(platform::FileIdentity(GbkPath(root / "missing.exe")).has_value());
  EXPECT_FALSE(platform::FileIdentity("").has_value());
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace vexo
