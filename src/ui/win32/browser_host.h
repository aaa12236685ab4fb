// Hosts the WebBrowser ActiveX control in a child window. When the control
// cannot be made (no browser engine, as under a bare Wine), the child window
// stays blank and the host still remembers the last address it was sent to.
#pragma once

#include <windows.h>
// after windows.h
#include <ole2.h>

#include <functional>
#include <memory>
#include <string>

namespace vexo::ui::win32 {

struct BrowserEvents {
  std::function<void(const std::wstring& text)> statusText;
  // A page asks for a new window. The handler may put an AddRef'd browser
  // application object into *target (after releasing what is there); leaving
  // it untouched lets the browser open its own window. *cancel stops the request.
  std::function<void(IDispatch** target, bool* cancel)> newWindow;
  // The page's context menu is about to open; false suppresses it.
  std::function<bool()> contextMenu;
};

// The object that answers the control's questions and receives its events
// (client site, in-place site and frame, document UI handler, event sink),
// returned with one reference. The host makes one per control; tests use it
// to check how the events' arguments are read.
IDispatch* CreateBrowserSite(HWND window, BrowserEvents events);

class BrowserHost {
 public:
  virtual ~BrowserHost() = default;
  // Never null: a failed control leaves a blank child window.
  static std::unique_ptr<BrowserHost> Create(HWND parent, const RECT& place, BrowserEvents events);

  virtual HWND Handle() const = 0;
  virtual bool HasControl() const = 0;
  virtual void Navigate(const std::wstring& address) = 0;
  // The control's current address; the last navigated one while it has none.
  virtual std::wstring Address() const = 0;
  // The control's application object (AddRef'd), or nullptr without a control.
  virtual IDispatch* Application() const = 0;
};

}  // namespace vexo::ui::win32
