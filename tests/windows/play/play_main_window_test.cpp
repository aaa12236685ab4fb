// Playback on the real main window: the play actions navigate the real
// browser host (its window text reads back the address), and the browsers'
// events are raised through the object the control would call
// (DWebBrowserEvents2, IDocHostUIHandler). Under Wine no engine raises them,
// and a copy has no application object to hand over: the request then takes
// its default course, but the hidden host window and its timer are real.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h
#include <exdispid.h>
#include <mshtmhst.h>

#include <chrono>
#include <string>

#include "app/form/popup_host_window.h"
#include "app/globals.h"
#include "app/main_window.h"
#include "page_loads.h"
#include "platform/codepage.h"
#include "play/play_bind.h"
#include "play/play_routing.h"
#include "play/popup_catch.h"
#include "program/navigation.h"
#include "ui/browser_status.h"
#include "ui/win32/browser_host.h"
#include "ui/win32/node.h"
#include "ui/window_thread.h"
#include "web/encoding.h"
#include "windows/ui/browser_events.h"
#include "windows/ui/win32_test_support.h"

namespace vexo {
namespace {

using test::HwndOf;

std::wstring Wide(const std::string& gbk) {
  const std::u16string wide = platform::MultiByteToWide(platform::kCodePageGbk, gbk);
  return std::wstring(wide.begin(), wide.end());
}

std::wstring WindowText(HWND hwnd) {
  wchar_t text[2048] = {};
  GetWindowTextW(hwnd, text, 2048);
  return text;
}

// The object that receives the browser's events, as the control holds it.
IDispatch* SinkOf(ui::WebBrowser& browser) {
  auto* node = static_cast<ui::win32::Node*>(browser.node());
  return node && node->browser ? node->browser->EventSink() : nullptr;
}

void RaiseStatus(ui::WebBrowser& browser, const wchar_t* text) {
  IDispatch* sink = SinkOf(browser);
  ASSERT_NE(sink, nullptr);
  EXPECT_EQ(test::RaiseStatusText(sink, text), S_OK);
  sink->Release();
}

struct NewWindowAnswer {
  IDispatch* target = nullptr;
  VARIANT_BOOL cancel = VARIANT_FALSE;
};

NewWindowAnswer RaiseNewWindow3(ui::WebBrowser& browser, const wchar_t* url) {
  NewWindowAnswer answer;
  IDispatch* sink = SinkOf(browser);
  EXPECT_NE(sink, nullptr);
  if (!sink) return answer;
  EXPECT_EQ(test::RaiseNewWindow3(sink, url, &answer.target, &answer.cancel), S_OK);
  sink->Release();
  return answer;
}

class Win32Playback : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(ui::InitWindowThread());
    InitGlobals();
    BindNavigation();
    BindPlayHandlers(MainForm());
    ASSERT_TRUE(MainForm().Load());
  }
  void SetUp() override {
    // No pop-up host of an earlier case is left.
    test::Settle(1200);
  }

  static void PressPlay(const std::string& address) {
    MainWindow& form = MainForm();
    form.云播地址框.SetText(address);
    SendMessageW(HwndOf(form.云播BN), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(HwndOf(form.云播BN), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  }
};

TEST_F(Win32Playback, ThePastedLinkGoesToTheBrowserAndItsStatusTextsAreGathered) {
  MainWindow& form = MainForm();
  PressPlay("magnet:?xt=urn:btih:AB12&dn=流浪 地球");
  const std::string sent = PlayApiUrl() + UrlEncode("magnet:?xt=urn:btih:AB12&dn=流浪 地球");
  EXPECT_EQ(WindowText(HwndOf(form.正在播放浏览器)), Wide(sent));
  EXPECT_EQ(form.正在播放浏览器.Address(), sent);
  EXPECT_EQ(form.A高级选择夹.CurrentPage(), kPageNowPlaying);
  EXPECT_TRUE(IsWindowVisible(HwndOf(form.载入图片框)));
  EXPECT_FALSE(IsWindowVisible(HwndOf(form.正在播放浏览器)));
  EXPECT_TRUE(IsWindowVisible(HwndOf(form.正在播放BN)));

  // The texts reach the page through the host's own site, which asks the
  // engine (none here, so never idle): on a Chinese display language in GBK
  // exactly as reported, "完成" included; on another they wait for the end
  // of a load that never comes (the table below raises whole loads).
  RaiseStatus(form.正在播放浏览器, L"正在打开网页 http://127.0.0.1/");
  RaiseStatus(form.正在播放浏览器, L"完成");
  EXPECT_EQ(form.判断状态.Text(),
            ui::win32::ChineseDisplayLanguage() ? "正在打开网页 http://127.0.0.1/完成" : "");
  EXPECT_EQ(Wide(form.判断状态.Text()), WindowText(HwndOf(form.判断状态)));
  EXPECT_TRUE(IsWindowVisible(HwndOf(form.载入图片框)));
}

std::wstring WideOfUtf8(const std::string& utf8) {
  const std::u16string wide = platform::MultiByteToWide(platform::kCodePageUtf8, utf8);
  return std::wstring(wide.begin(), wide.end());
}

// Each row of the page-load table (tests/integration/play/page_loads.txt):
// after a play from the address box, the events are raised through the
// browser site's DWebBrowserEvents2 interface, in the row's display language,
// the site asking a stand-in engine whose ready state follows the events as
// documented; the real 正在播放浏览器 is shown after the step the row names.
TEST_F(Win32Playback, EveryPageLoadOfTheTableShowsTheBrowserWhereTheRowSays) {
  std::string error;
  const auto rows = page_loads::ReadPageLoads(
      std::string(VEXO_SOURCE_DIR) + "/tests/integration/play/page_loads.txt", &error);
  ASSERT_TRUE(rows) << error;
  ASSERT_FALSE(rows->empty());
  MainWindow& form = MainForm();
  const HWND browserWindow = HwndOf(form.正在播放浏览器);
  for (const page_loads::PageLoad& row : *rows) {
    SCOPED_TRACE(row.name);
    PressPlay("http://127.0.0.1/movie.mp4");
    ASSERT_FALSE(IsWindowVisible(browserWindow));
    const std::string address = form.正在播放浏览器.Address();

    test::FakeApplication control, frame;  // the engine's browsers as its events name them
    ui::EngineReadiness engine;
    ui::win32::BrowserEvents events;
    events.statusText = [&](const std::string& text) { form.正在播放浏览器.onStatusTextChange(text); };
    ui::win32::EngineProbe probe;
    probe.idle = [&] { return engine.Idle(); };
    probe.topLevel = [&](IDispatch* browser) { return browser == &control; };
    probe.chineseDisplay = row.Chinese();
    IDispatch* site = ui::win32::CreateBrowserSite(browserWindow, events, probe);

    int shownAfter = 0;
    for (size_t i = 0; i < row.steps.size(); ++i) {
      const page_loads::Step& step = row.steps[i];
      SCOPED_TRACE(step.line);
      HRESULT raised = S_OK;
      switch (step.kind) {
        case page_loads::StepKind::Status:
          raised =
              test::RaiseStatusText(site, WideOfUtf8(page_loads::WithAddress(step.text, address)).c_str());
          break;
        case page_loads::StepKind::BeforeNavigate:
          engine.NavigationStarted();
          raised = test::RaiseBeforeNavigate2(site, &control);
          break;
        case page_loads::StepKind::DownloadBegin:
          engine.DownloadBegin();
          test::RaiseEvent(site, DISPID_DOWNLOADBEGIN, nullptr, 0);
          break;
        case page_loads::StepKind::DownloadComplete:
          engine.DownloadComplete();
          test::RaiseEvent(site, DISPID_DOWNLOADCOMPLETE, nullptr, 0);
          break;
        case page_loads::StepKind::NavigateComplete:
          test::RaiseNavigateComplete2(site, &control);
          break;
        case page_loads::StepKind::FrameComplete:
        case page_loads::StepKind::DocumentComplete: {
          const bool top = step.kind == page_loads::StepKind::DocumentComplete;
          engine.DocumentComplete(top);
          raised = test::RaiseDocumentComplete(site, top ? &control : &frame);
          break;
        }
      }
      EXPECT_EQ(raised, S_OK);
      if (shownAfter == 0 && IsWindowVisible(browserWindow)) shownAfter = static_cast<int>(i) + 1;
    }
    EXPECT_EQ(shownAfter, row.revealAfter) << "0: never shown";
    EXPECT_EQ(IsWindowVisible(HwndOf(form.载入图片框)) != FALSE, row.revealAfter == 0);
    site->Release();
  }
}

TEST_F(Win32Playback, ACloudFileShowsTheBrowserAtOnce) {
  MainWindow& form = MainForm();
  form.视频列表框.InsertRows(0, {{"10001", "a b.mp4", "0GB", "/movies/a b.mp4", "0f1e"}});
  form.视频列表框.SetSelection(0);
  PlayCloudVideo();
  const std::string sent = CloudPlayerUrl() + "%2Fmovies%2Fa%20b.mp4&md5=0f1e";
  EXPECT_EQ(WindowText(HwndOf(form.正在播放浏览器)), Wide(sent));
  EXPECT_TRUE(IsWindowVisible(HwndOf(form.正在播放浏览器)));
  EXPECT_FALSE(IsWindowVisible(HwndOf(form.载入图片框)));
  RaiseStatus(form.正在播放浏览器, L"正在打开网页");
  EXPECT_EQ(form.判断状态.Text(), "");
  // Way "1": a new window is left to the browser; nothing is caught.
  const int before = PopupCount;
  const NewWindowAnswer answer = RaiseNewWindow3(form.正在播放浏览器, L"http://127.0.0.1/ad.html");
  EXPECT_EQ(PopupCount, before);
  EXPECT_FALSE(PopupHostForm().Loaded());
  EXPECT_EQ(answer.target, nullptr);
  EXPECT_EQ(answer.cancel, VARIANT_FALSE);
  form.视频列表框.Clear();
}

TEST_F(Win32Playback, PopUpsGoToAHiddenHostThatItsTimerDestroys) {
  MainWindow& form = MainForm();
  PressPlay("http://127.0.0.1/movie.mp4");
  const int before = PopupCount;
  // The host is made by the first request: its life is measured from before it.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 3; ++i) {
    const NewWindowAnswer answer = RaiseNewWindow3(form.正在播放浏览器, L"http://127.0.0.1/ad.html");
    EXPECT_EQ(answer.cancel, VARIANT_FALSE) << "the request is not cancelled";
  }
  ASSERT_TRUE(PopupHostForm().Loaded());
  const HWND host = HwndOf(PopupHostForm().window);
  ASSERT_TRUE(IsWindow(host));
  EXPECT_EQ(PopupCount, before + 3);
  for (int slot = before; slot < before + 3; ++slot) {
    ASSERT_TRUE(PopupBrowsers[static_cast<size_t>(slot)]);
    const HWND copy = HwndOf(*PopupBrowsers[static_cast<size_t>(slot)]);
    EXPECT_EQ(GetAncestor(copy, GA_ROOT), host) << "every copy lies on the host window";
  }
  EXPECT_EQ(PopupHostForm().时钟1.Interval(), kPopupHostLifetimeMs);

  // Never visible while it lives; gone, with its copies, after its 800 ms
  // (measured with generous margins, the window thread busy or not).
  bool everVisible = false;
  while (IsWindow(host) && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
    everVisible = everVisible || IsWindowVisible(host);
    test::Settle(20);
  }
  const auto lived =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_FALSE(everVisible);
  EXPECT_FALSE(IsWindow(host));
  EXPECT_GE(lived.count(), 600);
  EXPECT_FALSE(PopupHostForm().Loaded());
  for (int slot = before; slot < before + 3; ++slot)
    EXPECT_FALSE(PopupBrowsers[static_cast<size_t>(slot)]->Exists());
}

TEST_F(Win32Playback, NoBrowserOfTheMainWindowShowsItsContextMenu) {
  MainWindow& form = MainForm();
  for (ui::WebBrowser* browser :
       {&form.正在播放浏览器, &form.电视直播浏览, &form.右侧广告浏览器, &form.网页公告区}) {
    IDispatch* sink = SinkOf(*browser);
    ASSERT_NE(sink, nullptr);
    IDocHostUIHandler* ui = nullptr;
    ASSERT_EQ(sink->QueryInterface(IID_IDocHostUIHandler, reinterpret_cast<void**>(&ui)), S_OK);
    POINT at{10, 10};
    EXPECT_EQ(ui->ShowContextMenu(0, &at, nullptr, nullptr), S_OK)
        << "S_OK: the host dealt with it, none shown";
    ui->Release();
    sink->Release();
  }
}

}  // namespace
}  // namespace vexo
