/*
 * Measures what a running client holds and judges whether it grows from round to round. ReadClient
 * gathers one reading from three sources: the Linux /proc folder of the host process that
 * HostPidOf finds, Win32 calls by process id, and messages that the client's main window answers.
 * It pushes the values in the order of kColumns, and DrawChart and CountsFlat pick them by that
 * index, so a column added, removed or moved in the list needs the same change in ReadClient.
 */
#include "e2e/client_readings.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "platform/codepage.h"
#include "platform/live_objects.h"
#include "ui/win32/test_queries.h"
#include "windows/screen/screen_capture.h"

namespace vexo::e2e {

namespace fs = std::filesystem;

// A variable that is unset, not a number, zero or negative gives the fallback, so zero cannot be
// asked for this way.
int EnvNumber(const char* name, int fallback) {
  const char* text = std::getenv(name);
  const int value = text ? std::atoi(text) : 0;
  return value > 0 ? value : fallback;
}

// rss: resident memory (KB); the rest are counts.
const std::vector<Column> kColumns = {
    {"rss_kb", 3 * 1024}, {"threads", 3}, {"handles", 6}, {"files", 4},   {"sockets", 4},
    {"windows", 2},       {"gdi", 4},     {"user", 1},    {"wininet", 2}, {"com", 2},
};

namespace {

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The newline before the name makes it match only at the start of a line, and the 2 skips that
// newline and the colon. For "\nThreads:\t12" atol passes over the tab and gives 12; it also stops
// by itself before a unit such as kB. A missing field, or a file that could not be read, gives -1.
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
      // The inode is the tenth field of a tcp or udp row. The loop overwrites the same string
      // until that field is left in it; a shorter row fails the stream and is passed over.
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
    // In the unix table the inode is the seventh field; the socket's path, when it has one, comes
    // after it.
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
  // Returning TRUE goes on with the next window; FALSE would end the whole enumeration at the
  // first window of another process.
  if (owner != count->process) return TRUE;
  ++count->count;
  // EnumChildWindows descends through the generations by itself, so CountChild must not enumerate
  // again or grandchildren would count twice.
  EnumChildWindows(hwnd, CountChild, param);  // every generation below it
  return TRUE;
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
  // The layout must match what the system writes: two pointer-sized words, then the entries back
  // to back. The array of one only marks where they start; count says how many there are.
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
      // The table covers the whole system and can grow between two calls, so the buffer at least
      // doubles and leaves some room above the size asked for. Starting at 1 MB, doubling alone
      // reaches 32 MB by the sixth attempt.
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

}  // namespace

// The Linux process of the running program: Wine shows its command line as
// the program's Windows path, here one inside this build, in this prefix.
// The newest, should another be ending.
int HostPidOf(const std::wstring& program) {
  const std::string path =
      platform::WideToMultiByte(platform::kCodePageUtf8, std::u16string(program.begin(), program.end()));
  char prefix[1024] = {};
  GetEnvironmentVariableA("WINEPREFIX", prefix, sizeof prefix);
  // Entries in environ end with a zero byte. Including it keeps a prefix such as /home/a/wine from
  // matching a process that runs in /home/a/wine2.
  const std::string ourPrefix = std::string("WINEPREFIX=") + prefix + '\0';
  int found = 0;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(L"Z:\\proc", error)) {
    const std::wstring name = entry.path().filename().wstring();
    // Only the folders named by a number are processes; /proc holds other entries too.
    if (name.empty() || name.find_first_not_of(L"0123456789") != std::wstring::npos) continue;
    // Only the start has to match, as arguments may follow the program's path. A process that has
    // ended meanwhile reads as empty text and is passed over.
    if (ReadText(entry.path() / L"cmdline").rfind(path, 0) != 0) continue;
    if (ReadText(entry.path() / L"environ").find(ourPrefix) == std::string::npos) continue;
    found = std::max(found, std::stoi(entry.path().filename().string()));
  }
  return found;
}

// Every window of the process: top-level ones (shown or not) with all their
// children, and message-only ones.
long WindowsOf(DWORD process) {
  WindowCount count{process, 0};
  EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&count));
  // EnumWindows leaves out message-only windows, so they are walked one by one, each found window
  // being the starting point for the next search.
  for (HWND hwnd = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); hwnd;
       hwnd = FindWindowExW(HWND_MESSAGE, hwnd, nullptr, nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (owner == process) ++count.count;
  }
  return count.count;
}

// The count is known only inside the client, so its window procedure has to answer. The time limit
// keeps a client that hangs from blocking the test: after ten seconds at the latest the result is
// -1.
long AskLiveCount(HWND main, int kind) {
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(main, ui::win32::LiveCountMessage(), static_cast<WPARAM>(kind), 0,
                           SMTO_ABORTIFHUNG, 10000, &answer))
    return -1;
  return static_cast<long>(answer);
}

Reading ReadClient(int round, int hostPid, DWORD process, HWND main) {
  Reading reading;
  reading.round = round;
  const fs::path proc = fs::path(L"Z:\\proc") / std::to_wstring(hostPid);
  const std::string status = ReadText(proc / "status");
  reading.values.push_back(StatusField(status, "VmRSS"));
  reading.values.push_back(StatusField(status, "Threads"));
  reading.values.push_back(KernelHandlesOf(process));
  const std::set<unsigned long> sockets = SocketInodes(proc);
  long files = 0, socketFds = 0;
  std::error_code error;
  for (const fs::directory_entry& fd : fs::directory_iterator(proc / "fdinfo", error)) {
    const std::string info = ReadText(fd.path());
    const size_t at = info.find("\nino:");
    // A descriptor is a socket when the inode in its fdinfo is in one of the socket tables; the 5
    // skips "\nino:". Everything else, pipes included, counts as a file.
    const bool socket = at != std::string::npos && sockets.count(std::stoul(info.substr(at + 5))) > 0;
    ++(socket ? socketFds : files);
  }
  reading.values.push_back(files);
  reading.values.push_back(socketFds);
  reading.values.push_back(WindowsOf(process));
  // The order of these kinds must stay that of the last four columns: gdi, user, wininet, com.
  for (platform::LiveKind kind : {platform::LiveKind::GdiObject, platform::LiveKind::UserObject,
                                  platform::LiveKind::InternetHandle, platform::LiveKind::ComReference})
    reading.values.push_back(AskLiveCount(main, static_cast<int>(kind)));
  return reading;
}

// Each series in a panel of its own, scaled from its smallest to its largest
// reading; the dotted line marks the end of the first rounds.
bool DrawChart(const std::vector<Reading>& readings, int settledRound, const fs::path& file) {
  constexpr int kPanelW = 400, kPanelH = 180, kCols = 3;
  // Rounds up, so that a last row that is not full still gets its space: ten columns in threes
  // make four rows.
  const int rows = (static_cast<int>(kColumns.size()) + kCols - 1) / kCols;
  test::Canvas32 canvas(kPanelW * kCols, kPanelH * rows);
  HDC dc = canvas.Dc();
  RECT all{0, 0, canvas.Width(), canvas.Height()};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(dc, TRANSPARENT);
  // At least 1, because x divides by it; a single reading at round 0 would otherwise divide by
  // zero.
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
    // A series that never changes would make y divide by zero. With the range widened by one it is
    // drawn along the bottom edge, and the title of a steady 5 reads "5 .. 6".
    if (high == low) ++high;
    FrameRect(dc, &plot, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    const std::string title = std::string(kColumns[c].name) + "  " + std::to_string(low) + " .. " +
                              std::to_string(high) + "  (rounds 0.." + std::to_string(lastRound) + ")";
    TextOutA(dc, left + 8, top + 6, title.c_str(), static_cast<int>(title.size()));
    const auto x = [&](int round) { return plot.left + (plot.right - plot.left) * round / lastRound; };
    // Screen coordinates grow downwards, so the height is taken off the bottom edge. In a plot 130
    // pixels high with readings from 100 to 110, the value 105 lies 65 pixels above the bottom.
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
    // The pens have to be out of the device context before they are deleted, as GDI objects must
    // not be deleted while selected.
    SelectObject(dc, old);
    DeleteObject(dotted);
    DeleteObject(line);
  }
  return test::SavePng(canvas.Take(), file.wstring());
}

// Right-aligns each cell in nine characters and adds a space, so rows line up under each other. A
// longer cell is kept whole and pushes the rest of its row to the right.
std::string Row(const std::vector<std::string>& cells) {
  std::string line;
  for (const std::string& cell : cells) {
    std::string padded = cell;
    if (padded.size() < 9) padded.insert(0, 9 - padded.size(), ' ');
    line += padded + " ";
  }
  return line;
}

// Compares with the first reading taken at or after the settled round, which relies on the
// readings being in order of their rounds. All columns are checked before returning, so the text
// names each one that failed; an empty text is what makes the result true.
bool CountsFlat(const std::vector<Reading>& readings, int settled, std::string* why) {
  const Reading* base = nullptr;
  for (const Reading& r : readings)
    if (!base && r.round >= settled) base = &r;
  if (!base) {
    *why = "no reading after round " + std::to_string(settled);
    return false;
  }
  why->clear();
  for (size_t c = 0; c < kColumns.size(); ++c) {
    // A reading that failed (-1) would never seem to grow.
    if (base->values[c] < 0) *why += std::string(kColumns[c].name) + " could not be read; ";
    // A leak keeps what it took: the growth counted is what the last three
    // readings all still show, so that a request in flight at one reading
    // (a silent server holds its handles for half a minute) is not taken
    // for one.
    std::vector<const Reading*> later;
    for (const Reading& r : readings)
      if (r.round > base->round) later.push_back(&r);
    const Reading* kept = nullptr;
    // Finds the smallest of the last three later readings, or of as many as there are; with none,
    // the column cannot show growth. For an allowance of 2 and a base of 10, readings ending in
    // 40, 12, 13 keep 12 and pass, while 13, 14, 13 keep 13 and fail.
    for (size_t i = later.size() - std::min<size_t>(3, later.size()); i < later.size(); ++i)
      if (!kept || later[i]->values[c] < kept->values[c]) kept = later[i];
    if (kept && kept->values[c] - base->values[c] > kColumns[c].allowance)
      *why += std::string(kColumns[c].name) + " grew from " + std::to_string(base->values[c]) + " at round " +
              std::to_string(base->round) + " to at least " + std::to_string(kept->values[c]) + " by round " +
              std::to_string(later.back()->round) + "; ";
  }
  return why->empty();
}

}  // namespace vexo::e2e
