// Raising a browser's events as the control does: through the site's
// IDispatch (DWebBrowserEvents2), arguments last first, out values by reference.
#pragma once

#include <windows.h>
// after windows.h
#include <exdispid.h>

namespace vexo::test {

// A stand-in for a browser's application object (the control, a frame, a
// copy), counting its references. COM interfaces have no virtual destructors
// by design.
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

inline HRESULT RaiseEvent(IDispatch* sink, DISPID id, VARIANT* args, UINT count) {
  DISPPARAMS params{args, nullptr, count, 0};
  return sink->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
}

inline HRESULT RaiseStatusText(IDispatch* sink, const wchar_t* text) {
  VARIANT arg;
  arg.vt = VT_BSTR;
  arg.bstrVal = SysAllocString(text);
  const HRESULT result = RaiseEvent(sink, DISPID_STATUSTEXTCHANGE, &arg, 1);
  SysFreeString(arg.bstrVal);
  return result;
}

inline HRESULT RaiseNewWindow2(IDispatch* sink, IDispatch** target, VARIANT_BOOL* cancel) {
  VARIANT args[2];
  args[0].vt = VT_BYREF | VT_BOOL;
  args[0].pboolVal = cancel;
  args[1].vt = VT_BYREF | VT_DISPATCH;
  args[1].ppdispVal = target;
  return RaiseEvent(sink, DISPID_NEWWINDOW2, args, 2);
}

// Events that name a browser and an address: [1] the browser (the control,
// or one of its frames), [0] the address by reference.
inline HRESULT RaiseWithBrowser(IDispatch* sink, DISPID id, IDispatch* browser) {
  VARIANT args[2];
  VARIANT address;
  address.vt = VT_BSTR;
  address.bstrVal = SysAllocString(L"http://127.0.0.1/playapi.php");
  args[0].vt = VT_BYREF | VT_VARIANT;
  args[0].pvarVal = &address;
  args[1].vt = VT_DISPATCH;
  args[1].pdispVal = browser;
  const HRESULT result = RaiseEvent(sink, id, args, 2);
  SysFreeString(address.bstrVal);
  return result;
}

inline HRESULT RaiseDocumentComplete(IDispatch* sink, IDispatch* document) {
  return RaiseWithBrowser(sink, DISPID_DOCUMENTCOMPLETE, document);
}

inline HRESULT RaiseNavigateComplete2(IDispatch* sink, IDispatch* browser) {
  return RaiseWithBrowser(sink, DISPID_NAVIGATECOMPLETE2, browser);
}

// [6] the browser that navigates, [5] address, [4] flags, [3] target frame,
// [2] post data, [1] headers, [0] the cancel flag; all but [6] by reference.
inline HRESULT RaiseBeforeNavigate2(IDispatch* sink, IDispatch* browser) {
  VARIANT values[5];
  for (VARIANT& v : values) VariantInit(&v);
  values[4].vt = VT_BSTR;
  values[4].bstrVal = SysAllocString(L"http://127.0.0.1/playapi.php");
  VARIANT_BOOL cancel = VARIANT_FALSE;
  VARIANT args[7];
  for (int i = 1; i < 6; ++i) {
    args[i].vt = VT_BYREF | VT_VARIANT;
    args[i].pvarVal = &values[i - 1];
  }
  args[0].vt = VT_BYREF | VT_BOOL;
  args[0].pboolVal = &cancel;
  args[6].vt = VT_DISPATCH;
  args[6].pdispVal = browser;
  const HRESULT result = RaiseEvent(sink, DISPID_BEFORENAVIGATE2, args, 7);
  SysFreeString(values[4].bstrVal);
  return result;
}

// [4] the out browser, [3] the cancel flag, [2] flags, [1] the opener's address, [0] the new one.
inline HRESULT RaiseNewWindow3(IDispatch* sink, const wchar_t* url, IDispatch** target,
                               VARIANT_BOOL* cancel) {
  VARIANT args[5];
  args[0].vt = VT_BSTR;
  args[0].bstrVal = SysAllocString(url);
  args[1].vt = VT_BSTR;
  args[1].bstrVal = SysAllocString(L"http://127.0.0.1/playapi.php");
  args[2].vt = VT_I4;
  args[2].lVal = 0;
  args[3].vt = VT_BYREF | VT_BOOL;
  args[3].pboolVal = cancel;
  args[4].vt = VT_BYREF | VT_DISPATCH;
  args[4].ppdispVal = target;
  const HRESULT result = RaiseEvent(sink, DISPID_NEWWINDOW3, args, 5);
  SysFreeString(args[0].bstrVal);
  SysFreeString(args[1].bstrVal);
  return result;
}

}  // namespace vexo::test
