// Start-up on the real platform under Wine: the data folder in the shell's
// documents folder, the "Updata" keys through the profile functions, the
// favourites template and the desktop shortcut through the shell's link object.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "app/globals.h"
#include "app/main_window.h"
#include "favorites/store.h"
#include "jet/favorites_template.h"
#include "program/program.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "ui/win32/node.h"
#include "ui/window_thread.h"
#include "../../unit/jet/test_util.h"

namespace vexo {
namespace {

std::wstring Wide(const std::string& gbk) {
  const std::u16string w = platform::MultiByteToWide(platform::kCodePageGbk, gbk);
  return std::wstring(w.begin(), w.end());
}

// The target a shortcut file names, read back through the shell's link object.
std::wstring ShortcutTarget(const std::string& linkPath) {
  IShellLinkW* link = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
    return L"<no link object>";
  std::wstring target = L"<unreadable>";
  IPersistFile* file = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    if (SUCCEEDED(file->Load(Wide(linkPath).c_str(), STGM_READ))) {
      wchar_t path[MAX_PATH] = {};
      if (SUCCEEDED(link->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH))) target = path;
    }
    file->Release();
  }
  link->Release();
  return target;
}

class ShellStartup : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ASSERT_TRUE(ui::InitWindowThread());
  }

  void SetUp() override {
    documents_ = platform::DocumentsFolder();
    desktop_ = platform::DesktopFolder();
    ASSERT_FALSE(documents_.empty());
    ASSERT_FALSE(desktop_.empty());
    dataFolder_ = documents_ + "\\Vexo影音";
    shortcut_ = desktop_ + "\\Vexo影音盒.lnk";
    // A first start for this prefix's user.
    for (const char* file :
         {"\\my.vxb", "\\Favorites.mdb", "\\Favorites.mdb.undo", "\\Favorites.mdb.undo.stale"})
      platform::DeleteFileAt(dataFolder_ + file);
    ::RemoveDirectoryW(Wide(dataFolder_).c_str());
    platform::DeleteFileAt(shortcut_);
  }

  void StartClient() {
    InitGlobals();
    // Closing the window ends the program: here it is only noted.
    endedWith_ = -1;
    EndProgram = [this](int exitCode) { endedWith_ = exitCode; };
    BindMainWindowHandlers();
    ASSERT_TRUE(MainForm().Load());
  }

  void TearDown() override {
    if (MainForm().Loaded()) MainForm().window.Close();
    ui::ProcessPendingEvents();
  }

  std::string documents_, desktop_, dataFolder_, shortcut_;
  int endedWith_ = -1;
};

TEST_F(ShellStartup, FirstStartMakesDataFolderSettingsTemplateAndShortcut) {
  StartClient();
  EXPECT_EQ(SettingsPath, dataFolder_ + "\\my.vxb");
  EXPECT_EQ(FavoritesPath, dataFolder_ + "\\Favorites.mdb");
  const DWORD attributes = ::GetFileAttributesW(Wide(dataFolder_).c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);

  // Read back with the platform's own profile function, not ours.
  wchar_t value[64] = {};
  ::GetPrivateProfileStringW(L"Updata", L"Ver", L"", value, 64, Wide(SettingsPath).c_str());
  EXPECT_STREQ(value, L"Ver 1.3.5");
  ::GetPrivateProfileStringW(L"Updata", L"Exe", L"", value, 64, Wide(SettingsPath).c_str());
  EXPECT_EQ(Wide(platform::ProgramFileName()), value);
  EXPECT_EQ(platform::ProgramFileName(), "shell_startup_test.exe");

  const auto favorites = platform::ReadFileBytes(FavoritesPath);
  ASSERT_TRUE(favorites);
  EXPECT_EQ(favorites->size(), 139264u);

  EXPECT_TRUE(platform::FileExists(shortcut_));
  EXPECT_EQ(ShortcutTarget(shortcut_), Wide(platform::ProgramFolder() + "\\" + platform::ProgramFileName()));
}

TEST_F(ShellStartup, LaterStartKeepsFavoritesAndAccountAndRewritesTheRest) {
  ASSERT_TRUE(platform::CreateFolder(dataFolder_));
  // At least a page: a shorter file is one whose write was cut short, and is replaced.
  const std::string favorites = "favourites kept byte for byte \x01\x02" + std::string(4096, 'k');
  ASSERT_TRUE(platform::WriteFileBytes(dataFolder_ + "\\Favorites.mdb", favorites));
  ASSERT_TRUE(platform::WriteProfileText(dataFolder_ + "\\my.vxb", "Updata", "Ver", "Ver 1.0.0"));
  ASSERT_TRUE(platform::WriteProfileText(dataFolder_ + "\\my.vxb", "Vexo", "Name", "用户甲"));
  ASSERT_TRUE(platform::WriteFileBytes(shortcut_, "not a shortcut"));

  StartClient();
  EXPECT_EQ(platform::ReadFileBytes(FavoritesPath), favorites);
  EXPECT_EQ(platform::ReadProfileText(SettingsPath, "Updata", "Ver"), "Ver 1.3.5");
  EXPECT_EQ(platform::ReadProfileText(SettingsPath, "Vexo", "Name"), "用户甲");
  EXPECT_EQ(ShortcutTarget(shortcut_), Wide(platform::ProgramFolder() + "\\" + platform::ProgramFileName()));
}

// A commit cut short leaves its undo file beside the favourites; then the user
// deletes the favourites file. The next start writes the template anew, and
// the old undo file must not reach it: the first favourite gets ID 1.
TEST_F(ShellStartup, ANewFavoritesFileTakesNoOldUndoFile) {
  ASSERT_TRUE(platform::CreateFolder(dataFolder_));
  auto db = jet::Database::FromBytes(jet::FavoritesTemplate(), nullptr);
  ASSERT_TRUE(db);
  auto sc = db->FindTable(u"sc");
  ASSERT_TRUE(sc);
  jet::Bytes before;
  for (int i = 0; i < 4; ++i) {
    before = db->FileBytes();
    const jet::Row row{jet::Value::Null(), jet::Value::Text(u"旧"), jet::Value::Null(), jet::Value::Null()};
    ASSERT_TRUE(db->Insert(*sc, row));
  }
  const std::string undo = dataFolder_ + "\\Favorites.mdb.undo";
  ASSERT_TRUE(platform::WriteFileBytes(undo, jet::testing::UndoRecordFor(before, db->FileBytes())));

  StartClient();
  EXPECT_FALSE(platform::FileExists(undo));
  EXPECT_EQ(favorites::StoreFavorite(FavoritesPath, "电影", "1 GB", "HASH"), std::optional<int32_t>(1));
  const auto rows = favorites::ReadFavorites(FavoritesPath);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0].id, 1);
  EXPECT_EQ((*rows)[0].name, "电影");
}

TEST_F(ShellStartup, VersionLabelAndAnnouncementPage) {
  StartClient();
  EXPECT_EQ(MainForm().版本号标签.Text(), "Ver 1.3.5");
  EXPECT_FALSE(MainForm().我的影片BN.Enabled());
  for (ui::ListView* list : {&MainForm().超级列表框1, &MainForm().视频列表框, &MainForm().离线列表框,
                             &MainForm().收藏列表框})
    EXPECT_EQ(list->RowHeight(), 28) << list->Name();
}

int IconWidth(LRESULT handle) {
  ICONINFO info{};
  if (!handle || !GetIconInfo(reinterpret_cast<HICON>(handle), &info)) return 0;
  BITMAP bitmap{};
  GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return bitmap.bmWidth;
}

// The program's icon on its window (title bar, taskbar and Alt+Tab), at the
// shell's large and small sizes, read back from the window and its class.
// (Under Wine another process is answered no icon: read here, in-process.)
TEST_F(ShellStartup, TheWindowShowsTheProgramsIconLargeAndSmall) {
  StartClient();
  HWND window = MainForm().window.node()->hwnd;
  ASSERT_NE(window, nullptr);
  const LRESULT big = SendMessageW(window, WM_GETICON, ICON_BIG, 0);
  const LRESULT small = SendMessageW(window, WM_GETICON, ICON_SMALL, 0);
  EXPECT_EQ(IconWidth(big), GetSystemMetrics(SM_CXICON));
  EXPECT_EQ(IconWidth(small), GetSystemMetrics(SM_CXSMICON));
  EXPECT_EQ(big, static_cast<LRESULT>(GetClassLongPtrW(window, GCLP_HICON)));
  EXPECT_EQ(small, static_cast<LRESULT>(GetClassLongPtrW(window, GCLP_HICONSM)));
}

// The shell names the user's documents folder from this key; a test points it
// elsewhere for its duration.
class DocumentsFolderAt {
 public:
  explicit DocumentsFolderAt(const std::wstring& folder) {
    ::RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key_);
    wchar_t old[MAX_PATH] = {};
    DWORD size = sizeof old;
    had_ = ::RegQueryValueExW(key_, L"Personal", nullptr, nullptr, reinterpret_cast<BYTE*>(old), &size) ==
           ERROR_SUCCESS;
    old_ = old;
    Set(folder);
  }
  ~DocumentsFolderAt() {
    if (had_)
      Set(old_);
    else
      ::RegDeleteValueW(key_, L"Personal");
    ::RegCloseKey(key_);
  }

 private:
  static constexpr const wchar_t* kKey =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
  void Set(const std::wstring& folder) {
    ::RegSetValueExW(key_, L"Personal", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                     static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
  }
  HKEY key_ = nullptr;
  bool had_ = false;
  std::wstring old_;
};

TEST_F(ShellStartup, ADocumentsFolderOutsideGbkHoldsTheDataFolderAndItsFiles) {
  const std::wstring documents = Wide(documents_) + L"\\Gäste 사용자 Über";
  ASSERT_TRUE(::CreateDirectoryW(documents.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS);
  const std::wstring data = documents + L"\\Vexo影音";
  {
    DocumentsFolderAt moved(documents);
    StartClient();
  }
  const DWORD attributes = ::GetFileAttributesW(data.c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
  wchar_t value[64] = {};
  ::GetPrivateProfileStringW(L"Updata", L"Ver", L"", value, 64, (data + L"\\my.vxb").c_str());
  EXPECT_STREQ(value, L"Ver 1.3.5");
  WIN32_FILE_ATTRIBUTE_DATA favorites{};
  ASSERT_TRUE(::GetFileAttributesExW((data + L"\\Favorites.mdb").c_str(), GetFileExInfoStandard, &favorites));
  EXPECT_EQ(favorites.nFileSizeLow, 139264u);
  // The client reads its favourites from there too.
  EXPECT_TRUE(platform::FileExists(FavoritesPath));
  for (const wchar_t* file : {L"\\my.vxb", L"\\Favorites.mdb"}) ::DeleteFileW((data + file).c_str());
  ::RemoveDirectoryW(data.c_str());
  ::RemoveDirectoryW(documents.c_str());
}

TEST_F(ShellStartup, ClosingTheWindowAsTheTaskbarOrAltF4DoesEndsTheProgramAtOnce) {
  StartClient();
  HWND main = ::FindWindowW(nullptr, L"Vexo云播放影音盒");
  ASSERT_NE(main, nullptr);
  // Alt+F4 and the taskbar's "Close window" both come as this command.
  ::SendMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
  ui::ProcessPendingEvents();
  EXPECT_EQ(endedWith_, 0);
  EXPECT_FALSE(::IsWindow(main));
}

}  // namespace
}  // namespace vexo
