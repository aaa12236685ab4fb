// What the long runs of the real client (the soak and the chaos run) share:
// the sandbox's cloud set up for rounds of use, the client started where its
// counts can be read, the steps that wait for a page's load, and the table
// they print and keep under build/.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/client_fixture.h"
#include "e2e/client_readings.h"
#include "platform/live_objects.h"
#include "ui/win32/test_queries.h"

namespace vexo::e2e {

// The lines go to the output and to a file of build/<folder>/ at once, so
// that a run cut short still leaves what it had.
class RunTable {
 public:
  RunTable(const std::string& folder, const std::string& file)
      : folder_(Folder(folder)), out_(folder_ / file) {}
  const std::filesystem::path& FolderPath() const { return folder_; }
  void Print(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    out_ << line << "\n" << std::flush;
  }

 private:
  static std::filesystem::path Folder(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(VEXO_SOURCE_DIR) / "build" / name;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
  }
  std::filesystem::path folder_;
  std::ofstream out_;
};

class LongRun : public ClientEndToEnd {
 protected:
  // Tasks never finish, so each round's is deleted unfinished; one file to play.
  static void PrepareCloud() {
    ASSERT_EQ(Admin("/admin/set?service=cloud-api&key=finish_delay_ms&value=-1"), "ok");
    ASSERT_EQ(Admin("/admin/set?service=cloud-api&key=add_file&value=%2Fmovies%2Fa%20b.mp4%7C1048576%7C0f1e"),
              "ok");
  }

  // Starts the client and finds its Linux process, whose counts Read takes.
  void StartReadable() {
    ASSERT_NO_FATAL_FAILURE(StartClient());
    ASSERT_TRUE(Wait([&] { return (hostPid_ = HostPidOf(WindowsPath(VEXO_CLIENT_EXE))) != 0; }, 10000))
        << "no Linux process for the client";
    ASSERT_EQ(AskLiveCount(window_.Main(), platform::kLiveKinds), ui::win32::kQueriesAnswered)
        << "this client does not answer the tests' questions";
  }

  Reading Read(int round) { return ReadClient(round, hostPid_, client_.Id(), window_.Main()); }

  // The row of the table for this reading.
  static std::string ReadingRow(const Reading& reading, unsigned long long seconds) {
    std::vector<std::string> cells = {std::to_string(reading.round), std::to_string(seconds)};
    for (long v : reading.values) cells.push_back(std::to_string(v));
    return Row(cells);
  }

  // Enters a side page whose list loads on entry and waits for the load's
  // rows and the prompt to go; with a request target, also for the load's
  // request (a list that holds as many rows before as after).
  void EnterAndWaitForRows(const std::string& button, const std::string& list, int rows,
                           const std::string& target = "") {
    const auto requested = [&] {
      return target.empty() ? 0 : std::atoi(Admin("/admin/count?needle=" + target).c_str());
    };
    const int before = requested();
    ASSERT_TRUE(Wait([&] { return window_.Click(button); }, 10000)) << button;
    ASSERT_TRUE(Wait([&] {
      return (target.empty() || requested() > before) && window_.RowCount(list) == rows &&
             !window_.Shown("提示框");
    })) << list
        << " " << window_.RowCount(list) << " " << Prompt();
  }

  bool Playing(const std::string& address, int milliseconds = 10000) {
    return Wait([&] { return window_.Shown("关闭正在播放") && window_.Text("正在播放浏览器") == address; },
                milliseconds);
  }

  int hostPid_ = 0;
};

}  // namespace vexo::e2e
