// The shipped programs as a user's Windows sees them, read under Wine with
// the system's own calls: the version resource through the version API, the
// icon from the files, the running client's window and its desktop shortcut,
// the manifest in effect in the running client (common controls 6), and the
// files without debug sections (their sizes are printed).
#include <windows.h>
// after windows.h
#include <gtest/gtest.h>
#include <objbase.h>
#include <psapi.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/version.h"
#include "e2e/client_process.h"
#include "e2e/client_window.h"
#include "platform/files.h"
#include "platform/shell.h"

namespace vexo {
namespace {

using e2e::WindowsPath;

struct Program {
  const char* file;
  const wchar_t* description;
  const wchar_t* name;
};
const Program kPrograms[] = {
    {VEXO_CLIENT_EXE, L"Vexo云播放影音盒", L"vexo.exe"},
    {VEXO_UPDATER_FILE, L"Vexo云播放影音盒 更新程序", L"Updata.exe"},
};
// Every size the shell asks for; 0 in an icon directory stands for 256.
const int kIconSizes[] = {16, 20, 24, 32, 40, 48, 64, 256};

std::vector<char> VersionBlock(const std::wstring& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  std::vector<char> block(size);
  if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, block.data())) block.clear();
  return block;
}

std::wstring VersionString(std::vector<char>& block, const wchar_t* key) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring query = std::wstring(L"\\StringFileInfo\\080404b0\\") + key;
  if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || !value) return L"<none>";
  return std::wstring(static_cast<const wchar_t*>(value));
}

std::string FileBytes(const std::string& buildPath) {
  std::ifstream in(std::filesystem::path(WindowsPath(buildPath)), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::wstring Wide(const char* ascii) {
  return std::wstring(ascii, ascii + std::strlen(ascii));
}

TEST(ProgramFiles, CarryTheVersionResourceOfTheBuild) {
  const DWORD high = (VEXO_VERSION_MAJOR << 16) | VEXO_VERSION_MINOR;
  const DWORD low = static_cast<DWORD>(VEXO_VERSION_PATCH) << 16;
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.file);
    std::vector<char> block = VersionBlock(WindowsPath(program.file));
    ASSERT_FALSE(block.empty()) << "no version resource";
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    EXPECT_EQ(VersionString(block, L"ProductName"), L"Vexo云播放影音盒");
    EXPECT_EQ(VersionString(block, L"FileDescription"), program.description);
    EXPECT_EQ(VersionString(block, L"FileVersion"), Wide(VEXO_VERSION_TEXT));
    EXPECT_EQ(VersionString(block, L"ProductVersion"), Wide(VEXO_VERSION_TEXT));
    EXPECT_EQ(VersionString(block, L"OriginalFilename"), program.name);
    EXPECT_EQ(VersionString(block, L"LegalCopyright"), L"Copyright © 2026 Vexo");
    EXPECT_EQ(VersionString(block, L"CompanyName"), L"Vexo");
  }
}

// The icon directory of resource 1 as the loader reads it.
#pragma pack(push, 2)
struct IconDirEntry {
  BYTE width, height, colors, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

struct Module {
  explicit Module(const std::wstring& path)
      : handle(LoadLibraryExW(path.c_str(), nullptr,
                              LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~Module() {
    if (handle) FreeLibrary(handle);
  }
  HMODULE handle;
};

// The bytes of a resource, empty when the file has none.
std::string ResourceBytes(HMODULE module, const wchar_t* type, int id) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
  if (!found) return {};
  HGLOBAL loaded = LoadResource(module, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  return bytes ? std::string(static_cast<const char*>(bytes), SizeofResource(module, found)) : std::string();
}

// The icon's colour and mask pixels drawn on white and on black at its own
// size: two icons are the same picture when these are equal.
std::vector<uint32_t> IconPixels(HICON icon, int size) {
  std::vector<uint32_t> pixels;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  for (int background : {WHITE_BRUSH, BLACK_BRUSH}) {
    RECT all{0, 0, size, size};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(background)));
    DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    GdiFlush();
    const uint32_t* p = static_cast<const uint32_t*>(bits);
    pixels.insert(pixels.end(), p, p + size * size);
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return pixels;
}

int IconWidth(HICON icon) {
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return 0;
  BITMAP bitmap{};
  GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return bitmap.bmWidth;
}

HICON ProgramIcon(const std::wstring& path, int size) {
  Module module(path);
  return module.handle ? static_cast<HICON>(LoadImageW(module.handle, MAKEINTRESOURCEW(1), IMAGE_ICON, size,
                                                       size, LR_DEFAULTCOLOR))
                       : nullptr;
}

TEST(ProgramFiles, CarryTheIconAtEveryShellSize) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.file);
    const std::wstring path = WindowsPath(program.file);
    Module module(path);
    ASSERT_NE(module.handle, nullptr);
    const std::string group = ResourceBytes(module.handle, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, 1);
    ASSERT_GE(group.size(), 6u) << "no icon 1";
    WORD count = 0;
    std::memcpy(&count, group.data() + 4, 2);
    ASSERT_EQ(group.size(), 6u + count * sizeof(IconDirEntry));
    std::vector<int> sizes;
    for (WORD i = 0; i < count; ++i) {
      IconDirEntry entry;
      std::memcpy(&entry, group.data() + 6 + i * sizeof entry, sizeof entry);
      EXPECT_EQ(entry.width, entry.height);
      EXPECT_EQ(entry.bitCount, 32) << "a size without its alpha channel";
      sizes.push_back(entry.width == 0 ? 256 : entry.width);
    }
    EXPECT_EQ(sizes, std::vector<int>(std::begin(kIconSizes), std::end(kIconSizes)));
    // Each size is its own drawing, and the loader picks it exactly.
    std::vector<std::vector<uint32_t>> drawn;
    for (int size : kIconSizes) {
      HICON icon = ProgramIcon(path, size);
      ASSERT_NE(icon, nullptr) << size;
      EXPECT_EQ(IconWidth(icon), size);
      std::vector<uint32_t> pixels = IconPixels(icon, size);
      // Not blank: the navy square on white and on black differ only outside it.
      EXPECT_NE(std::vector<uint32_t>(pixels.begin(), pixels.begin() + size * size),
                std::vector<uint32_t>(size * size, 0x00FFFFFF))
          << size;
      drawn.push_back(std::move(pixels));
      DestroyIcon(icon);
    }
    // Shell's own reading of the file: the first icon of the program.
    EXPECT_GE(ExtractIconExW(path.c_str(), -1, nullptr, nullptr, 0), 1u);
  }
  // Both programs carry the same picture.
  const std::wstring client = WindowsPath(VEXO_CLIENT_EXE), updater = WindowsPath(VEXO_UPDATER_FILE);
  for (int size : {16, 32, 256}) {
    HICON a = ProgramIcon(client, size), b = ProgramIcon(updater, size);
    EXPECT_EQ(IconPixels(a, size), IconPixels(b, size)) << size;
    DestroyIcon(a);
    DestroyIcon(b);
  }
}

TEST(ProgramFiles, CarryTheManifest) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.file);
    Module module(WindowsPath(program.file));
    ASSERT_NE(module.handle, nullptr);
    const std::string manifest = ResourceBytes(module.handle, MAKEINTRESOURCEW(24) /* RT_MANIFEST */, 1);
    ASSERT_FALSE(manifest.empty()) << "no manifest";
    for (const char* part : {"name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
                             "level=\"asInvoker\"", "uiAccess=\"false\"",
                             "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // Windows 7
                             "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // Windows 8
                             "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // Windows 8.1
                             "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // Windows 10 and 11
                             ">PerMonitorV2, PerMonitor</dpiAwareness>", ">true/pm</dpiAware>"}) {
      EXPECT_NE(manifest.find(part), std::string::npos) << part;
    }
    // The ANSI code page stays the system's: the texts are GBK.
    EXPECT_EQ(manifest.find("activeCodePage"), std::string::npos);
  }
}

// Debug information lives beside the program (<file>.debug), never in it.
TEST(ProgramFiles, HaveNoDebugSections) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.file);
    const std::string bytes = FileBytes(program.file);
    ASSERT_GT(bytes.size(), 0x200u);
    uint32_t pe = 0;
    std::memcpy(&pe, bytes.data() + 0x3C, 4);
    ASSERT_LT(pe + 24u, bytes.size());
    ASSERT_EQ(bytes.compare(pe, 4, std::string("PE\0\0", 4)), 0);
    uint16_t sections = 0, optionalSize = 0;
    std::memcpy(&sections, bytes.data() + pe + 6, 2);
    std::memcpy(&optionalSize, bytes.data() + pe + 20, 2);
    uint32_t table = 0, symbols = 0;
    std::memcpy(&table, bytes.data() + pe + 12, 4);
    std::memcpy(&symbols, bytes.data() + pe + 16, 4);
    EXPECT_EQ(symbols, 0u) << "a symbol table is left";
    // Names longer than eight letters ("/4") are offsets into the string
    // table that follows the (empty) symbol table.
    const size_t strings = static_cast<size_t>(table) + symbols * 18u;
    bool link = false;
    for (uint16_t i = 0; i < sections; ++i) {
      const size_t at = pe + 24 + optionalSize + i * 40u;
      ASSERT_LE(at + 40, bytes.size());
      std::string name(bytes.data() + at, strnlen(bytes.data() + at, 8));
      if (name.size() > 1 && name[0] == '/') {
        const size_t offset = strings + std::stoul(name.substr(1));
        ASSERT_LT(offset, bytes.size()) << name;
        name = std::string(bytes.data() + offset, strnlen(bytes.data() + offset, bytes.size() - offset));
      }
      EXPECT_TRUE(name.rfind(".debug", 0) != 0 && name.rfind(".zdebug", 0) != 0 && name != ".stab" &&
                  name != ".stabstr")
          << name;
      if (name == ".gnu_debuglink") link = true;
    }
    EXPECT_TRUE(link) << "no debug link";
    const std::string debug = FileBytes(std::string(program.file) + ".debug");
    EXPECT_GT(debug.size(), 0u) << "no debug file beside the program";
    std::printf("[ size ] %s: %zu bytes without debug sections (debug file %zu bytes)\n", program.file,
                bytes.size(), debug.size());
  }
}

// The running client: the manifest made the loader bind version 6 of the
// common controls, and the desktop shortcut it wrote shows the program's icon.
class RunningClient : public ::testing::Test {
 protected:
  void SetUp() override { platform::DeleteFileAt(platform::DesktopFolder() + "\\Vexo影音盒.lnk"); }
  void TearDown() override { client_.Kill(); }

  e2e::ClientProcess client_;
  e2e::ClientWindow window_{client_};
};

// The file of the module named `name` in the process (lower case), empty when it has none.
std::wstring ModuleFile(HANDLE process, const wchar_t* name) {
  HMODULE modules[1024];
  DWORD bytes = 0;
  if (!EnumProcessModules(process, modules, sizeof modules, &bytes)) return L"";
  for (DWORD i = 0; i < bytes / sizeof(HMODULE) && i < 1024; ++i) {
    wchar_t path[MAX_PATH];
    if (!GetModuleFileNameExW(process, modules[i], path, MAX_PATH)) continue;
    const wchar_t* base = wcsrchr(path, L'\\');
    if (_wcsicmp(base ? base + 1 : path, name) != 0) continue;
    std::wstring file = path;
    for (wchar_t& c : file) c = towlower(c);
    return file;
  }
  return L"";
}

TEST_F(RunningClient, BindsCommonControlsSix) {
  ASSERT_TRUE(client_.Start(VEXO_CLIENT_EXE));
  ASSERT_TRUE(window_.Find("Vexo云播放影音盒", 30000)) << "no main window";
  // Version 6 is the side-by-side assembly the manifest asks for; without
  // one the loader takes the system folder's (version 5) controls.
  const std::wstring controls = ModuleFile(client_.Handle(), L"comctl32.dll");
  EXPECT_NE(controls.find(L"\\winsxs\\"), std::wstring::npos)
      << std::string(controls.begin(), controls.end());
  EXPECT_NE(controls.find(L"microsoft.windows.common-controls"), std::wstring::npos);
  // This test program has no manifest: it gets the other ones, so the
  // reading above tells the two apart.
  InitCommonControls();
  const std::wstring own = ModuleFile(GetCurrentProcess(), L"comctl32.dll");
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(own.find(L"\\winsxs\\"), std::wstring::npos) << std::string(own.begin(), own.end());
}

// The first window's pictures are read without GDI+: once started, the
// client has loaded neither GDI+ nor the imaging components it reads through.
TEST_F(RunningClient, StartsWithoutTheImageLibraries) {
  ASSERT_TRUE(client_.Start(VEXO_CLIENT_EXE));
  ASSERT_TRUE(window_.Find("Vexo云播放影音盒", 30000)) << "no main window";
  for (const wchar_t* library : {L"gdiplus.dll", L"windowscodecs.dll"}) {
    const std::wstring file = ModuleFile(client_.Handle(), library);
    EXPECT_TRUE(file.empty()) << std::string(file.begin(), file.end());
  }
  // The same reading finds a module that is there.
  EXPECT_FALSE(ModuleFile(client_.Handle(), L"comctl32.dll").empty());
}

TEST_F(RunningClient, WritesAShortcutThatShowsTheProgramsIcon) {
  ASSERT_TRUE(client_.Start(VEXO_CLIENT_EXE));
  ASSERT_TRUE(window_.Find("Vexo云播放影音盒", 30000)) << "no main window";
  const std::string shortcut = platform::DesktopFolder() + "\\Vexo影音盒.lnk";
  ASSERT_TRUE(e2e::WaitUntil([&] { return platform::FileExists(shortcut); }, 10000)) << "no shortcut";
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  IShellLinkW* link = nullptr;
  ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                         reinterpret_cast<void**>(&link))));
  IPersistFile* file = nullptr;
  ASSERT_TRUE(SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))));
  ASSERT_TRUE(SUCCEEDED(file->Load(platform::ToFsPath(shortcut).wstring().c_str(), STGM_READ)));
  wchar_t target[MAX_PATH] = L"";
  ASSERT_TRUE(SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH)));
  wchar_t iconFile[MAX_PATH] = L"";
  int iconIndex = -1;
  link->GetIconLocation(iconFile, MAX_PATH, &iconIndex);
  file->Release();
  link->Release();
  EXPECT_EQ(_wcsicmp(target, WindowsPath(VEXO_CLIENT_EXE).c_str()), 0);
  // No icon of its own: the shell shows the target's first icon.
  EXPECT_STREQ(iconFile, L"");

  // The shell shows a shortcut without an icon of its own with the first
  // icon of its target: the program's, drawn for the shell's size.
  HICON first = nullptr;
  ASSERT_EQ(ExtractIconExW(target, 0, &first, nullptr, 1), 1u);
  const int size = GetSystemMetrics(SM_CXICON);
  HICON own = ProgramIcon(WindowsPath(VEXO_CLIENT_EXE), size);
  EXPECT_EQ(IconPixels(first, size), IconPixels(own, size));
  DestroyIcon(own);
  DestroyIcon(first);
  CoUninitialize();
}

}  // namespace
}  // namespace vexo
