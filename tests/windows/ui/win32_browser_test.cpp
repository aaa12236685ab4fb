// How the browser's events are read: the control calls our site's Invoke
// with its arguments last first, by reference. Under Wine no browser engine
// raises them, so the site is called here as the control would call it.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h
#include <exdispid.h>
#include <mshtmhst.h>

#include <string>

#include "ui/win32/browser_host.h"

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

HRESULT Raise(IDispatch* site, DISPID id, VARIANT* args, UINT count) {
  DISPPARAMS params{args, nullptr, count, 0};
  return site->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
}

TEST(Win32BrowserSite, StatusTextArrivesWhole) {
  std::wstring seen = L"none";
  BrowserEvents events;
  events.statusText = [&](const std::wstring& text) { seen = text; };
  IDispatch* site = CreateBrowserSite(nullptr, events);
  VARIANT arg;
  arg.vt = VT_BSTR;
  arg.bstrVal = SysAllocString(L"完成");
  EXPECT_EQ(Raise(site, DISPID_STATUSTEXTCHANGE, &arg, 1), S_OK);
  EXPECT_EQ(seen, L"完成");
  SysFreeString(arg.bstrVal);
  site->Release();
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
    events.newWindow = [&](IDispatch** target, bool* cancel) {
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
    // Arguments last first: [0] the cancel flag, [1] the out browser.
    VARIANT args[2];
    args[0].vt = VT_BYREF | VT_BOOL;
    args[0].pboolVal = &cancel;
    args[1].vt = VT_BYREF | VT_DISPATCH;
    args[1].ppdispVal = &out;
    EXPECT_EQ(Raise(site, DISPID_NEWWINDOW2, args, 2), S_OK);
    EXPECT_EQ(out, c.giveTarget ? static_cast<IDispatch*>(&given) : static_cast<IDispatch*>(&previous));
    EXPECT_EQ(previous.refs, c.giveTarget ? 0u : 1u);
    EXPECT_EQ(given.refs, c.giveTarget ? 2u : 1u);
    EXPECT_EQ(cancel, c.cancel ? VARIANT_TRUE : VARIANT_FALSE);
    site->Release();
  }
}

TEST(Win32BrowserSite, MalformedEventArgumentsAreIgnored) {
  bool called = false;
  BrowserEvents events;
  events.newWindow = [&](IDispatch**, bool*) { called = true; };
  events.statusText = [&](const std::wstring&) { called = true; };
  IDispatch* site = CreateBrowserSite(nullptr, events);
  VARIANT args[2];
  args[0].vt = VT_I4;
  args[0].lVal = 1;
  args[1].vt = VT_I4;
  args[1].lVal = 2;
  Raise(site, DISPID_NEWWINDOW2, args, 2);
  Raise(site, DISPID_NEWWINDOW2, args, 0);
  Raise(site, DISPID_STATUSTEXTCHANGE, args, 1);
  EXPECT_FALSE(called);
  EXPECT_EQ(Raise(site, 12345, args, 0), DISP_E_MEMBERNOTFOUND);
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
