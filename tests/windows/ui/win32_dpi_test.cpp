// The real main window at 96, 144 and 192 DPI. The screen's DPI is read once
// when a program starts (under Wine from the prefix's LogPixels), so each DPI
// is a run of this program of its own: the parent test sets LogPixels in the
// test prefix, starts itself for the tests below it, and puts the value back.
// At every DPI: the client area is 700 x 455 times the scale, every control
// lies at its scaled place, no caption is cut off, list rows are 28 pixels
// times the scale, the buttons tell screen readers their captions, and a
// screenshot of every page goes to build/screenshots/.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h
#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/globals.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "main_window_layout.h"
#include "windows/run_self.h"
#include "ui/win32/dpi.h"
#include "ui/win32/node.h"
#include "win32_test_support.h"

namespace vexo {
namespace {

using test::HwndOf;
using ui::win32::ToDevice;

constexpr wchar_t kDpiVariable[] = L"VEXO_TEST_SCREEN_DPI";

// The DPI this run was started for by the parent test; none in the parent.
std::optional<int> ScreenDpiOfThisRun() {
  const char* value = std::getenv("VEXO_TEST_SCREEN_DPI");
  if (!value || !*value) return std::nullopt;
  return std::atoi(value);
}

// ---- the parent: one run of this program per DPI -----------------------------

// The prefix's LogPixels, set for the life of the object and then put back.
class ScreenDpiSetting {
 public:
  explicit ScreenDpiSetting(DWORD dpi) {
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_READ | KEY_WRITE,
                        nullptr, &key_, nullptr) != ERROR_SUCCESS) {
      key_ = nullptr;
      return;
    }
    DWORD size = sizeof old_;
    had_ = RegQueryValueExW(key_, L"LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&old_), &size) ==
           ERROR_SUCCESS;
    set_ = RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                          sizeof dpi) == ERROR_SUCCESS;
  }
  ~ScreenDpiSetting() {
    if (!key_) return;
    if (had_) {
      RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old_), sizeof old_);
    } else {
      RegDeleteValueW(key_, L"LogPixels");
    }
    RegCloseKey(key_);
  }
  ScreenDpiSetting(const ScreenDpiSetting&) = delete;
  ScreenDpiSetting& operator=(const ScreenDpiSetting&) = delete;
  bool Set() const { return set_; }

 private:
  HKEY key_ = nullptr;
  DWORD old_ = 0;
  bool had_ = false;
  bool set_ = false;
};

// Runs this program's tests of one DPI; its exit code, -1 when it did not run.
int RunAtScreenDpi(int dpi) {
  return test::RunThisProgram(L"--gtest_filter=MainWindowAtScreenDpi.*", kDpiVariable, std::to_wstring(dpi),
                              240000);
}

// A run that ended by an exception: its exit code is the exception's code.
bool EndedByException(int code) {
  return (static_cast<DWORD>(code) & 0xF0000000u) == 0xC0000000u;
}

TEST(ScaledMainWindow, IsRightAt96And144And192Dpi) {
  if (ScreenDpiOfThisRun()) GTEST_SKIP() << "a run for one DPI";
  for (int dpi : {96, 144, 192}) {
    SCOPED_TRACE(dpi);
    ScreenDpiSetting setting(static_cast<DWORD>(dpi));
    ASSERT_TRUE(setting.Set());
    int code = RunAtScreenDpi(dpi);
    // Wine 8 now and then answers a window-property read in the common
    // controls with a bad system-call status and the run dies inside
    // comctl32. Such a run is made once more; a fault of ours that crashes
    // the window comes back the second time and fails the test.
    if (EndedByException(code)) {
      std::printf("the run at %d DPI ended by exception 0x%08X; once more\n", dpi, static_cast<unsigned>(code));
      std::fflush(stdout);
      code = RunAtScreenDpi(dpi);
    }
    EXPECT_EQ(code, 0);
  }
}

// ---- one DPI: the real main window ---------------------------------------------

int Scaled(int logical, int dpi) {
  return ToDevice(logical, dpi);
}

// Every control of the layout lies at its place scaled to `dpi` (within a
// pixel), while the program still reads the logical place.
void ExpectLayoutAt(MainWindow& form, int dpi) {
  HWND window = HwndOf(form.window);
  RECT client;
  GetClientRect(window, &client);
  EXPECT_NEAR(client.right, 700 * dpi / 96.0, 1.0);
  EXPECT_NEAR(client.bottom, 455 * dpi / 96.0, 1.0);
  for (const test::LayoutRow& row : test::MainWindowLayout()) {
    SCOPED_TRACE(row.name);
    ui::Control& control = row.control(form);
    HWND hwnd = HwndOf(control);
    ASSERT_NE(hwnd, nullptr);
    const ui::Rect shown = test::SystemPlace(hwnd);
    EXPECT_NEAR(shown.left, row.place.left * dpi / 96.0, 1.0);
    EXPECT_NEAR(shown.top, row.place.top * dpi / 96.0, 1.0);
    EXPECT_NEAR(shown.width, row.place.width * dpi / 96.0, 1.0);
    EXPECT_NEAR(shown.height, row.place.height * dpi / 96.0, 1.0);
    EXPECT_EQ(control.Place(), row.place);
  }
  for (ui::ListView* list : {&form.超级列表框1, &form.视频列表框, &form.离线列表框, &form.收藏列表框}) {
    HWND hwnd = HwndOf(*list);
    list->InsertRow(0, "10001");
    RECT row{LVIR_BOUNDS, 0, 0, 0};
    ASSERT_TRUE(SendMessageW(hwnd, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)));
    EXPECT_EQ(row.bottom - row.top, Scaled(28, dpi)) << list->Name();
    EXPECT_EQ(list->RowHeight(), 28);
    list->Clear();
  }
  // The name and size columns of the lists; the hidden data columns stay 0 wide.
  struct Column {
    ui::ListView& list;
    int column;
    int width;
  };
  const Column columns[] = {{form.超级列表框1, 0, 0},  {form.超级列表框1, 1, 435}, {form.超级列表框1, 2, 82},
                            {form.视频列表框, 1, 423}, {form.视频列表框, 2, 80},   {form.离线列表框, 1, 423},
                            {form.收藏列表框, 2, 80},  {form.收藏列表框, 4, 0}};
  for (const Column& c : columns) {
    SCOPED_TRACE(c.list.Name() + " column " + std::to_string(c.column));
    const LRESULT device = SendMessageW(HwndOf(c.list), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c.column), 0);
    EXPECT_NEAR(static_cast<double>(device), c.width * dpi / 96.0, 1.0);
    EXPECT_NEAR(c.list.ColumnWidth(c.column), c.width, 1);
  }
}

// The size of `text` as `hwnd` draws it in its own font, within `width`.
SIZE DrawnTextSize(HWND hwnd, const std::wstring& text, int width, bool wraps) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, ui::win32::FontOf(*ui::win32::NodeOf(hwnd)));
  RECT r{0, 0, width, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
            DT_CALCRECT | DT_NOPREFIX | (wraps ? DT_WORDBREAK : DT_SINGLELINE));
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return {r.right - r.left, r.bottom - r.top};
}

// Where a crash of a one-DPI run happened: the module and the offset in it.
LONG WINAPI TellCrash(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD& record = *info->ExceptionRecord;
  HMODULE module = nullptr;
  wchar_t name[MAX_PATH] = L"?";
  if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         static_cast<const wchar_t*>(record.ExceptionAddress), &module))
    GetModuleFileNameW(module, name, MAX_PATH);
  const auto offset = reinterpret_cast<const char*>(record.ExceptionAddress) - reinterpret_cast<const char*>(module);
  std::fprintf(stderr, "exception 0x%08lX in %ls+0x%llx\n", record.ExceptionCode, name,
               static_cast<unsigned long long>(offset));
  std::fflush(stdout);
  std::fflush(stderr);
  return EXCEPTION_EXECUTE_HANDLER;
}

class MainWindowAtScreenDpi : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!ScreenDpiOfThisRun()) return;
    // A crash is told on the spot and ends the run with the exception's code,
    // rather than waiting on Wine's debugger.
    SetUnhandledExceptionFilter(TellCrash);
    ASSERT_TRUE(ui::InitWindowThread());
    // Only the form, its pictures and what start-up sets on it: files and shortcut are tested elsewhere.
    ASSERT_TRUE(MainForm().Load());
    ApplySkin();
    for (ui::ListView* list :
         {&MainForm().超级列表框1, &MainForm().视频列表框, &MainForm().离线列表框, &MainForm().收藏列表框})
      SetListRowHeight(*list);
    MainForm().版本号标签.SetText(AppVersion);
    test::Settle();
  }
  void SetUp() override {
    if (!ScreenDpiOfThisRun()) GTEST_SKIP() << "run by ScaledMainWindow for each DPI";
    dpi = *ScreenDpiOfThisRun();
  }
  MainWindow& form = MainForm();
  int dpi = 96;
};

TEST_F(MainWindowAtScreenDpi, RunsAtTheDpiOfItsScreen) {
  HWND window = HwndOf(form.window);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(ui::win32::SystemDpiOf(window), dpi);
  RECT r;
  GetWindowRect(window, &r);
  EXPECT_EQ(r.left, Scaled(50, dpi));
  EXPECT_EQ(r.top, Scaled(50, dpi));
  // The text is as big as the rest of the screen's: 12 pixels at 96 DPI.
  LOGFONTW font{};
  GetObjectW(ui::win32::FontOf(*form.提示标签.node()), sizeof font, &font);
  EXPECT_EQ(font.lfHeight, -Scaled(12, dpi));
}

TEST_F(MainWindowAtScreenDpi, EveryControlLiesAtItsScaledPlace) {
  ExpectLayoutAt(form, dpi);
}

TEST_F(MainWindowAtScreenDpi, NoCaptionIsCutOff) {
  // Texts of labels and boxes, measured in the control's own font.
  ui::Control* texts[] = {&form.版本号标签, &form.提示标签,   &form.提示框提示标签,
                          &form.搜索内容框, &form.云播地址框, &form.页数};
  for (ui::Control* control : texts) {
    SCOPED_TRACE(control->Name());
    HWND hwnd = HwndOf(*control);
    const std::wstring text = ui::win32::ToWideText(control->Text());
    ASSERT_FALSE(text.empty());
    RECT client;
    GetClientRect(hwnd, &client);
    const bool wraps = control->GetKind() == ui::Kind::Label && !(control->GetStyle() & ui::kVCentered);
    const SIZE size = DrawnTextSize(hwnd, text, client.right, wraps);
    EXPECT_LE(size.cx, client.right);
    EXPECT_LE(size.cy, client.bottom);
  }
  // Captions drawn in pictures: each picture as big as its button, so none is cut off.
  for (const test::LayoutRow& row : test::MainWindowLayout()) {
    ui::Control& control = row.control(form);
    if (control.GetKind() != ui::Kind::PictureButton) continue;
    SCOPED_TRACE(row.name);
    const ui::win32::Node& node = *control.node();
    ASSERT_NE(node.normal, nullptr);
    RECT client;
    GetClientRect(node.hwnd, &client);
    EXPECT_EQ(node.normal->Width(), client.right);
    EXPECT_EQ(node.normal->Height(), client.bottom);
    // Where the parent ends before the button does, the columns and rows it
    // cuts off hold nothing of the picture but one plain colour: the button
    // and its caption lie whole inside the part that shows.
    RECT shown = client, parent;
    MapWindowPoints(node.hwnd, GetParent(node.hwnd), reinterpret_cast<POINT*>(&shown), 2);
    GetClientRect(GetParent(node.hwnd), &parent);
    const int width = std::min<int>(client.right, client.right - (shown.right - parent.right));
    const int height = std::min<int>(client.bottom, client.bottom - (shown.bottom - parent.bottom));
    // (A button wholly outside its parent, as the submit button of the prompt
    // box before the box grows, shows nothing to be cut.)
    if (width <= 0 || height <= 0) continue;
    for (const auto& picture : {node.normal, node.hover, node.disabled}) {
      if (!picture) continue;
      const test::Pixels pixels = test::BitmapPixels(*picture);
      const std::uint32_t plain = pixels.At(pixels.width - 1, pixels.height - 1);
      int drawn = 0;
      for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
          if ((x >= width || y >= height) && pixels.At(x, y) != plain) ++drawn;
      EXPECT_EQ(drawn, 0) << "pixels of the picture cut off by its parent (" << width << " x " << height
                          << " of " << pixels.width << " x " << pixels.height << " show)";
    }
  }
}

TEST_F(MainWindowAtScreenDpi, ButtonsTellScreenReadersTheirCaptions) {
  struct Case {
    ui::Control& control;
    const wchar_t* name;
    LONG role;
  };
  const Case cases[] = {
      {form.搜索BN, L"搜索", ROLE_SYSTEM_PUSHBUTTON},
      {form.登录百度BN, L"登录", ROLE_SYSTEM_PUSHBUTTON},
      {form.云播BN, L"云播", ROLE_SYSTEM_PUSHBUTTON},  // a transparent label acting as a button
      {form.注册百度BN, L"注册", ROLE_SYSTEM_PUSHBUTTON},
      {form.我的影片BN, L"我的影片", ROLE_SYSTEM_PUSHBUTTON},
      {form.云在线播放器BN, L"云在线播放器", ROLE_SYSTEM_PUSHBUTTON},
      {form.关闭窗口BN, L"关闭", ROLE_SYSTEM_PUSHBUTTON},
      {form.提交BN, L"提交", ROLE_SYSTEM_PUSHBUTTON},
      {form.记住账号BN, L"记住账号", ROLE_SYSTEM_CHECKBUTTON},
  };
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) || true);
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control.Name());
    IAccessible* object = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(HwndOf(c.control), static_cast<DWORD>(OBJID_CLIENT),
                                         __uuidof(IAccessible), reinterpret_cast<void**>(&object)),
              S_OK);
    ASSERT_NE(object, nullptr);
    BSTR name = nullptr;
    EXPECT_EQ(object->get_accName(self, &name), S_OK);
    EXPECT_EQ(std::wstring(name ? name : L""), c.name);
    SysFreeString(name);
    VARIANT role;
    VariantInit(&role);
    EXPECT_EQ(object->get_accRole(self, &role), S_OK);
    EXPECT_EQ(role.vt, VT_I4);
    EXPECT_EQ(role.lVal, c.role);
    object->Release();
  }
  // A label that is only a label keeps the system's own answer.
  IAccessible* plain = nullptr;
  ASSERT_EQ(AccessibleObjectFromWindow(HwndOf(form.提示标签), static_cast<DWORD>(OBJID_CLIENT),
                                       __uuidof(IAccessible), reinterpret_cast<void**>(&plain)),
            S_OK);
  VARIANT role;
  VariantInit(&role);
  plain->get_accRole(self, &role);
  EXPECT_NE(role.lVal, ROLE_SYSTEM_PUSHBUTTON);
  plain->Release();
}

TEST_F(MainWindowAtScreenDpi, ShowsEveryPageSharpAtItsScale) {
  HWND window = HwndOf(form.window);
  test::PutInFront(window);
  const std::filesystem::path folder = test::ScreenshotFolder();
  // The page pictures, drawn for this scale, lie at (1, 55) of the window.
  struct PageCase {
    int top;
    int inner;
    ui::PictureId picture;
    POINT inPicture;  // logical, in window coordinates, where no control lies
  };
  const PageCase pages[] = {
      {0, 0, ui::PictureId::CloudPlayBackground, {100, 300}},
      {0, 1, ui::PictureId::LoginBackground, {100, 300}},
      {0, 2, ui::PictureId::ListBackground, {100, 300}},
      {0, 3, ui::PictureId::ListBackground, {100, 300}},
      {0, 4, ui::PictureId::ListBackground, {100, 300}},
      {1, 0, ui::PictureId::SearchBackground, {300, 60}},
      {2, 0, ui::PictureId::None, {}},
      {3, 0, ui::PictureId::None, {}},
  };
  const test::Pixels background = test::PicturePixels(ui::PictureId::MainBackground, dpi);
  for (const PageCase& c : pages) {
    SCOPED_TRACE(std::to_string(c.top) + "." + std::to_string(c.inner));
    form.A高级选择夹.SetCurrentPage(c.top);
    if (c.top == 0) form.B我的影片选择夹.SetCurrentPage(c.inner);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    test::Settle(300);
    const test::Pixels shot = test::ScreenPixels(window);
    EXPECT_NEAR(shot.width, 700 * dpi / 96.0, 1.0);
    // main_dpi144_page0_1.png: the login page (page 1 inside page 0) at 144 DPI.
    std::string file = "main_dpi";
    file += std::to_string(dpi);
    file += "_page";
    file += std::to_string(c.top);
    if (c.top == 0) {
      file += '_';
      file += std::to_string(c.inner);
    }
    file += ".png";
    EXPECT_TRUE(test::SavePng(shot, (folder / file).wstring()));
    if (shot.width == 0) continue;
    // The window's own picture at this scale, pixel for pixel: drawn for the scale, not stretched.
    EXPECT_EQ(shot.At(Scaled(8, dpi), Scaled(8, dpi)), background.At(Scaled(8, dpi), Scaled(8, dpi)));
    if (c.picture != ui::PictureId::None) {
      const test::Pixels page = test::PicturePixels(c.picture, dpi);
      const int x = Scaled(c.inPicture.x, dpi), y = Scaled(c.inPicture.y, dpi);
      EXPECT_EQ(shot.At(x, y), page.At(x - Scaled(1, dpi), y - Scaled(55, dpi)));
    }
  }
  form.B我的影片选择夹.SetCurrentPage(0);
  form.A高级选择夹.SetCurrentPage(0);
  SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

TEST_F(MainWindowAtScreenDpi, FollowsTheMonitorToAnotherDpi) {
  // What the system sends when the window moves to a monitor of another DPI
  // (Wine has one DPI for all: the message is sent here by hand).
  HWND window = HwndOf(form.window);
  const int other = dpi == 192 ? 96 : 192;
  for (int to : {other, dpi}) {
    SCOPED_TRACE(to);
    RECT suggested{Scaled(50, to), Scaled(50, to), Scaled(50 + 700, to), Scaled(50 + 455, to)};
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
    test::Settle(100);
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, suggested.left);
    EXPECT_EQ(r.right - r.left, suggested.right - suggested.left);
    ExpectLayoutAt(form, to);
    EXPECT_EQ(form.搜索BN.node()->normal->Width(), Scaled(82, to));
    LOGFONTW font{};
    GetObjectW(ui::win32::FontOf(*form.提示标签.node()), sizeof font, &font);
    EXPECT_EQ(font.lfHeight, -Scaled(12, to));
  }
}

}  // namespace
}  // namespace vexo
