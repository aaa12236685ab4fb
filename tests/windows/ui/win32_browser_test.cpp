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

using test::FakeApplication;
using test::RaiseBeforeNavigate2;
using test::RaiseDocumentComplete;
using test::RaiseEvent;
using test::RaiseNewWindow2;
using test::RaiseNewWindow3;
using test::RaiseStatusText;

TEST(Win32BrowserSite, StatusTextArrivesWholeInGbk) {
  // A starting value no event sends, so that a handler that is never called fails the check below.
  std::string seen = "none";
  BrowserEvents events;
  events.statusText = [&](const std::string& text) { seen = text; };
  ui::win32::EngineProbe probe;
  probe.chineseDisplay = true;
  IDispatch* site = CreateBrowserSite(nullptr, events, probe);
  EXPECT_EQ(RaiseStatusText(site, L"正在打开网页 http://127.0.0.1/"), S_OK);
  EXPECT_EQ(seen, "正在打开网页 http://127.0.0.1/");
  // Gives back the reference that creating the site handed out. The handler refers to locals of
  // this test, so no event may be raised on the site once they are gone.
  site->Release();
}

// How the site reads the engine: a Chinese engine's texts pass as they are,
// idle or not; another engine's end-of-load text is the first it reports
// while idle after the control's own DocumentComplete (a frame's does not
// count), and arrives as "完成"; the control's BeforeNavigate2 hands on what
// waits.
TEST(Win32BrowserSite, TheEndOfLoadTextArrivesAsDoneOnAnyLanguage) {
  // Only their addresses matter here: the probe below tells the control's own document from a
  // frame's by comparing pointers.
  FakeApplication control, frame;
  struct Step {
    // Chooses the event to raise: StatusTextChange, DocumentComplete or BeforeNavigate2.
    enum { kStatus, kComplete, kNavigate } kind;
    // Null for the other two kinds, which read browser instead.
    const wchar_t* text;  // the status text
    bool idle;            // the engine is idle when the event comes
    IDispatch* browser;   // the document's (or navigating) browser
  };
  struct Case {
    const char* name;
    bool chinese;
    std::vector<Step> steps;
    std::vector<std::string> heard;
  };
  // In the English case the "Done" before DocumentComplete comes while the engine is busy, so it
  // is not yet known as the end-of-load text. The idle "Done" after it settles that, and the
  // earlier one, which waited, arrives as "完成" too: five texts go in and five come out, with only
  // "Done" changed. In the last case two texts go in but one is heard, since the second is still
  // waiting when the steps end.
  const std::vector<Case> cases = {
      {"Chinese: every text, idle or not",
       true,
       {{Step::kStatus, L"正在打开网页 http://127.0.0.1/", false, nullptr},
        {Step::kStatus, L"完成", false, nullptr},
        {Step::kComplete, nullptr, true, &control},
        {Step::kStatus, L"完成", true, nullptr},
        {Step::kStatus, L"http://127.0.0.1/link", true, nullptr}},
       {"正在打开网页 http://127.0.0.1/", "完成", "完成", "http://127.0.0.1/link"}},
      {"English",
       false,
       {{Step::kStatus, L"Opening page http://127.0.0.1/...", false, nullptr},
        {Step::kStatus, L"Done", false, nullptr},
        {Step::kComplete, nullptr, true, &control},
        {Step::kStatus, L"Done", true, nullptr},
        {Step::kStatus, L"http://127.0.0.1/link", true, nullptr},
        {Step::kStatus, L"Done", true, nullptr}},
       {"Opening page http://127.0.0.1/...", "完成", "完成", "http://127.0.0.1/link", "完成"}},
      {"German, a frame's document first",
       false,
       {{Step::kComplete, nullptr, false, &frame},
        {Step::kStatus, L"Fertig", true, nullptr},
        {Step::kComplete, nullptr, true, &control},
        {Step::kStatus, L"Fertig", true, nullptr}},
       {"完成", "完成"}},
      {"a frame's navigation does not hand on what waits; the control's does",
       false,
       {{Step::kStatus, L"Opening page http://127.0.0.1/...", false, nullptr},
        {Step::kNavigate, nullptr, false, &frame},
        {Step::kNavigate, nullptr, false, &control},
        {Step::kStatus, L"Opening page http://127.0.0.1/b...", false, nullptr}},
       {"Opening page http://127.0.0.1/..."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> heard;
    // Declared outside the step loop because the probe reads it by reference at the moment the
    // site asks.
    bool idle = false;
    BrowserEvents events;
    events.statusText = [&](const std::string& text) { heard.push_back(text); };
    ui::win32::EngineProbe probe;
    probe.idle = [&] { return idle; };
    // Stands for the question whether a document belongs to the control itself; the frame's answer
    // is false.
    probe.topLevel = [&](IDispatch* document) { return document == &control; };
    probe.chineseDisplay = c.chinese;
    IDispatch* site = CreateBrowserSite(nullptr, events, probe);
    for (const Step& step : c.steps) {
      // Set before the event is raised, so that the probe answers for this step and not the one
      // before.
      idle = step.idle;
      if (step.kind == Step::kStatus) {
        EXPECT_EQ(RaiseStatusText(site, step.text), S_OK);
      } else if (step.kind == Step::kComplete) {
        EXPECT_EQ(RaiseDocumentComplete(site, step.browser), S_OK);
      } else {
        EXPECT_EQ(RaiseBeforeNavigate2(site, step.browser), S_OK);
      }
    }
    // Compared only after the last step, because a text may wait through several events before the
    // handler gets it.
    EXPECT_EQ(heard, c.heard);
    site->Release();
  }
}

TEST(Win32BrowserSite, NewWindowHandsTheOutBrowserAndTheCancelFlag) {
  // The first is the browser already in the out argument, the second the one the handler may put
  // in its place.
  FakeApplication previous, given;
  struct Case {
    bool giveTarget;
    bool cancel;
  };
  // Three outcomes: the handler supplies a browser, leaves everything alone, or cancels the
  // window.
  for (const Case& c : {Case{true, false}, Case{false, false}, Case{false, true}}) {
    SCOPED_TRACE(c.giveTarget ? "target" : c.cancel ? "cancel" : "default course");
    // The objects outlive the rounds, so their counts start again from 1 to keep the sums below
    // the same for each case.
    previous.refs = given.refs = 1;
    BrowserEvents events;
    events.newWindow = [&](const std::wstring& url, IDispatch** target, bool* cancel) {
      // NewWindow2 carries no address, so the handler gets an empty one.
      EXPECT_EQ(url, L"");
      EXPECT_EQ(*target, &previous);
      EXPECT_FALSE(*cancel);
      // The swap keeps COM's rule for an in-out pointer: release the reference that came in, and
      // add one for the pointer that goes out.
      if (c.giveTarget) {
        (*target)->Release();
        given.AddRef();
        *target = &given;
      }
      *cancel = c.cancel;
    };
    IDispatch* site = CreateBrowserSite(nullptr, events);
    // Starts non-null, so the test can see that the handler is given the caller's own value and
    // that it survives when no target is set.
    IDispatch* out = &previous;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    EXPECT_EQ(RaiseNewWindow2(site, &out, &cancel), S_OK);
    EXPECT_EQ(out, c.giveTarget ? static_cast<IDispatch*>(&given) : static_cast<IDispatch*>(&previous));
    // With a target, previous goes from 1 to 0 and given from 1 to 2; otherwise both stay at 1. A
    // site that added or dropped a reference of its own would upset these sums.
    EXPECT_EQ(previous.refs, c.giveTarget ? 0u : 1u);
    EXPECT_EQ(given.refs, c.giveTarget ? 2u : 1u);
    // VARIANT_TRUE is -1, not 1, so the handler's bool has to be converted on its way out.
    EXPECT_EQ(cancel, c.cancel ? VARIANT_TRUE : VARIANT_FALSE);
    site->Release();
  }
}

// NewWindow3 carries the new window's address; an engine that raises both
// events raises them for one request, which is handled once.
TEST(Win32BrowserSite, NewWindowThreeAndTwoMakeOneRequest) {
  // Shared by all the cases through the lambdas below. The handler here never writes to them, so
  // each event starts with no browser and no cancel.
  IDispatch* out = nullptr;
  VARIANT_BOOL cancel = VARIANT_FALSE;
  const auto raise2 = [&](IDispatch* site) { EXPECT_EQ(RaiseNewWindow2(site, &out, &cancel), S_OK); };
  const auto raise3 = [&](IDispatch* site, const wchar_t* url) {
    EXPECT_EQ(RaiseNewWindow3(site, url, &out, &cancel), S_OK);
  };
  struct Engine {
    const char* name;
    // Raises the events of two separate window requests, in the order this kind of engine would.
    std::function<void(IDispatch*)> raiseTwoRequests;
    std::vector<std::wstring> requests;
  };
  // The first event of a pair decides the address: NewWindow2 first gives an empty one, and the
  // address in the NewWindow3 after it is not reported. The same event twice in a row is two
  // requests, so the cases with one kind of event still expect two entries.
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
    // A new site for each engine, so that no half of a pair remembered from the last case can
    // swallow an event of this one.
    IDispatch* site = CreateBrowserSite(nullptr, events);
    engine.raiseTwoRequests(site);
    EXPECT_EQ(requests, engine.requests);
    site->Release();
  }
}

// Wrong types and short argument lists must reach neither handler; what Invoke returns for them is
// left open.
TEST(Win32BrowserSite, MalformedEventArgumentsAreIgnored) {
  bool called = false;
  BrowserEvents events;
  events.newWindow = [&](const std::wstring&, IDispatch**, bool*) { called = true; };
  events.statusText = [&](const std::string&) { called = true; };
  IDispatch* site = CreateBrowserSite(nullptr, events);
  // Integers where the events carry strings, objects or references; a site that skipped the type
  // check would use 1 or 2 as a pointer.
  VARIANT args[2];
  args[0].vt = VT_I4;
  args[0].lVal = 1;
  args[1].vt = VT_I4;
  args[1].lVal = 2;
  RaiseEvent(site, DISPID_NEWWINDOW2, args, 2);
  // The count is 0 although the array has contents, so the site has to go by the count.
  RaiseEvent(site, DISPID_NEWWINDOW2, args, 0);
  // Two arguments where NewWindow3 has five; the BeforeNavigate2 below likewise gets two of its
  // seven.
  RaiseEvent(site, DISPID_NEWWINDOW3, args, 2);
  RaiseEvent(site, DISPID_DOCUMENTCOMPLETE, args, 2);
  RaiseEvent(site, DISPID_BEFORENAVIGATE2, args, 2);
  RaiseEvent(site, DISPID_STATUSTEXTCHANGE, args, 1);
  EXPECT_FALSE(called);
  // An event id the site does not handle gets the standard answer of IDispatch for an unknown
  // member.
  EXPECT_EQ(RaiseEvent(site, 12345, args, 0), DISP_E_MEMBERNOTFOUND);
  site->Release();
}

TEST(Win32BrowserSite, DocumentContextMenuFollowsTheHandler) {
  for (bool allow : {false, true}) {
    BrowserEvents events;
    events.contextMenu = [&] { return allow; };
    IDispatch* site = CreateBrowserSite(nullptr, events);
    IDocHostUIHandler* ui = nullptr;
    // Stops the test on failure, since ui would still be null and is used below. Success adds a
    // reference, which is why ui and site are each released.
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
