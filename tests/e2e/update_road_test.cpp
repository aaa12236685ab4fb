// The update road on the real programs under Wine: the client at "Ver 1.3.5"
// meets the bulletin's "Ver 1.3.6", the question is answered Yes in its real
// message box, Updata.exe is written (the built updater, byte for byte) and
// started, the client ends; the updater shows its notes and progress, puts
// the vendor-signed client in place of the old one and starts it, which
// removes Updata.exe ten seconds later. A tampered download starts nothing
// and leaves the old client as it was; so does a signed one that is no
// client (a DLL, a 32-bit program, an older release) or does not start.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/client_process.h"
#include "platform/codepage.h"
#include "platform/process.h"
#include "web/encoding.h"
#include "web/http.h"

namespace vexo {
namespace {

using e2e::WaitUntil;

constexpr const char* kUpdaterCaption = "Vexo云播放影音盒自动更新程序";
constexpr const char* kClientCaption = "Vexo云播放影音盒";

std::string Admin(const std::string& query) {
  return HttpFetchText("http://127.0.0.1:" + std::to_string(VEXO_SANDBOX_ADMIN_PORT) + query);
}

bool SetBulletin(const std::string& key, const std::string& gbkValue) {
  return Admin("/admin/set?service=bulletin&key=" + key + "&value=" + UrlEncode(gbkValue)) == "ok";
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::wstring Wide(std::string_view gbk) {
  const std::u16string w = platform::MultiByteToWide(platform::kCodePageGbk, gbk);
  return std::wstring(w.begin(), w.end());
}

// GB18030: path texts hold every character (GBK's bytes for GBK's own).
std::string Gbk(const std::wstring& w) {
  return platform::WideToMultiByte(platform::kCodePageGb18030, std::u16string(w.begin(), w.end()));
}

std::string Utf8(const std::filesystem::path& path) {
  return reinterpret_cast<const char*>(path.u8string().c_str());
}

std::string WindowText(HWND hwnd) {
  wchar_t text[1024] = {};
  GetWindowTextW(hwnd, text, 1024);
  return Gbk(text);
}

// A visible top-level window with this caption (of the process, when given).
HWND TopWindow(std::string_view gbkCaption, DWORD processId = 0) {
  struct Search {
    std::wstring caption;
    DWORD pid;
    HWND found;
  } search{Wide(gbkCaption), processId, nullptr};
  EnumWindows(
      [](HWND hwnd, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        DWORD pid = 0;
        GetWindowThreadProcessId(hwnd, &pid);
        wchar_t text[256] = {};
        GetWindowTextW(hwnd, text, 256);
        if (IsWindowVisible(hwnd) && s->caption == text && (s->pid == 0 || s->pid == pid)) {
          s->found = hwnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::vector<std::string> ChildTexts(HWND window) {
  std::vector<std::string> texts;
  EnumChildWindows(
      window,
      [](HWND child, LPARAM p) -> BOOL {
        reinterpret_cast<std::vector<std::string>*>(p)->push_back(WindowText(child));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}

bool HasText(const std::vector<std::string>& texts, std::string_view text) {
  for (const std::string& t : texts)
    if (t == text) return true;
  return false;
}

// Answers the client's update question ("提示:") with the button given.
bool Answer(DWORD clientId, int button) {
  HWND box = nullptr;
  if (!WaitUntil([&] { return (box = TopWindow("提示:", clientId)) != nullptr; }, 40000)) return false;
  HWND choice = GetDlgItem(box, button);
  if (!choice) return false;
  SendMessageW(choice, BM_CLICK, 0, 0);
  return true;
}

class UpdateRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Admin("/admin/reset"), "ok") << "the sandbox does not answer on its admin port";
    run_ = std::filesystem::temp_directory_path() / "vexo-update-road";
    std::filesystem::remove_all(run_);
    std::filesystem::create_directories(run_);
    original_ = ReadAll(VEXO_CLIENT_EXE);
    ASSERT_FALSE(original_.empty());
    std::ofstream(run_ / "vexo.exe", std::ios::binary) << original_;
    ASSERT_TRUE(SetBulletin("version", "Ver 1.3.6"));
    ASSERT_TRUE(SetBulletin("name", "vexo"));
    ASSERT_TRUE(SetBulletin("folder", VEXO_SIGNED_TEST_DIR));
    ASSERT_TRUE(SetBulletin("notes", "第一段</p><p>第二段"));
  }
  void TearDown() override {
    // Whatever still runs from the run folder goes, then the folder.
    for (const char* name : {"vexo.exe", "Updata.exe"})
      platform::EndProcessesOfFile(Gbk((run_ / name).wstring()));
    Admin("/admin/reset");
    std::error_code ignored;
    std::filesystem::remove_all(run_, ignored);
  }

  std::string Gbk(const std::wstring& w) { return vexo::Gbk(w); }

  std::filesystem::path run_;
  std::string original_;
};

TEST_F(UpdateRoad, YesDownloadsChecksAndStartsTheSignedClient) {
  // The next version's client, signed (tests/e2e/update_next.cmake).
  ASSERT_TRUE(SetBulletin("address", "/update/files/vexo-next-signed.exe"));
  // The download waits after its first bytes, so that the window can be read.
  ASSERT_TRUE(SetBulletin("hold", "65536"));
  e2e::ClientProcess client;
  ASSERT_TRUE(client.Start(Utf8(run_ / "vexo.exe")));
  ASSERT_TRUE(Answer(client.Id(), IDYES)) << "no update question from the client";
  EXPECT_TRUE(client.WaitForExit(15000)) << "the client did not end after Yes";
  EXPECT_TRUE(ReadAll(run_ / "Updata.exe") == ReadAll(VEXO_UPDATER_FILE))
      << "Updata.exe is not the built updater";

  HWND updater = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (updater = TopWindow(kUpdaterCaption)) != nullptr; }, 30000));
  std::vector<std::string> texts;
  EXPECT_TRUE(WaitUntil(
      [&] {
        texts = ChildTexts(updater);
        for (const std::string& t : texts)
          if (t.rfind(" 更新进度：", 0) == 0) return true;
        return false;
      },
      30000))
      << "no progress shown";
  EXPECT_TRUE(HasText(texts, "当前：Ver 1.3.5"));
  EXPECT_TRUE(HasText(texts, "新版：Ver 1.3.6"));
  EXPECT_TRUE(HasText(texts, "第一段\r\n第二段"));

  ASSERT_TRUE(SetBulletin("hold", "released"));
  // The new client replaces the old file and runs; the updater is gone.
  const std::string signedClient =
      ReadAll(std::filesystem::path(VEXO_SIGNED_TEST_DIR) / "vexo-next-signed.exe");
  EXPECT_TRUE(WaitUntil([&] { return ReadAll(run_ / "vexo.exe") == signedClient; }, 60000))
      << "the old client was not replaced by the signed one";
  EXPECT_TRUE(WaitUntil([&] { return TopWindow(kUpdaterCaption) == nullptr; }, 15000));
  HWND next = nullptr;
  EXPECT_TRUE(WaitUntil([&] { return (next = TopWindow(kClientCaption)) != nullptr; }, 30000))
      << "the new client did not start";
  EXPECT_TRUE(WaitUntil([&] { return HasText(ChildTexts(next), VEXO_NEXT_VERSION); }, 10000))
      << "the started client is not " VEXO_NEXT_VERSION;
  EXPECT_FALSE(std::filesystem::exists(run_ / "vexo.exe.download"));
  EXPECT_FALSE(std::filesystem::exists(run_ / "vexo.exe.old")) << "the old client was kept after the start";
  // Ten seconds after its start the new client removes the updater and reads
  // the bulletin, which names its own version: no question.
  EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(run_ / "Updata.exe"); }, 30000))
      << "Updata.exe was not removed by the new client";
  EXPECT_FALSE(WaitUntil([&] { return TopWindow("提示:") != nullptr; }, 10000))
      << "the new client asks again";
  EXPECT_NE(TopWindow(kClientCaption), nullptr) << "the new client did not stay";
}

TEST_F(UpdateRoad, ATamperedDownloadStartsNothingAndKeepsTheOldClient) {
  ASSERT_TRUE(SetBulletin("address", "/update/files/vexo-tampered.exe"));
  e2e::ClientProcess client;
  ASSERT_TRUE(client.Start(Utf8(run_ / "vexo.exe")));
  ASSERT_TRUE(Answer(client.Id(), IDYES)) << "no update question from the client";
  EXPECT_TRUE(client.WaitForExit(15000));
  // The updater comes, refuses the download and says so until it is closed.
  HWND updater = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (updater = TopWindow(kUpdaterCaption)) != nullptr; }, 30000));
  EXPECT_TRUE(WaitUntil([&] { return HasText(ChildTexts(updater), " 更新失败"); }, 60000));
  EXPECT_FALSE(WaitUntil([&] { return TopWindow(kUpdaterCaption) == nullptr; }, 3000))
      << "the updater ended before its failure could be read";
  PostMessageW(updater, WM_CLOSE, 0, 0);
  EXPECT_TRUE(WaitUntil([&] { return TopWindow(kUpdaterCaption) == nullptr; }, 15000));
  EXPECT_EQ(TopWindow(kClientCaption), nullptr) << "something was started";
  EXPECT_TRUE(ReadAll(run_ / "vexo.exe") == original_) << "the old client changed";
  EXPECT_FALSE(std::filesystem::exists(run_ / "vexo.exe.download"));
  // The old client still starts.
  e2e::ClientProcess again;
  ASSERT_TRUE(again.Start(Utf8(run_ / "vexo.exe")));
  EXPECT_TRUE(WaitUntil([&] { return TopWindow(kClientCaption, again.Id()) != nullptr; }, 30000));
}

// Signed by the vendor, yet no client to take: a DLL, a 32-bit program, an
// older release of the client (its version resource one lower), and a
// program that passes every check but ends at once without a window (the
// sample, which only leaves "<itself>.started"). Each leaves the old client
// byte for byte and starting, with " 更新失败" shown and no file beside it.
TEST_F(UpdateRoad, SignedDownloadsThatCannotBeTheClientKeepTheOldOne) {
  const struct {
    const char* download;
    bool started;  // whether it passes the check and is started, then put back
  } kDownloads[] = {{"sample-dll.exe", false},
                    {"sample-pe32.exe", false},
                    {"vexo-older.exe", false},
                    {"sample-signed.exe", true}};
  for (const auto& d : kDownloads) {
    ASSERT_TRUE(SetBulletin("address", std::string("/update/files/") + d.download));
    e2e::ClientProcess client;
    ASSERT_TRUE(client.Start(Utf8(run_ / "vexo.exe")));
    ASSERT_TRUE(Answer(client.Id(), IDYES)) << d.download;
    EXPECT_TRUE(client.WaitForExit(15000)) << d.download;
    HWND updater = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (updater = TopWindow(kUpdaterCaption)) != nullptr; }, 30000))
        << d.download;
    EXPECT_TRUE(WaitUntil([&] { return HasText(ChildTexts(updater), " 更新失败"); }, 60000)) << d.download;
    EXPECT_EQ(std::filesystem::exists(run_ / "vexo.exe.started"), d.started) << d.download;
    PostMessageW(updater, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return TopWindow(kUpdaterCaption) == nullptr; }, 15000)) << d.download;
    EXPECT_TRUE(ReadAll(run_ / "vexo.exe") == original_) << d.download << ": the old client changed";
    for (const char* left : {"vexo.exe.old", "vexo.exe.download"})
      EXPECT_FALSE(std::filesystem::exists(run_ / left)) << d.download << " left " << left;
    e2e::ClientProcess again;
    ASSERT_TRUE(again.Start(Utf8(run_ / "vexo.exe"))) << d.download;
    EXPECT_TRUE(WaitUntil([&] { return TopWindow(kClientCaption, again.Id()) != nullptr; }, 30000))
        << d.download << ": the old client does not start";
    platform::EndProcessesOfFile(Gbk((run_ / "vexo.exe").wstring()));
    std::filesystem::remove(run_ / "vexo.exe.started");
  }
}

// Names that could open something else than a new file of the folder (a
// device, an 8.3 short name that may be the client's own, a stream of the
// client): the updater says at once that the update failed, downloads and
// touches nothing, and the old client stays as it was.
TEST_F(UpdateRoad, RefusedNamesFailAtOnceAndTouchNothing) {
  ASSERT_TRUE(SetBulletin("address", "/update/files/vexo-signed.exe"));
  for (const char* name : {"CON", "VEXO~1", "vexo.exe:evil"}) {
    ASSERT_TRUE(SetBulletin("name", name));
    e2e::ClientProcess client;
    ASSERT_TRUE(client.Start(Utf8(run_ / "vexo.exe")));
    ASSERT_TRUE(Answer(client.Id(), IDYES)) << name;
    EXPECT_TRUE(client.WaitForExit(15000));
    HWND updater = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (updater = TopWindow(kUpdaterCaption)) != nullptr; }, 30000)) << name;
    EXPECT_TRUE(WaitUntil([&] { return HasText(ChildTexts(updater), " 更新失败"); }, 15000)) << name;
    EXPECT_FALSE(HasText(ChildTexts(updater), " 无需更新")) << name;
    PostMessageW(updater, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return TopWindow(kUpdaterCaption) == nullptr; }, 15000)) << name;
    EXPECT_TRUE(ReadAll(run_ / "vexo.exe") == original_) << name << ": the old client changed";
  }
  EXPECT_EQ(Admin("/admin/requests").find("/update/files/"), std::string::npos) << "something was downloaded";
}

// A folder whose name GBK cannot hold: the path texts are GB18030 all the
// way (signature check, ending the old client, renaming, starting), so a
// good update installs there, signed, or time-stamped by a signer that has
// expired since.
TEST_F(UpdateRoad, GoodUpdatesInstallInAFolderOutsideGbk) {
  const std::filesystem::path folder = run_ / L"Fran\u00e7ois";
  for (const char* download : {"vexo-signed.exe", "vexo-expired-stamped.exe"}) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "vexo.exe", std::ios::binary) << original_;
    ASSERT_TRUE(SetBulletin("address", std::string("/update/files/") + download));
    e2e::ClientProcess client;
    ASSERT_TRUE(client.Start(Utf8(folder / "vexo.exe")));
    ASSERT_TRUE(Answer(client.Id(), IDYES)) << download;
    EXPECT_TRUE(client.WaitForExit(15000));
    const std::string expected = ReadAll(std::filesystem::path(VEXO_SIGNED_TEST_DIR) / download);
    EXPECT_TRUE(WaitUntil([&] { return ReadAll(folder / "vexo.exe") == expected; }, 60000))
        << download << " was not installed";
    EXPECT_TRUE(WaitUntil([&] { return TopWindow(kClientCaption) != nullptr; }, 30000)) << download;
    platform::EndProcessesOfFile(Gbk((folder / "vexo.exe").wstring()));
    platform::EndProcessesOfFile(Gbk((folder / "Updata.exe").wstring()));
  }
}

}  // namespace
}  // namespace vexo
