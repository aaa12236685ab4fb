// Hosts the WebBrowser ActiveX control in a child window. When the control
// cannot be made (no browser engine, as under a bare Wine), the child window
// stays blank and the host still remembers the last address it was sent to.
// The control is made the first time it is needed, not with the window.
#pragma once

#include <windows.h>
// after windows.h
#include <ole2.h>

#include <functional>
#include <memory>
#include <string>

namespace vexo::ui::win32 {

// True when the user's display language is Chinese: the engine then says
// "完成" itself at the end of a load.
bool ChineseDisplayLanguage();

struct BrowserEvents {
  // The engine's status texts in GBK, its end-of-load text as "完成" on any
  // display language (ui/browser_status.h).
  std::function<void(const std::string& text)> statusText;
  // A page asks for a new window (NewWindow3, or NewWindow2 from an engine
  // without it; one call per request). The handler may put an AddRef'd browser
  // application object into *target (after releasing what is there); leaving
  // it untouched lets the browser open its own window. *cancel stops the request.
  std::function<void(const std::wstring& url, IDispatch** target, bool* cancel)> newWindow;
  // The page's context menu is about to open; false suppresses it.
  std::function<bool()> contextMenu;
};

// What the site asks the engine about while it reads the events.
struct EngineProbe {
  // Done loading: ready state complete and not busy.
  std::function<bool()> idle;
  // The document of an event is the control's own (not a frame's).
  std::function<bool(IDispatch* document)> topLevel;
  // The engine speaks Chinese: its texts are handed on as they are.
  bool chineseDisplay = ChineseDisplayLanguage();
};

// The object that answers the control's questions and receives its events
// (client site, in-place site and frame, document UI handler, event sink),
// returned with one reference. The host makes one per control; tests use it
// to check how the events' arguments are read.
IDispatch* CreateBrowserSite(HWND window, BrowserEvents events, EngineProbe probe = {});

class BrowserHost {
 public:
  virtual ~BrowserHost() = default;
  // Never null: a failed control leaves a blank child window.
  static std::unique_ptr<BrowserHost> Create(HWND parent, const RECT& place, BrowserEvents events);

  virtual HWND Handle() const = 0;
  // Whether the control could be made; it is made the first time it is
  // needed (this, Navigate, Application), not with the window.
  virtual bool HasControl() = 0;
  // The host window's text becomes the address, where accessibility tools
  // (and the end-to-end tests) read it also without an engine.
  virtual void Navigate(const std::wstring& address) = 0;
  // The control's current address; the last navigated one while it has none.
  virtual std::wstring Address() const = 0;
  // The control's application object (AddRef'd), or nullptr without a control.
  virtual IDispatch* Application() = 0;
  // The site that receives the control's events (AddRef'd): tests raise
  // events through it as the control would.
  virtual IDispatch* EventSink() const = 0;
};

}  // namespace vexo::ui::win32
