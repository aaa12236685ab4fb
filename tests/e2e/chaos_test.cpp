// The real vexo.exe under Wine through rounds of use against a sandbox that
// answers a seeded fifth of every service's requests with a fault (a reset,
// silence past the deadline, "500"/"503", a half answer, garbage, another
// encoding, an oversize body, a delay), the client ended with
// TerminateProcess now and then (one kill in two while a favourite is being
// added or deleted) and started again. A step that the faults keep from
// coming through is no failure; what is:
//   crashes  the client ended without being killed;
//   hangs    its window did not answer for 5 s (answer_probe.h);
//   longest  the longest time its window went unanswered, from 1 s after
//            each start on (start-up has its own benchmark);
//   lost     a favourite shown before a kill that is gone after the restart,
//            or a favourites file that does not open, or that mdb-export
//            reads otherwise than the client;
//   stuck    the prompt box still shown 10 s after a round's last action
//            (past the client's longest deadline, when a request of it is
//            still waiting on a silent server);
// and the soak's counts (client_readings.h), which stay flat in each life
// of the client after its first rounds.
//   VEXO_CHAOS_ROUNDS (default 16), VEXO_CHAOS_SEED (default 1),
//   VEXO_CHAOS_KILL_EVERY (default 8): a kill in every so many rounds,
//   VEXO_CHAOS_STRICT_MS (default 1000): the longest unanswered time allowed.
// The table goes to build/chaos/chaos.txt (one row a round), the counts'
// chart to build/chaos/chaos.png; the last line sums the run up.
#include <windows.h>
// after windows.h
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e/answer_probe.h"
#include "e2e/long_run.h"
#include "e2e/step_clock.h"
#include "favorites/store.h"
#include "platform/files.h"

namespace vexo {
namespace {

using namespace e2e;
namespace fs = std::filesystem;

constexpr int kStepMs = 60'000;   // past the longest deadline (45 s) and a delay
constexpr int kStuckMs = 10'000;  // the prompt may stay this long after the last action
constexpr int kLongestDeadlineMs = 46'000;
constexpr int kKeptFavorites = 4;  // more than this, and the oldest is deleted

enum class KillMoment { kNone, kAddingFavorite, kDeletingFavorite, kAnyTime };

// A favourite as the page shows it: the hidden key (ID + 10000) and the hash.
using Favorite = std::pair<std::string, std::string>;

struct RoundTally {
  int faults = 0, kills = 0, crashes = 0, hangs = 0, lost = 0, stuck = 0, late = 0, missed = 0;
  long longestMs = 0;
};

std::string UnixPath(const fs::path& path) {
  using ToUnix = char*(__cdecl*)(const wchar_t*);
  auto toUnix = reinterpret_cast<ToUnix>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  char* unix = toUnix ? toUnix(path.wstring().c_str()) : nullptr;
  if (!unix) return {};
  std::string result = unix;
  HeapFree(GetProcessHeap(), 0, unix);
  return result;
}

// Runs a shell command of the Unix host from under Wine (a file that is no
// Windows program starts as a Unix one); Wine hands back no process of it
// to wait for, so the command's output file is waited for instead: written
// under another name and moved into place when whole. False when it did not
// come within a minute.
bool RunUnixInto(const std::string& command, const fs::path& output) {
  std::error_code ignored;
  fs::remove(output, ignored);
  const std::string out = UnixPath(output);
  const std::string line =
      "/bin/sh -c \"" + command + " > '" + out + ".part' && mv '" + out + ".part' '" + out + "'\"";
  std::wstring commandLine(line.begin(), line.end());
  const std::wstring shell = WindowsPath("/bin/sh");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(shell.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info))
    return false;
  if (info.hThread) CloseHandle(info.hThread);
  if (info.hProcess) CloseHandle(info.hProcess);
  return WaitUntil([&] { return fs::exists(output, ignored); }, 60000);
}

class Chaos : public LongRun {
 protected:
  // Until the condition holds, the time is up, or the client has ended.
  bool Await(const std::function<bool()>& condition, int milliseconds = kStepMs) {
    bool met = false;
    WaitUntil([&] { return (met = condition()) || !client_.Running(); }, milliseconds);
    return met;
  }
  bool ClickWhenShown(const std::string& button) {
    return Await([&] { return window_.Click(button); }, 10000);
  }
  // Makes the page of a page button current, or finds it current already:
  // such a button is disabled while its page is shown, and a click on it
  // then does nothing.
  bool ShowPage(const std::string& button) {
    return Await(
        [&] {
          if (window_.Shown(button) && !window_.Enabled(button)) return true;
          window_.Click(button);
          return false;
        },
        10000);
  }
  // Waits for what an action leads to, or for its prompt to go without it
  // (an outcome that the faults turned into a failure); whether it came.
  bool Outcome(const std::function<bool()>& condition, int milliseconds = kStepMs) {
    Sleep(300);
    Await([&] { return condition() || !window_.Shown("提示框"); }, milliseconds);
    return condition() || Await(condition, 2000);
  }
  // A button of the side pages, shown through 我的影片BN first when the
  // step before did not get there.
  bool OpenSidePage(const std::string& button) {
    if (window_.Shown("关闭正在播放")) window_.Click("关闭正在播放");
    if (!window_.Shown(button)) window_.Click("我的影片BN");
    return ClickWhenShown(button);
  }
  // Enters a list page and waits for its load's request and the prompt to
  // go. A job that ended just now still hides the prompt 1.5 s later: that
  // passes first, or it would hide this entry's prompt before the fill.
  bool LoadListPage(const std::string& button) {
    const bool tasks = button == "正在下载文件BN";
    const std::string path = tasks ? kTaskServicePath : "/api/categorylist";
    // The task service tells its requests apart by their bodies; a request
    // that a fault answered before its body was read is logged without one.
    const auto loads = [&] {
      int count = 0;
      for (const LoggedRequest& r : Requests())
        if (r.service == "cloud-api" && r.target.rfind(path, 0) == 0 &&
            (!tasks || r.body.empty() || r.body.rfind("method=list_task", 0) == 0))
          ++count;
      return count;
    };
    Sleep(2000);
    const int before = loads();
    return OpenSidePage(button) && Await([&] { return loads() > before; }) && PromptGone();
  }
  // The now-playing page shows the address; over when the client has ended.
  bool Playing(const std::string& address) {
    return Await([&] { return LongRun::Playing(address, 0); }, 30000);
  }
  bool PromptGone(int milliseconds = kStepMs) {
    return Await([&] { return !window_.Shown("提示框"); }, milliseconds);
  }

  // A step the faults may keep from coming through: counted, and the round
  // goes on with what does not need it.
  bool Step(bool done, const char* what) {
    if (!done) {
      ++tally_.missed;
      std::printf("  %s did not come through at %llu s (prompt %s: %s)\n", what,
                  (GetTickCount64() - roundStart_) / 1000, window_.Shown("提示框") ? "shown" : "hidden",
                  Prompt().c_str());
      std::fflush(stdout);
    }
    return done;
  }

  void StartAndLogIn() {
    ASSERT_NO_FATAL_FAILURE(StartReadable());
    probe_.Watch(window_.Main(), 1000);
    for (int attempt = 0; attempt < 5 && client_.Running(); ++attempt) {
      if (!window_.Shown("用户名") && !ClickWhenShown("登录百度账号BN")) continue;
      if (!Await([&] { return window_.Shown("用户名") && window_.Enabled("登录百度BN"); })) continue;
      SubmitLogin("vexo", "vexo123");
      if (Outcome([&] { return LoggedIn(); })) return;
    }
    Step(false, "the login");
  }

  // What the favourites page shows once its load is done (or, when it is
  // the current page already, as a deletion left it).
  std::vector<Favorite> FavoritesShown() {
    std::vector<Favorite> shown;
    if (!ShowPage("我的影片BN") || !ShowPage("我的收藏BN") || !PromptGone(10000)) return shown;
    for (const auto& row : window_.Rows("收藏列表框", 4)) shown.emplace_back(row[0], row[3]);
    return shown;
  }

  // Kills the client as a power cut would, for the restart to come.
  void Kill() {
    probe_.Forget();
    client_.Kill();
    ++tally_.kills;
  }

  void Round(KillMoment kill, std::mt19937& random) {
    std::thread killer;
    std::atomic<bool> roundOver{false};
    if (kill == KillMoment::kAnyTime) {
      const int after = std::uniform_int_distribution<int>(0, 20000)(random);
      killer = std::thread([this, after, &roundOver] {
        for (int waited = 0; waited < after && !roundOver; waited += 10) Sleep(10);
        if (!roundOver) Kill();
      });
    }
    const int killDelay = std::uniform_int_distribution<int>(0, 30)(random);
    const int kills = tally_.kills;
    RoundSteps(kill, killDelay);
    roundOver = true;
    if (killer.joinable()) killer.join();
    // The steps did not reach their moment (the faults kept the results
    // away, or the round was over before the drawn time): killed at the
    // round's end instead.
    if (kill != KillMoment::kNone && tally_.kills == kills) Kill();
  }

  void RoundSteps(KillMoment kill, int killDelayMs) {
    roundStart_ = GetTickCount64();
    clock_.Mark("search");
    // A search, with retries: the other steps need its rows.
    bool results = false;
    for (int attempt = 0; attempt < 3 && !results && client_.Running(); ++attempt) {
      if (window_.Enabled("影片搜索BN")) window_.Click("影片搜索BN");
      if (!Await([&] { return window_.Shown("搜索内容框") && window_.Enabled("搜索BN"); }) ||
          !window_.SetText("搜索内容框", "流浪地球") || !window_.Click("搜索BN"))
        continue;
      Sleep(200);
      results = Await([&] { return window_.Enabled("搜索BN"); }) && window_.RowCount("超级列表框1") > 0;
    }
    if (!Step(results, "the search")) return;
    clock_.Mark("next page");
    // The page's job ends with the button shown again only where a page
    // follows; one that failed hides it.
    if (window_.Click("加载更多BN"))
      Step(Await([&] { return window_.Text("页数") == "2" || !window_.Shown("加载更多BN"); }) &&
               window_.Text("页数") == "2",
           "the next page");

    // The top result to the cloud; the task list, its first task deleted.
    clock_.Mark("add to cloud");
    Step(PromptGone() && window_.PickFromRowMenu("超级列表框1", 0, kResultMenu, "加入百度云") &&
             Outcome([&] { return window_.Shown("视频列表框"); }),
         "the add to the cloud");
    clock_.Mark("task list");
    if (Step(PromptGone() && LoadListPage("正在下载文件BN"), "the task list")) {
      const int tasks = window_.RowCount("离线列表框");
      clock_.Mark("task delete");
      // Done when the deletion's prompt has gone; the list reloaded by then
      // when it came through.
      if (tasks > 0)
        Step(window_.PickFromRowMenu("离线列表框", 0, kTaskMenu, "删除此文件") &&
                 Outcome([&] { return window_.RowCount("离线列表框") < tasks && !window_.Shown("提示框"); }),
             "the task's delete");
    }
    // The video list, its file played.
    clock_.Mark("video list");
    if (Step(PromptGone() && LoadListPage("百度云播放记录BN"), "the video list") &&
        window_.RowCount("视频列表框") > 0) {
      clock_.Mark("video play");
      Step(window_.PickFromRowMenu("视频列表框", 0, kVideoMenu, "双击播放") &&
               Playing(CloudPlayerAddress("%2Fmovies%2Fa%20b.mp4&md5=0f1e")),
           "the video's play");
    }
    // A pasted link played, its page's pop-up windows caught.
    clock_.Mark("pasted link play");
    const bool pasted = ShowPage("我的影片BN") && ShowPage("云在线播放器BN") &&
                        Await([&] { return window_.Shown("云播地址框"); }, 10000) &&
                        window_.SetText("云播地址框", "magnet:?xt=urn:btih:AB12") &&
                        window_.Click("云播BN") &&
                        Playing(PlayApiAddress("magnet%3A%3Fxt%3Durn%3Abtih%3AAB12"));
    if (!pasted)
      std::printf("  now playing: %s, close %s, home page %s\n", window_.Text("正在播放浏览器").c_str(),
                  window_.Shown("关闭正在播放") ? "shown" : "hidden",
                  window_.Shown("云播地址框") ? "shown" : "hidden");
    if (Step(pasted, "the pasted link's play")) {
      clock_.Mark("pop-ups");
      HWND browser = window_.Control("正在播放浏览器");
      for (int i = 0; i < 3 && browser; ++i) {
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(browser, ui::win32::RaiseNewWindowMessage(), 0, 0, SMTO_ABORTIFHUNG, 10000,
                            &answer);
      }
      Step(window_.Click("关闭正在播放"), "closing the play");
    }

    // A favourite added from the results.
    clock_.Mark("favourite add");
    if (window_.Shown("关闭正在播放")) window_.Click("关闭正在播放");
    if (window_.Enabled("影片搜索BN")) window_.Click("影片搜索BN");
    if (Step(Await([&] { return window_.Shown("超级列表框1"); }, 10000) && PromptGone(), "the results")) {
      if (Step(window_.PickFromRowMenu("超级列表框1", 0, kResultMenu, "加入收藏"), "the favourite's menu") &&
          kill == KillMoment::kAddingFavorite) {
        Sleep(killDelayMs);
        return Kill();
      }
      Step(Await([&] { return Prompt() == "恭喜！加入收藏成功。"; }, 10000), "the favourite's add");
    }
    // The favourites page; past a few rows the oldest goes.
    clock_.Mark("favourites page");
    shown_ = FavoritesShown();
    const bool deleting =
        kill == KillMoment::kDeletingFavorite ? !shown_.empty() : shown_.size() > kKeptFavorites;
    if (deleting && client_.Running()) {
      clock_.Mark("favourite delete");
      const int last = static_cast<int>(shown_.size()) - 1;
      deleting_ = shown_[last];
      if (Step(window_.PickFromRowMenu("收藏列表框", last, kFavoritesMenu, "删除文件"),
               "the favourite's menu") &&
          kill == KillMoment::kDeletingFavorite) {
        Sleep(killDelayMs);
        return Kill();
      }
      Step(Await([&] { return window_.RowCount("收藏列表框") == last; }, 10000), "the favourite's delete");
      shown_ = FavoritesShown();
      deleting_ = {};
    }
    // Every page once more.
    clock_.Mark("pages");
    for (const char* page : {"云在线播放器BN", "登录百度账号BN", "影片搜索BN", "电视直播BN", "我的影片BN"})
      Step(ShowPage(page), page);
  }

  // After the round's last action: the prompt goes within 10 s, or (a request
  // still waiting on a silent server) 10 s past the client's longest deadline.
  void CheckPrompt() {
    if (!client_.Running() || PromptGone(kStuckMs)) return;
    ++tally_.late;
    if (PromptGone(kLongestDeadlineMs)) return;
    if (!client_.Running()) return;
    ++tally_.stuck;
    std::printf("stuck prompt: %s\n", Prompt().c_str());
  }

  // The client after it ended (killed or crashed): started again, and every
  // favourite it showed before is there, in the file as the client and as
  // mdb-export read it.
  void Restart() {
    client_.Kill();
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn());
    std::vector<Favorite> expected = shown_;
    std::erase(expected, deleting_);  // a kill in its delete may have taken it
    deleting_ = {};
    const std::vector<Favorite> now = FavoritesShown();
    for (const Favorite& favorite : expected)
      if (std::find(now.begin(), now.end(), favorite) == now.end()) {
        ++tally_.lost;
        std::printf("lost favourite %s %s\n", favorite.first.c_str(), favorite.second.c_str());
      }
    shown_ = now;
    const std::string path = dataFolder_ + "\\Favorites.mdb";
    const auto rows = favorites::ReadFavorites(path);
    if (!rows || rows->size() != now.size()) {
      ++tally_.lost;
      std::printf("the favourites file does not open or holds %d rows, %d shown\n",
                  rows ? static_cast<int>(rows->size()) : -1, static_cast<int>(now.size()));
      return;
    }
    const fs::path copy = table_->FolderPath() / "favorites-copy.mdb";
    const fs::path exported = table_->FolderPath() / "favorites-export.txt";
    if (!CopyFileW(platform::ToFsPath(path).wstring().c_str(), copy.wstring().c_str(), FALSE) ||
        !RunUnixInto("mdb-export -H -d , '" + UnixPath(copy) + "' sc", exported)) {
      ++tally_.lost;
      std::printf("mdb-export could not read the favourites file\n");
      return;
    }
    std::set<int> ours, theirs;
    for (const auto& row : *rows) ours.insert(row.id);
    std::ifstream lines(exported);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) theirs.insert(std::atoi(line.c_str()));
    if (ours != theirs) {
      ++tally_.lost;
      std::printf("mdb-export reads %d rows, the client %d\n", static_cast<int>(theirs.size()),
                  static_cast<int>(ours.size()));
    }
  }

  int FaultsSoFar() { return std::atoi(Admin("/admin/faults").c_str()); }

  ULONGLONG roundStart_ = 0;
  StepClock clock_;
  AnswerProbe probe_;
  RoundTally tally_;
  std::vector<Favorite> shown_;
  Favorite deleting_;
  std::unique_ptr<RunTable> table_;
};

TEST_F(Chaos, NoCrashHangLossOrStuckPromptUnderFaultsAndKills) {
  const int rounds = EnvNumber("VEXO_CHAOS_ROUNDS", 16), seed = EnvNumber("VEXO_CHAOS_SEED", 1);
  const int killEvery = EnvNumber("VEXO_CHAOS_KILL_EVERY", 8);
  const int strictMs = EnvNumber("VEXO_CHAOS_STRICT_MS", 1000);
  ASSERT_NO_FATAL_FAILURE(PrepareCloud());
  // A faulty answer counts as a failed login: no captcha after a few.
  ASSERT_EQ(Admin("/admin/set?service=passport&key=captchaAfter&value=100000"), "ok");
  ASSERT_NO_FATAL_FAILURE(ExpectPassportOverHttps());
  ASSERT_EQ(Admin("/admin/faults?seed=" + std::to_string(seed) + "&percent=20"), "0\n");
  std::mt19937 random(static_cast<unsigned>(seed));
  table_ = std::make_unique<RunTable>("chaos", "chaos.txt");
  std::vector<std::string> heading = {"round", "seconds"};
  for (const Column& c : kColumns) heading.push_back(c.name);
  for (const char* c : {"faults", "kills", "crashes", "hangs", "longest", "lost", "stuck", "late", "missed"})
    heading.push_back(c);
  table_->Print(Row(heading));

  ASSERT_NO_FATAL_FAILURE(StartAndLogIn());
  RoundTally total;
  std::vector<Reading> readings;      // the counts, each life of the client from round 0
  std::vector<Reading> chart;         // every reading of the run, by its round
  std::vector<std::string> flatness;  // what grew, life by life
  int life = 0, lifeStart = 0, kills = 0;
  const ULONGLONG started = GetTickCount64();
  const auto endLife = [&] {
    std::string why;
    const int settled = std::min(5, static_cast<int>(readings.size()) - 1);
    if (readings.size() > 6 && !CountsFlat(readings, settled, &why))
      flatness.push_back("life " + std::to_string(life) + ": " + why);
    readings.clear();
    ++life;
  };
  for (int round = 1; round <= rounds; ++round) {
    tally_ = {};
    KillMoment kill = KillMoment::kNone;
    if (round % killEvery == 0)
      kill = kills++ % 2 == 0 ? (kills % 4 == 1 ? KillMoment::kAddingFavorite : KillMoment::kDeletingFavorite)
                              : KillMoment::kAnyTime;
    const int faultsBefore = FaultsSoFar();
    std::printf("round %d%s\n", round, kill == KillMoment::kNone ? "" : ", with a kill");
    Round(kill, random);
    const bool killed = tally_.kills > 0;
    clock_.Mark("prompt check");
    CheckPrompt();
    clock_.Mark("readings");
    if (!killed && !client_.Running()) {
      DWORD code = 0;
      GetExitCodeProcess(client_.Handle(), &code);
      ++tally_.crashes;
      std::printf("round %d: the client ended by itself (exit code %lu)\n", round, code);
    }
    Reading reading;
    if (client_.Running()) {
      reading = Read(round - lifeStart);
      readings.push_back(reading);
      chart.push_back(reading);
      chart.back().round = round;
    } else {
      reading.values.assign(kColumns.size(), -1);
    }
    if (!client_.Running()) {
      endLife();
      lifeStart = round;
      clock_.Mark("restart");
      ASSERT_NO_FATAL_FAILURE(Restart()) << "round " << round;
      readings.push_back(Read(0));
    }
    clock_.Mark("");
    std::printf("  ms by step: %s\n", clock_.TakeRound().c_str());
    const AnswerProbe::Tally answers = probe_.Take();
    tally_.hangs = answers.hangs;
    tally_.longestMs = answers.longestMs;
    tally_.faults = FaultsSoFar() - faultsBefore;
    std::vector<std::string> cells = {std::to_string(round),
                                      std::to_string((GetTickCount64() - started) / 1000)};
    for (long v : reading.values) cells.push_back(std::to_string(v));
    for (long v : {tally_.faults, tally_.kills, tally_.crashes, tally_.hangs})
      cells.push_back(std::to_string(v));
    cells.push_back(std::to_string(tally_.longestMs));
    for (long v : {tally_.lost, tally_.stuck, tally_.late, tally_.missed}) cells.push_back(std::to_string(v));
    table_->Print(Row(cells));
    total.faults += tally_.faults;
    total.kills += tally_.kills;
    total.crashes += tally_.crashes;
    total.hangs += tally_.hangs;
    total.lost += tally_.lost;
    total.stuck += tally_.stuck;
    total.late += tally_.late;
    total.missed += tally_.missed;
    total.longestMs = std::max(total.longestMs, tally_.longestMs);
  }
  endLife();
  EXPECT_TRUE(DrawChart(chart, std::min(5, rounds), table_->FolderPath() / "chaos.png"));
  probe_.Forget();
  ASSERT_NO_FATAL_FAILURE(CloseClient());

  for (const std::string& why : flatness) table_->Print("counts grew: " + why);
  table_->Print("time by step:");
  for (const std::string& line : clock_.Breakdown(rounds)) table_->Print("  " + line);
  table_->Print("faults by kind: " + Admin("/admin/faults"));
  table_->Print("steps the faults kept from coming through " + std::to_string(total.missed) +
                ", prompts shown past 10 s while a request waited " + std::to_string(total.late));
  table_->Print("chaos: rounds " + std::to_string(rounds) + ", faults " + std::to_string(total.faults) +
                ", kills " + std::to_string(total.kills) + ", crashes " + std::to_string(total.crashes) +
                ", hangs " + std::to_string(total.hangs) + ", lost " + std::to_string(total.lost) +
                ", stuck " + std::to_string(total.stuck) + ", longest unanswered " +
                std::to_string(total.longestMs) + " ms");
  EXPECT_EQ(total.crashes, 0);
  EXPECT_EQ(total.hangs, 0);
  EXPECT_EQ(total.lost, 0);
  EXPECT_EQ(total.stuck, 0);
  EXPECT_LE(total.longestMs, strictMs);
  EXPECT_TRUE(flatness.empty());
  EXPECT_GT(total.faults, 0) << "no fault was given";
  EXPECT_EQ(total.kills, rounds / killEvery);
}

}  // namespace
}  // namespace vexo
