// The WebBrowser control, in place in a child window of ours. One site object
// answers the control's questions (client site, in-place site and frame, the
// document's UI handler) and receives its events.
#include "ui/win32/browser_host.h"

#include <exdisp.h>
#include <exdispid.h>
#include <mshtmhst.h>
#include <ocidl.h>
#include <oleidl.h>

#include <utility>

#include "platform/live_objects.h"
#include "ui/browser_status.h"
#include "ui/win32/node.h"
#include "ui/win32/test_queries.h"
#include "ui/win32/wide.h"

namespace vexo::ui::win32 {
namespace {

constexpr wchar_t kHostClass[] = L"VexoBrowserHost";

// COM's apartment for the window thread; made once per thread that hosts a browser.
bool EnsureOle() {
  thread_local bool ready = SUCCEEDED(OleInitialize(nullptr));
  return ready;
}

// COM interfaces have no virtual destructors by design: Release deletes.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class Site final : public IOleClientSite,
                   public IOleInPlaceSite,
                   public IOleInPlaceFrame,
                   public IDocHostUIHandler,
                   public IDispatch {
 public:
  Site(HWND window, BrowserEvents events, EngineProbe probe)
      : window_(window), events_(std::move(events)), probe_(std::move(probe)), texts_(probe_.chineseDisplay) {
    platform::CountLive(platform::LiveKind::ComReference, 1);
  }

  // The host lets go of the engine: no more questions to it.
  void ForgetEngine() {
    probe_.idle = nullptr;
    probe_.topLevel = nullptr;
  }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IOleClientSite) {
      *out = static_cast<IOleClientSite*>(this);
    } else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite) {
      *out = static_cast<IOleInPlaceSite*>(this);
    } else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame) {
      *out = static_cast<IOleInPlaceFrame*>(this);
    } else if (iid == IID_IDocHostUIHandler) {
      *out = static_cast<IDocHostUIHandler*>(this);
    } else if (iid == IID_IDispatch || iid == DIID_DWebBrowserEvents2) {
      *out = static_cast<IDispatch*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // IOleClientSite
  HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnShowWindow(WINBOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow (for both the in-place site and the frame)
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override {
    if (!out) return E_POINTER;
    *out = window_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(WINBOOL) override { return E_NOTIMPL; }

  // IOleInPlaceSite
  HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos,
                                             LPRECT clip, LPOLEINPLACEFRAMEINFO info) override {
    if (!frame || !doc || !pos || !clip || !info) return E_POINTER;
    *frame = static_cast<IOleInPlaceFrame*>(this);
    AddRef();
    *doc = nullptr;
    GetClientRect(window_, pos);
    GetClientRect(window_, clip);
    info->fMDIApp = FALSE;
    info->hwndFrame = GetAncestor(window_, GA_ROOT);
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnUIDeactivate(WINBOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override { return S_OK; }

  // IOleInPlaceUIWindow / IOleInPlaceFrame: no toolbars, menus or status bar of ours.
  HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE EnableModeless(WINBOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

  // IDocHostUIHandler
  HRESULT STDMETHODCALLTYPE ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override {
    // S_OK means "the host has shown it", which keeps the browser's own menu away.
    bool show = events_.contextMenu ? events_.contextMenu() : true;
    return show ? S_FALSE : S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetHostInfo(DOCHOSTUIINFO* info) override {
    if (!info) return E_POINTER;
    info->dwFlags = DOCHOSTUIFLAG_NO3DBORDER;
    info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                                   IOleInPlaceUIWindow*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE HideUI() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE UpdateUI() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnDocWindowActivate(WINBOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(WINBOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, WINBOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, const GUID*, DWORD) override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE GetOptionKeyPath(LPOLESTR* key, DWORD) override {
    if (key) *key = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget*, IDropTarget** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetExternal(IDispatch** out) override {
    if (out) *out = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE TranslateUrl(DWORD, LPWSTR, LPWSTR* out) override {
    if (out) *out = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE FilterDataObject(IDataObject*, IDataObject** out) override {
    if (out) *out = nullptr;
    return S_FALSE;
  }

  // IDispatch: the browser's events (DWebBrowserEvents2); ambient properties are left to their defaults.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    if (!params) return DISP_E_MEMBERNOTFOUND;
    VARIANT* args = params->rgvarg;  // last argument first
    switch (id) {
      case DISPID_STATUSTEXTCHANGE:
        if (params->cArgs >= 1 && args[0].vt == VT_BSTR) StatusText(args[0].bstrVal);
        return S_OK;
      case DISPID_BEFORENAVIGATE2:
        // [6] the browser that navigates (the control, or one of its frames), [0] the cancel flag.
        if (params->cArgs >= 7 && args[6].vt == VT_DISPATCH && IsTopLevel(args[6].pdispVal))
          texts_.NavigationStarted(events_.statusText);
        return S_OK;
      case DISPID_DOCUMENTCOMPLETE:
        // [1] the document's browser (the control, or one of its frames), [0] its address.
        if (params->cArgs >= 2 && args[1].vt == VT_DISPATCH)
          texts_.DocumentComplete(IsTopLevel(args[1].pdispVal));
        return S_OK;
      case DISPID_NEWWINDOW2:
        // [1] the out browser, [0] the cancel flag.
        if (params->cArgs >= 2 && args[1].vt == (VT_BYREF | VT_DISPATCH) &&
            args[0].vt == (VT_BYREF | VT_BOOL))
          NewWindow(2, std::wstring(), args[1].ppdispVal, args[0].pboolVal);
        return S_OK;
      case DISPID_NEWWINDOW3:
        // [4] the out browser, [3] the cancel flag, [2] flags, [1] the opener's address, [0] the new one.
        if (params->cArgs >= 5 && args[4].vt == (VT_BYREF | VT_DISPATCH) &&
            args[3].vt == (VT_BYREF | VT_BOOL)) {
          std::wstring url = args[0].vt == VT_BSTR && args[0].bstrVal
                                 ? std::wstring(args[0].bstrVal, SysStringLen(args[0].bstrVal))
                                 : std::wstring();
          NewWindow(3, url, args[4].ppdispVal, args[3].pboolVal);
        }
        return S_OK;
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }

 private:
  ~Site() { platform::CountLive(platform::LiveKind::ComReference, -1); }

  void StatusText(BSTR text) {
    const std::wstring heard = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
    texts_.StatusText(FromWide(heard), probe_.idle && probe_.idle(), events_.statusText);
  }

  bool IsTopLevel(IDispatch* document) const {
    return document && (!probe_.topLevel || probe_.topLevel(document));
  }

  // Engines that raise both NewWindow2 and NewWindow3 raise them one after
  // the other for one request: the second of such a pair is not a new request.
  void NewWindow(int kind, const std::wstring& url, IDispatch** target, VARIANT_BOOL* cancelFlag) {
    if (pairedKind_ != 0 && pairedKind_ != kind) {
      pairedKind_ = 0;
      return;
    }
    pairedKind_ = kind;
    if (!events_.newWindow) return;
    bool cancel = *cancelFlag != VARIANT_FALSE;
    events_.newWindow(url, target, &cancel);
    *cancelFlag = cancel ? VARIANT_TRUE : VARIANT_FALSE;
  }

  ULONG refs_ = 1;
  HWND window_;
  BrowserEvents events_;
  EngineProbe probe_;
  EngineStatusTexts texts_;
  int pairedKind_ = 0;  // the kind of the last new-window event handled
};
#pragma GCC diagnostic pop

// Releases a COM pointer on every path, and counts it as a live COM
// reference while it holds one.
template <typename T>
struct ComPtr {
  T* p = nullptr;
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() { Reset(); }
  void Reset() {
    if (p) {
      p->Release();
      platform::CountLive(platform::LiveKind::ComReference, -1);
    }
    p = nullptr;
  }
  // The out parameter of a call that hands over a reference; what it holds
  // when the call's statement ends is counted in.
  class OutParam {
   public:
    explicit OutParam(ComPtr& owner) : owner_(owner) {}
    OutParam(const OutParam&) = delete;
    OutParam& operator=(const OutParam&) = delete;
    ~OutParam() {
      if (owner_.p) platform::CountLive(platform::LiveKind::ComReference, 1);
    }
    operator T**() const { return &owner_.p; }
    operator void**() const { return reinterpret_cast<void**>(&owner_.p); }

   private:
    ComPtr& owner_;
  };
  OutParam Out() {
    Reset();
    return OutParam(*this);
  }
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

class Host final : public BrowserHost {
 public:
  Host(HWND parent, const RECT& place, BrowserEvents events) {
    RegisterHostClass();
    window_ = CreateWindowExW(0, kHostClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                              place.left, place.top, place.right - place.left, place.bottom - place.top,
                              parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window_) return;
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    site_ = new Site(window_, std::move(events), Probe());
  }
  ~Host() override {
    Teardown();
    if (window_) {
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      DestroyWindow(window_);
    }
  }

  // Lets go of the control and the site; also when the window goes with its
  // parent, while the handle stays (a pop-up's copy outlives its window).
  void Teardown() {
    if (site_) site_->ForgetEngine();
    if (connection_) connection_->Unadvise(cookie_);
    connection_.Reset();
    browser_.Reset();
    if (object_) {
      object_->Close(OLECLOSE_NOSAVE);
      object_->SetClientSite(nullptr);
    }
    object_.Reset();
    if (site_) site_->Release();
    site_ = nullptr;
  }

  HWND Handle() const override { return window_; }
  bool HasControl() override { return Engine() != nullptr; }

  void Navigate(const std::wstring& address) override {
    remembered_ = address;
    if (window_) SetWindowTextW(window_, address.c_str());
    if (!Engine()) return;
    BSTR url = SysAllocStringLen(address.data(), static_cast<UINT>(address.size()));
    if (!url) return;
    VARIANT empty;
    VariantInit(&empty);
    browser_->Navigate(url, &empty, &empty, &empty, &empty);
    SysFreeString(url);
  }

  std::wstring Address() const override {
    if (browser_) {
      BSTR url = nullptr;
      if (SUCCEEDED(browser_->get_LocationURL(&url)) && url) {
        std::wstring text(url, SysStringLen(url));
        SysFreeString(url);
        if (!text.empty()) return text;
      }
    }
    return remembered_;
  }

  IDispatch* Application() override {
    if (!Engine()) return nullptr;
    IDispatch* app = nullptr;
    if (FAILED(browser_->get_Application(&app))) return nullptr;
    return app;
  }

  IDispatch* EventSink() const override {
    if (!site_) return nullptr;
    site_->AddRef();
    return static_cast<IDispatch*>(site_);
  }

  void Resize() {
    if (!object_) return;
    ComPtr<IOleInPlaceObject> inPlace;
    if (FAILED(object_->QueryInterface(IID_IOleInPlaceObject, inPlace.Out()))) return;
    RECT r;
    GetClientRect(window_, &r);
    inPlace->SetObjectRects(&r, &r);
  }

 private:
  EngineProbe Probe() {
    EngineProbe probe;
    probe.idle = [this] {
      if (!browser_) return false;
      READYSTATE state = READYSTATE_UNINITIALIZED;
      VARIANT_BOOL busy = VARIANT_FALSE;
      return SUCCEEDED(browser_->get_ReadyState(&state)) && state == READYSTATE_COMPLETE &&
             SUCCEEDED(browser_->get_Busy(&busy)) && busy == VARIANT_FALSE;
    };
    probe.topLevel = [this](IDispatch* document) {
      if (!browser_) return false;
      // The same object is the same IUnknown.
      ComPtr<IUnknown> mine, theirs;
      return SUCCEEDED(browser_->QueryInterface(IID_IUnknown, mine.Out())) &&
             SUCCEEDED(document->QueryInterface(IID_IUnknown, theirs.Out())) && mine.p == theirs.p;
    };
    return probe;
  }

  static LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<Host*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_SIZE && self) self->Resize();
    if (TestQueriesAnswered() && msg == RaiseNewWindowMessage() && self && self->site_) {
      self->RaiseNewWindow();
      return 1;
    }
    if (msg == WM_DESTROY && self) {
      self->Teardown();
      self->window_ = nullptr;
    }
    // The window may carry a control's node (web_browser.cpp).
    if (msg == WM_NCDESTROY) UnbindNode(hwnd);
    if (msg == WM_ERASEBKGND) {
      // Blank white where no control draws (also when there is none).
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wp), &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      return 1;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
  }
  static void RegisterHostClass() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (GetClassInfoExW(GetModuleHandleW(nullptr), kHostClass, &wc)) return;
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kHostClass;
    RegisterClassExW(&wc);
  }

  // A page's request for a new window, sent to the site the way the engine
  // sends it (NewWindow3); the browser given to it is let go at once, as the
  // engine does when the page's window closes.
  void RaiseNewWindow() {
    IDispatch* target = nullptr;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    BSTR opener = SysAllocString(L"about:blank");
    BSTR url = SysAllocString(L"about:blank");
    VARIANTARG args[5];
    for (VARIANTARG& arg : args) VariantInit(&arg);
    args[4].vt = VT_BYREF | VT_DISPATCH;
    args[4].ppdispVal = &target;
    args[3].vt = VT_BYREF | VT_BOOL;
    args[3].pboolVal = &cancel;
    args[2].vt = VT_I4;
    args[2].lVal = 0;
    args[1].vt = VT_BSTR;
    args[1].bstrVal = opener;
    args[0].vt = VT_BSTR;
    args[0].bstrVal = url;
    DISPPARAMS params{args, nullptr, 5, 0};
    site_->Invoke(DISPID_NEWWINDOW3, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    if (target) target->Release();
    SysFreeString(opener);
    SysFreeString(url);
  }

  // The control, made the first time it is needed: made with the window, the
  // browsers of pages not yet shown would hold up the start (the engine and
  // its DLLs are the heaviest part of the window). A blank host paints white,
  // as the control does before its first page.
  IWebBrowser2* Engine() {
    if (!tried_ && window_ && site_) {
      tried_ = true;
      if (EnsureOle()) Embed();
    }
    return browser_.p;
  }

  void Embed() {
    if (FAILED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                object_.Out()))) {
      object_.Reset();
      return;
    }
    auto* clientSite = static_cast<IOleClientSite*>(site_);
    RECT r;
    GetClientRect(window_, &r);
    if (FAILED(object_->SetClientSite(clientSite)) ||
        FAILED(object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, clientSite, 0, window_, &r)) ||
        FAILED(object_->QueryInterface(IID_IWebBrowser2, browser_.Out()))) {
      browser_.Reset();
      object_->SetClientSite(nullptr);
      object_.Reset();
      return;
    }
    browser_->put_Silent(VARIANT_TRUE);  // script errors must not open dialogs over the client
    ComPtr<IConnectionPointContainer> points;
    if (SUCCEEDED(browser_->QueryInterface(IID_IConnectionPointContainer, points.Out())) &&
        SUCCEEDED(points->FindConnectionPoint(DIID_DWebBrowserEvents2, connection_.Out()))) {
      if (FAILED(connection_->Advise(static_cast<IDispatch*>(site_), &cookie_))) connection_.Reset();
    }
  }

  HWND window_ = nullptr;
  Site* site_ = nullptr;
  ComPtr<IOleObject> object_;
  ComPtr<IWebBrowser2> browser_;
  ComPtr<IConnectionPoint> connection_;
  DWORD cookie_ = 0;
  std::wstring remembered_;
  bool tried_ = false;  // the control was asked for once (Engine)
};

}  // namespace

bool ChineseDisplayLanguage() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE;
}

IDispatch* CreateBrowserSite(HWND window, BrowserEvents events, EngineProbe probe) {
  return static_cast<IDispatch*>(new Site(window, std::move(events), std::move(probe)));
}

std::unique_ptr<BrowserHost> BrowserHost::Create(HWND parent, const RECT& place, BrowserEvents events) {
  return std::make_unique<Host>(parent, place, std::move(events));
}

}  // namespace vexo::ui::win32
