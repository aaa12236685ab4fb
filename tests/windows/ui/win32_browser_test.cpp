// How the browser's events are read: the control calls our site's Invoke
// with its arguments last first, by reference. Under Wine no browser engine
// raises them, so the site is called here as the control would call it.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h
#include <exdispid.h>
#include <mshtmhst.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/win32/browser_host.h"
#include "windows/ui/browser_events.h"

namespace vexo {
namespace {

using ui::win32::BrowserEvents;
using ui::win32::CreateBrowserSite;

// A stand-in for a browser's application object, counting its references.
// COM interfaces have no virtual destructors by design.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
struct FakeApplication : IDispatch {
  ULONG refs = 1;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }
};
#pragma GCC diagnostic pop

using test::RaiseEvent;
using test::RaiseNewWindow2;
using test::RaiseNewWindow3;
using test::RaiseStatusText;

HRESULT RaiseDocumentComplete(IDispatch* site, IDispatch* document) {
  VARIANT args[2];
  VARIANT address;
  address.vt = VT_BSTR;
  address.bstrVal = SysAllocString(L"http://127.0.0.1/playapi.php");
  args[0].vt = VT_BYREF | VT_VARIANT;
  args[0].pvarVal = &address;
  args[1].vt = VT_DISPATCH;
  args[1].pdispVal = document;
  const HRESULT result = RaiseEvent(site, DISPID_DOCUMENTCOMPLETE, args, 2);
  SysFreeString(address.bstrVal);
  return result;
}

TEST(Win32BrowserSite, StatusTextArrivesWhole) {
  std::wstring seen = L"none";
  BrowserEvents events;
  events.statusText = [&](const std::wstring& text) { seen = text; };
  IDispatch* site = CreateBrowserSite(nullptr, events);
  EXPECT_EQ(RaiseStatusText(site, L"正在打开网页 http://127.0.0.1/"), S_OK);
  EXPECT_EQ(seen, L"正在打开网页 http://127.0.0.1/");
  site->Release();
}

// One finished top-level document gives one "完成", whatever the engine says
// itself at the end: the engine's texts while idle, and its own "完成", are
// dropped; frames' documents add nothing.
TEST(Win32BrowserSite, TheEndOfADocumentIsOneDoneOnAnyLanguage) {
  FakeApplication control, frame;
  struct Step {
    enum { kStatus, kComplete } kind;
    const wchar_t* text;  // the status text
    bool idle;            // the engine is idle when the text comes
    IDispatch* document;  // the completed document's browser
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::wstring> heard;
  };
  const std::vector<Case> cases = {
      {"Chinese system: done text after the event",
       {{Step::kStatus, L"正在打开网页 http://127.0.0.1/", false, nullptr},
        {Step::kComplete, nullptr, false, &control},
        {Step::kStatus, L"完成", true, nullptr}},
       {L"正在打开网页 http://127.0.0.1/", L"完成"}},
      {"Chinese system: done text before the event, engine still busy",
       {{Step::kStatus, L"完成", false, nullptr}, {Step::kComplete, nullptr, false, &control}},
       {L"完成"}},
      {"English system",
       {{Step::kStatus, L"Opening page http://127.0.0.1/...", false, nullptr},
        {Step::kComplete, nullptr, false, &control},
        {Step::kStatus, L"Done", true, nullptr}},
       {L"Opening page http://127.0.0.1/...", L"完成"}},
      {"German system, a frame first",
       {{Step::kStatus, L"Seite wird geöffnet...", false, nullptr},
        {Step::kComplete, nullptr, false, &frame},
        {Step::kComplete, nullptr, false, &control},
        {Step::kStatus, L"Fertig", true, nullptr}},
       {L"Seite wird geöffnet...", L"完成"}},
      {"three documents in a row",
       {{Step::kComplete, nullptr, false, &control},
        {Step::kStatus, L"完成", true, nullptr},
        {Step::kComplete, nullptr, false, &control},
        {Step::kStatus, L"Done", true, nullptr},
        {Step::kComplete, nullptr, false, &control}},
       {L"完成", L"完成", L"完成"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::wstring> heard;
    bool idle = false;
    BrowserEvents events;
    events.statusText = [&](const std::wstring& text) { heard.push_back(text); };
    ui::win32::EngineProbe probe;
    probe.idle = [&] { return idle; };
    probe.topLevel = [&](IDispatch* document) { return document == &control; };
    IDispatch* site = CreateBrowserSite(nullptr, events, probe);
    for (const Step& step : c.steps) {
      idle = step.idle;
      if (step.kind == Step::kStatus) {
        EXPECT_EQ(RaiseStatusText(site, step.text), S_OK);
      } else {
        EXPECT_EQ(RaiseDocumentComplete(site, step.document), S_OK);
      }
    }
    EXPECT_EQ(heard, c.heard);
    site->Release();
  }
}

TEST(Win32BrowserSite, NewWindowHandsTheOutBrowserAndTheCancelFlag) {
  FakeApplication previous, given;
  struct Case {
    bool giveTarget;
    bool cancel;
  };
  for (const Case& c : {Case{true, false}, Case{false, false}, Case{false, true}}) {
    SCOPED_TRACE(c.giveTarget ? "target" : c.cancel ? "cancel" : "default course");
    previous.refs = given.refs = 1;
    BrowserEvents events;
    events.newWindow = [&](const std::wstring& url, IDispatch** target, bool* cancel) {
      EXPECT_EQ(url, L"");
      EXPECT_EQ(*target, &previous);
      EXPECT_FALSE(*cancel);
      if (c.giveTarget) {
        (*target)->Release();
        given.AddRef();
        *target = &given;
      }
      *cancel = c.cancel;
    };
    IDispatch* site = CreateBrowserSite(nullptr, events);
    IDispatch* out = &previous;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    EXPECT_EQ(RaiseNewWindow2(site, &out, &cancel), S_OK);
    EXPECT_EQ(out, c.giveTarget ? static_cast<IDispatch*>(&given) : static_cast<IDispatch*>(&previous));
    EXPECT_EQ(previous.refs, c.giveTarget ? 0u : 1u);
    EXPECT_EQ(given.refs, c.giveTarget ? 2u : 1u);
    EXPECT_EQ(cancel, c.cancel ? VARIANT_TRUE : VARIANT_FALSE);
    site->Release();
  }
}

// NewWindow3 carries the new window's address; an engine that raises both
// events raises them for one request, which is handled once.
TEST(Win32BrowserSite, NewWindowThreeAndTwoMakeOneRequest) {
  IDispatch* out = nullptr;
  VARIANT_BOOL cancel = VARIANT_FALSE;
  const auto raise2 = [&](IDispatch* site) { EXPECT_EQ(RaiseNewWindow2(site, &out, &cancel), S_OK); };
  const auto raise3 = [&](IDispatch* site, const wchar_t* url) {
    EXPECT_EQ(RaiseNewWindow3(site, url, &out, &cancel), S_OK);
  };
  struct Engine {
    const char* name;
    std::function<void(IDispatch*)> raiseTwoRequests;
    std::vector<std::wstring> requests;
  };
  const std::vector<Engine> engines = {
      {"NewWindow3 only",
       [&](IDispatch* site) {
         raise3(site, L"http://127.0.0.1/ad1.html");
         raise3(site, L"http://127.0.0.1/ad2.html");
       },
       {L"http://127.0.0.1/ad1.html", L"http://127.0.0.1/ad2.html"}},
      {"NewWindow2 only",
       [&](IDispatch* site) {
         raise2(site);
         raise2(site);
       },
       {L"", L""}},
      {"NewWindow2, then NewWindow3",
       [&](IDispatch* site) {
         raise2(site);
         raise3(site, L"http://127.0.0.1/ad1.html");
         raise2(site);
         raise3(site, L"http://127.0.0.1/ad2.html");
       },
       {L"", L""}},
      {"NewWindow3, then NewWindow2",
       [&](IDispatch* site) {
         raise3(site, L"http://127.0.0.1/ad1.html");
         raise2(site);
         raise3(site, L"http://127.0.0.1/ad2.html");
         raise2(site);
       },
       {L"http://127.0.0.1/ad1.html", L"http://127.0.0.1/ad2.html"}},
  };
  for (const Engine& engine : engines) {
    SCOPED_TRACE(engine.name);
    std::vector<std::wstring> requests;
    BrowserEvents events;
    events.newWindow = [&](const std::wstring& url, IDispatch**, bool*) { requests.push_back(url); };
    IDispatch* site = CreateBrowserSite(nullptr, events);
    engine.raiseTwoRequests(site);
    EXPECT_EQ(requests, engine.requests);
    site->Release();
  }
}

TEST(Win32BrowserSite, MalformedEventArgumentsAreIgnored) {
  bool called = false;
  BrowserEvents events;
  events.newWindow = [&](const std::wstring&, IDispatch**, bool*) { called = true; };
  events.statusText = [&](const std::wstring&) { called = true; };
  IDispatch* site = CreateBrowserSite(nullptr, events);
  VARIANT args[2];
  args[0].vt = VT_I4;
  args[0].lVal = 1;
  args[1].vt = VT_I4;
  args[1].lVal = 2;
  RaiseEvent(site, DISPID_NEWWINDOW2, args, 2);
  RaiseEvent(site, DISPID_NEWWINDOW2, args, 0);
  RaiseEvent(site, DISPID_NEWWINDOW3, args, 2);
  RaiseEvent(site, DISPID_DOCUMENTCOMPLETE, args, 2);
  RaiseEvent(site, DISPID_STATUSTEXTCHANGE, args, 1);
  EXPECT_FALSE(called);
  EXPECT_EQ(RaiseEvent(site, 12345, args, 0), DISP_E_MEMBERNOTFOUND);
  site->Release();
}

TEST(Win32BrowserSite, DocumentContextMenuFollowsTheHandler) {
  for (bool allow : {false, true}) {
    BrowserEvents events;
    events.contextMenu = [&] { return allow; };
    IDispatch* site = CreateBrowserSite(nullptr, events);
    IDocHostUIHandler* ui = nullptr;
    ASSERT_EQ(site->QueryInterface(IID_IDocHostUIHandler, reinterpret_cast<void**>(&ui)), S_OK);
    POINT at{0, 0};
    // S_OK: the host has dealt with the menu, so the browser shows none.
    EXPECT_EQ(ui->ShowContextMenu(0, &at, nullptr, nullptr), allow ? S_FALSE : S_OK);
    ui->Release();
    site->Release();
  }
}

}  // namespace
}  // namespace vexo
