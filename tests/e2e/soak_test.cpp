// The real vexo.exe under Wine through many rounds of what a user does, with
// what it holds read every few rounds: memory, threads, open files and
// sockets from its Linux process (/proc, through Wine's Z: drive), windows
// counted from outside, and its GDI, USER, WinINet and COM counts from its
// own tally (ui/win32/test_queries.h: Windows' counts answer 0 under Wine).
// A count that keeps growing after the first rounds is a leak.
//   VEXO_SOAK_ROUNDS (default 30), VEXO_SOAK_EVERY (default 5): rounds, and
//   rounds between readings. The table and a chart go to build/soak/.
#include <windows.h>
// after windows.h
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/client_fixture.h"
#include "platform/codepage.h"
#include "platform/live_objects.h"
#include "ui/win32/test_queries.h"
#include "windows/screen/screen_capture.h"

namespace vexo {
namespace {

using namespace e2e;
namespace fs = std::filesystem;

int EnvNumber(const char* name, int fallback) {
  const char* text = std::getenv(name);
  const int value = text ? std::atoi(text) : 0;
  return value > 0 ? value : fallback;
}

// One reading; the columns of the table, in its order.
struct Reading {
  int round = 0;
  std::vector<long> values;
};

struct Column {
  const char* name;
  // Growth from the reading after the first rounds to the last that is
  // still no leak: a thread or socket that is in its last call, a picture
  // or font cached once more. Memory in KB.
  long allowance;
};

// rss: resident memory (KB); the rest are counts.
const std::vector<Column> kColumns = {
    {"rss_kb", 3 * 1024}, {"threads", 3}, {"handles", 6}, {"files", 4},   {"sockets", 4},
    {"windows", 2},       {"gdi", 4},     {"user", 1},    {"wininet", 2}, {"com", 2},
};

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The Linux process of the running program: Wine shows its command line as
// the program's Windows path, here one inside this build, in this prefix.
// The newest, should another be ending.
int HostPidOf(const std::wstring& program) {
  const std::string path =
      platform::WideToMultiByte(platform::kCodePageUtf8, std::u16string(program.begin(), program.end()));
  char prefix[1024] = {};
  GetEnvironmentVariableA("WINEPREFIX", prefix, sizeof prefix);
  const std::string ourPrefix = std::string("WINEPREFIX=") + prefix + '\0';
  int found = 0;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(L"Z:\\proc", error)) {
    const std::wstring name = entry.path().filename().wstring();
    if (name.empty() || name.find_first_not_of(L"0123456789") != std::wstring::npos) continue;
    if (ReadText(entry.path() / L"cmdline").rfind(path, 0) != 0) continue;
    if (ReadText(entry.path() / L"environ").find(ourPrefix) == std::string::npos) continue;
    found = std::max(found, std::stoi(entry.path().filename().string()));
  }
  return found;
}

long StatusField(const std::string& status, const std::string& field) {
  const size_t at = status.find("\n" + field + ":");
  return at == std::string::npos ? -1 : std::atol(status.c_str() + at + field.size() + 2);
}

// The inodes of every socket in the process's network namespace.
std::set<unsigned long> SocketInodes(const fs::path& proc) {
  std::set<unsigned long> inodes;
  for (const char* table : {"tcp", "tcp6", "udp", "udp6"}) {
    std::istringstream lines(ReadText(proc / "net" / table));
    std::string line;
    std::getline(lines, line);  // the heading
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string field;
      for (int i = 0; i < 10 && fields >> field; ++i) {
      }
      if (fields) inodes.insert(std::stoul(field));
    }
  }
  std::istringstream lines(ReadText(proc / "net" / "unix"));
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string field;
    for (int i = 0; i < 7 && fields >> field; ++i) {
    }
    if (fields) inodes.insert(std::stoul(field));
  }
  return inodes;
}

struct WindowCount {
  DWORD process;
  long count;
};

BOOL CALLBACK CountChild(HWND, LPARAM param) {
  ++reinterpret_cast<WindowCount*>(param)->count;
  return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND hwnd, LPARAM param) {
  auto* count = reinterpret_cast<WindowCount*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  if (owner != count->process) return TRUE;
  ++count->count;
  EnumChildWindows(hwnd, CountChild, param);  // every generation below it
  return TRUE;
}

// Every window of the process: top-level ones (shown or not) with all their
// children, and message-only ones.
long WindowsOf(DWORD process) {
  WindowCount count{process, 0};
  EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&count));
  for (HWND hwnd = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); hwnd;
       hwnd = FindWindowExW(HWND_MESSAGE, hwnd, nullptr, nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (owner == process) ++count.count;
  }
  return count.count;
}

// The process's kernel handles (threads, events, files, keys...), from the
// system's handle table: GetProcessHandleCount answers 0 under Wine, the
// table has them all. -1 when the table cannot be read.
long KernelHandlesOf(DWORD process) {
  struct Entry {
    void* object;
    ULONG_PTR process;
    ULONG_PTR handle;
    ULONG access;
    USHORT backTrace, type;
    ULONG attributes, reserved;
  };
  struct Table {
    ULONG_PTR count, reserved;
    Entry entries[1];
  };
  using Query = LONG(WINAPI*)(int, void*, ULONG, ULONG*);
  const auto query = reinterpret_cast<Query>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  if (!query) return -1;
  constexpr int kExtendedHandleInformation = 64;
  constexpr LONG kLengthMismatch = static_cast<LONG>(0xC0000004);
  std::vector<unsigned char> buffer(1 << 20);
  for (int attempt = 0; attempt < 6; ++attempt) {
    ULONG needed = 0;
    const LONG status =
        query(kExtendedHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
    if (status == kLengthMismatch) {
      buffer.resize(std::max<size_t>(buffer.size() * 2, needed + 4096));
      continue;
    }
    if (status != 0) return -1;
    const auto* table = reinterpret_cast<const Table*>(buffer.data());
    long count = 0;
    for (ULONG_PTR i = 0; i < table->count; ++i)
      if (table->entries[i].process == process) ++count;
    return count;
  }
  return -1;
}

long AskLiveCount(HWND main, int kind) {
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(main, ui::win32::LiveCountMessage(), static_cast<WPARAM>(kind), 0,
                           SMTO_ABORTIFHUNG, 10000, &answer))
    return -1;
  return static_cast<long>(answer);
}

// Each series in a panel of its own, scaled from its smallest to its largest
// reading; the dotted line marks the end of the first rounds.
bool DrawChart(const std::vector<Reading>& readings, int settledRound, const fs::path& file) {
  constexpr int kPanelW = 400, kPanelH = 180, kCols = 3;
  const int rows = (static_cast<int>(kColumns.size()) + kCols - 1) / kCols;
  test::Canvas32 canvas(kPanelW * kCols, kPanelH * rows);
  HDC dc = canvas.Dc();
  RECT all{0, 0, canvas.Width(), canvas.Height()};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(dc, TRANSPARENT);
  const int lastRound = readings.empty() ? 1 : std::max(1, readings.back().round);
  for (size_t c = 0; c < kColumns.size(); ++c) {
    const int left = static_cast<int>(c % kCols) * kPanelW, top = static_cast<int>(c / kCols) * kPanelH;
    const RECT plot{left + 50, top + 28, left + kPanelW - 12, top + kPanelH - 22};
    long low = LONG_MAX, high = LONG_MIN;
    for (const Reading& r : readings) {
      low = std::min(low, r.values[c]);
      high = std::max(high, r.values[c]);
    }
    if (readings.empty()) low = high = 0;
    if (high == low) ++high;
    FrameRect(dc, &plot, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    const std::string title = std::string(kColumns[c].name) + "  " + std::to_string(low) + " .. " +
                              std::to_string(high) + "  (rounds 0.." + std::to_string(lastRound) + ")";
    TextOutA(dc, left + 8, top + 6, title.c_str(), static_cast<int>(title.size()));
    const auto x = [&](int round) { return plot.left + (plot.right - plot.left) * round / lastRound; };
    const auto y = [&](long value) {
      return plot.bottom - static_cast<int>((plot.bottom - plot.top) * (value - low) / (high - low));
    };
    HPEN dotted = CreatePen(PS_DOT, 1, RGB(160, 160, 160));
    HGDIOBJ old = SelectObject(dc, dotted);
    MoveToEx(dc, x(settledRound), plot.top, nullptr);
    LineTo(dc, x(settledRound), plot.bottom);
    HPEN line = CreatePen(PS_SOLID, 2, RGB(20, 80, 200));
    SelectObject(dc, line);
    for (size_t i = 0; i < readings.size(); ++i) {
      const int px = x(readings[i].round), py = y(readings[i].values[c]);
      if (i == 0)
        MoveToEx(dc, px, py, nullptr);
      else
        LineTo(dc, px, py);
    }
    SelectObject(dc, old);
    DeleteObject(dotted);
    DeleteObject(line);
  }
  return test::SavePng(canvas.Take(), file.wstring());
}

class Soak : public ClientEndToEnd {
 protected:
  Reading Read(int round) {
    Reading reading;
    reading.round = round;
    const fs::path proc = fs::path(L"Z:\\proc") / std::to_wstring(hostPid_);
    const std::string status = ReadText(proc / "status");
    reading.values.push_back(StatusField(status, "VmRSS"));
    reading.values.push_back(StatusField(status, "Threads"));
    reading.values.push_back(KernelHandlesOf(client_.Id()));
    const std::set<unsigned long> sockets = SocketInodes(proc);
    long files = 0, socketFds = 0;
    std::error_code error;
    for (const fs::directory_entry& fd : fs::directory_iterator(proc / "fdinfo", error)) {
      const std::string info = ReadText(fd.path());
      const size_t at = info.find("\nino:");
      const bool socket = at != std::string::npos && sockets.count(std::stoul(info.substr(at + 5))) > 0;
      ++(socket ? socketFds : files);
    }
    reading.values.push_back(files);
    reading.values.push_back(socketFds);
    reading.values.push_back(WindowsOf(client_.Id()));
    for (platform::LiveKind kind : {platform::LiveKind::GdiObject, platform::LiveKind::UserObject,
                                    platform::LiveKind::InternetHandle, platform::LiveKind::ComReference})
      reading.values.push_back(AskLiveCount(window_.Main(), static_cast<int>(kind)));
    return reading;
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

  bool Playing(const std::string& address) {
    return Wait([&] { return window_.Shown("关闭正在播放") && window_.Text("正在播放浏览器") == address; },
                10000);
  }

  void Round() {
    // Search (the login leaves the search page shown), then a further page
    // where the provider has one.
    if (window_.Enabled("影片搜索BN")) {
      ASSERT_TRUE(window_.Click("影片搜索BN"));
    }
    ASSERT_TRUE(Wait([&] { return window_.Shown("搜索内容框"); }, 10000));
    ASSERT_TRUE(window_.SetText("搜索内容框", "流浪地球"));
    ASSERT_TRUE(window_.Click("搜索BN"));
    ASSERT_TRUE(Wait([&] { return window_.RowCount("超级列表框1") > 0 && window_.Enabled("搜索BN"); }));
    const int firstRows = window_.RowCount("超级列表框1");
    if (window_.Click("加载更多BN")) {
      ASSERT_TRUE(Wait([&] { return window_.Text("页数") == "2"; })) << window_.Text("页数");
      EXPECT_GT(window_.RowCount("超级列表框1"), firstRows);
    }

    // Add the top result: the video list comes up and loads.
    ASSERT_TRUE(Wait([&] { return !window_.Shown("提示框"); }));
    ASSERT_TRUE(window_.PickFromRowMenu("超级列表框1", 0, kResultMenu, "加入百度云"));
    ASSERT_TRUE(Wait([&] { return window_.Shown("视频列表框") && window_.RowCount("视频列表框") == 1; }));

    // The task list with the new task, which is deleted again.
    ASSERT_NO_FATAL_FAILURE(EnterAndWaitForRows("正在下载文件BN", "离线列表框", 1));
    ASSERT_TRUE(window_.PickFromRowMenu("离线列表框", 0, kTaskMenu, "删除此文件"));
    ASSERT_TRUE(Wait([&] { return window_.RowCount("离线列表框") == 0; }));

    // The video list, and its one file played.
    ASSERT_NO_FATAL_FAILURE(EnterAndWaitForRows("百度云播放记录BN", "视频列表框", 1, "/api/categorylist"));
    ASSERT_TRUE(window_.PickFromRowMenu("视频列表框", 0, kVideoMenu, "双击播放"));
    ASSERT_TRUE(Playing(CloudPlayerAddress("%2Fmovies%2Fa%20b.mp4&md5=0f1e")));

    // A pasted link, whose page opens three windows that are caught and go again.
    ASSERT_TRUE(window_.Click("我的影片BN"));
    ASSERT_TRUE(Wait([&] { return window_.Click("云在线播放器BN"); }, 10000));
    ASSERT_TRUE(Wait([&] { return window_.Shown("云播地址框"); }, 10000));
    ASSERT_TRUE(window_.SetText("云播地址框", "magnet:?xt=urn:btih:AB12"));
    ASSERT_TRUE(window_.Click("云播BN"));
    ASSERT_TRUE(Playing(PlayApiAddress("magnet%3A%3Fxt%3Durn%3Abtih%3AAB12")));
    HWND browser = window_.Control("正在播放浏览器");
    ASSERT_NE(browser, nullptr);
    const long before = WindowsOf(client_.Id());
    for (int i = 0; i < 3; ++i) {
      DWORD_PTR answer = 0;
      ASSERT_TRUE(SendMessageTimeoutW(browser, ui::win32::RaiseNewWindowMessage(), 0, 0, SMTO_ABORTIFHUNG,
                                      10000, &answer) &&
                  answer == 1)
          << "the new-window request was not raised";
    }
    EXPECT_GT(WindowsOf(client_.Id()), before) << "no pop-up host window came";
    ASSERT_TRUE(Wait([&] { return WindowsOf(client_.Id()) <= before; }, 10000))
        << "the pop-up host window stays: " << WindowsOf(client_.Id()) << " windows, " << before << " before";
    ASSERT_TRUE(window_.Click("关闭正在播放"));

    // A favourite added from the results, and deleted from its list.
    ASSERT_TRUE(Wait([&] { return window_.Shown("超级列表框1"); }, 10000));
    ASSERT_TRUE(Wait([&] { return !window_.Shown("提示框"); }));
    ASSERT_TRUE(window_.PickFromRowMenu("超级列表框1", 0, kResultMenu, "加入收藏"));
    ASSERT_TRUE(Wait([&] { return Prompt() == "恭喜！加入收藏成功。"; }, 10000)) << Prompt();
    ASSERT_TRUE(window_.Click("我的影片BN"));
    ASSERT_TRUE(Wait([&] { return !window_.Enabled("我的影片BN"); }, 10000));
    ASSERT_NO_FATAL_FAILURE(EnterAndWaitForRows("我的收藏BN", "收藏列表框", 1));
    ASSERT_TRUE(window_.PickFromRowMenu("收藏列表框", 0, kFavoritesMenu, "删除文件"));
    ASSERT_TRUE(Wait([&] { return window_.RowCount("收藏列表框") == 0; }, 10000));

    // Every page once more.
    for (const char* page : {"云在线播放器BN", "登录百度账号BN", "影片搜索BN", "电视直播BN", "我的影片BN"})
      ASSERT_TRUE(Wait([&] { return window_.Click(page); }, 10000)) << page;
    ASSERT_TRUE(Wait([&] { return !window_.Enabled("我的影片BN") && !window_.Shown("提示框"); }, 10000));
  }

  int hostPid_ = 0;
};

std::string Row(const std::vector<std::string>& cells) {
  std::string line;
  for (const std::string& cell : cells) {
    std::string padded = cell;
    if (padded.size() < 9) padded.insert(0, 9 - padded.size(), ' ');
    line += padded + " ";
  }
  return line;
}

TEST_F(Soak, CountsStayFlatRoundAfterRound) {
  const int rounds = EnvNumber("VEXO_SOAK_ROUNDS", 30), every = EnvNumber("VEXO_SOAK_EVERY", 5);
  // Tasks never finish, so each round's is deleted unfinished; one file to play.
  ASSERT_EQ(Admin("/admin/set?service=cloud-api&key=finish_delay_ms&value=-1"), "ok");
  ASSERT_EQ(Admin("/admin/set?service=cloud-api&key=add_file&value=%2Fmovies%2Fa%20b.mp4%7C1048576%7C0f1e"),
            "ok");
  ASSERT_NO_FATAL_FAILURE(ExpectPassportOverHttps());
  ASSERT_NO_FATAL_FAILURE(StartClient());
  ASSERT_TRUE(Wait([&] { return (hostPid_ = HostPidOf(WindowsPath(VEXO_CLIENT_EXE))) != 0; }, 10000))
      << "no Linux process for the client";
  ASSERT_EQ(AskLiveCount(window_.Main(), platform::kLiveKinds), ui::win32::kQueriesAnswered)
      << "this client does not answer the tests' questions";
  ASSERT_NO_FATAL_FAILURE(OpenLoginPage());
  ASSERT_NO_FATAL_FAILURE(SubmitLogin("vexo", "vexo123"));
  ASSERT_TRUE(Wait([&] { return LoggedIn(); })) << Prompt() << RequestLog();

  const fs::path folder = fs::path(VEXO_SOURCE_DIR) / "build" / "soak";
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  std::ofstream table(folder / "soak.txt");
  std::vector<std::string> heading = {"round", "seconds"};
  for (const Column& c : kColumns) heading.push_back(c.name);
  const auto print = [&](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    table << line << "\n" << std::flush;
  };
  print(Row(heading));
  std::vector<Reading> readings;
  const ULONGLONG started = GetTickCount64();
  const auto record = [&](int round) {
    // What the last step started has ended: prompts hidden, requests answered.
    Sleep(2000);
    readings.push_back(Read(round));
    std::vector<std::string> cells = {std::to_string(round),
                                      std::to_string((GetTickCount64() - started) / 1000)};
    for (long v : readings.back().values) cells.push_back(std::to_string(v));
    print(Row(cells));
  };
  record(0);
  for (int round = 1; round <= rounds; ++round) {
    ASSERT_NO_FATAL_FAILURE(Round()) << "round " << round;
    if (round % every == 0 || round == rounds) record(round);
  }
  const int settled = std::min(rounds, std::max(every, 5));
  EXPECT_TRUE(DrawChart(readings, settled, folder / "soak.png"));
  ASSERT_NO_FATAL_FAILURE(CloseClient());

  // After the first rounds (caches filled, the engine's and Wine's own
  // first-use allocations made), nothing grows by more than its allowance.
  const Reading* base = nullptr;
  for (const Reading& r : readings)
    if (!base && r.round >= settled) base = &r;
  ASSERT_NE(base, nullptr);
  for (size_t c = 0; c < kColumns.size(); ++c) {
    // A reading that failed (-1) would never seem to grow.
    EXPECT_GE(base->values[c], 0) << kColumns[c].name << " could not be read";
    const Reading* top = base;
    for (const Reading& r : readings)
      if (r.round > base->round && r.values[c] > top->values[c]) top = &r;
    EXPECT_LE(top->values[c] - base->values[c], kColumns[c].allowance)
        << kColumns[c].name << " grew from " << base->values[c] << " at round " << base->round << " to "
        << top->values[c] << " at round " << top->round;
  }
}

}  // namespace
}  // namespace vexo
