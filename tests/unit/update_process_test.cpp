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

// A new client counts as started only when it gets going: a program that
// ends at once, a file that is no program and a missing file do not.
TEST(StartProgramConfirmed, OnlyAProgramThatKeepsRunning) {
  const std::filesystem::path sleeper = VEXO_SLEEPER;
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "vexo-start-confirmed";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  const std::filesystem::path runs = root / sleeper.filename();
  const std::filesystem::path quits = root / ("quits-" + sleeper.filename().string());
  const std::filesystem::path text = root / "text.exe";
  std::filesystem::copy_file(sleeper, runs);
  std::filesystem::copy_file(sleeper, quits);
  std::ofstream(text, std::ios::binary) << "not a program";
  std::filesystem::permissions(text, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
  const struct {
    std::filesystem::path file;
    bool started;
  } kCases[] = {{runs, true}, {quits, false}, {text, false}, {root / "missing.exe", false}};
  for (const auto& c : kCases)
    EXPECT_EQ(platform::StartProgramConfirmed(GbkPath(c.file), 1500), c.started) << c.file;
  EXPECT_EQ(platform::EndProcessesOfFile(GbkPath(runs)), 1);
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
