// Raising a browser's events as the control does: through the site's
// IDispatch (DWebBrowserEvents2), arguments last first, out values by reference.
#pragma once

#include <windows.h>
// after windows.h
#include <exdispid.h>

namespace vexo::test {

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
