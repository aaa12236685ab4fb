// The embedded web browser (the WebBrowser ActiveX control on Windows).
// Shown and hidden through SetVisible like any control.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "ui/control.h"

namespace vexo::ui {

class WebBrowser;

// A page asks for a new window. A handler that calls OpenIn has the new
// window open in that browser; `cancel` drops the request; left alone, the
// request takes the browser's default course.
struct NewWindowRequest {
  std::string url;  // GBK; may be empty when the platform does not tell it
  bool cancel = false;
  WebBrowser* target = nullptr;  // the browser given by OpenIn
  // The backend's part of OpenIn: hands the browser to the engine (the
  // event's out parameter) at once; false when it cannot.
  std::function<bool(WebBrowser& browser)> giveToEngine;

  // The engine gets `browser` now, before the handler goes on (so before the
  // handler shows it). False when it cannot take it: the request then takes
  // its default course.
  bool OpenIn(WebBrowser& browser) {
    target = &browser;
    return !giveToEngine || giveToEngine(browser);
  }
};

class WebBrowser : public Control {
 public:
  static constexpr Kind kKind = Kind::WebBrowser;
  bool Create(const ControlSpec& desc) { return CreateAs(kKind, desc); }

  // Makes this handle a new browser control on the window of `source`, with
  // the same parent, place, size and visibility. False when it cannot be made.
  bool CreateCopyOf(WebBrowser& source);

  void Navigate(std::string_view url);
  // The current address; empty while the browser has never loaded a page.
  std::string Address() const;

  // The engine's status texts; its end-of-load text arrives as "完成" on any
  // display language (ui/browser_status.h).
  std::function<void(const std::string& statusText)> onStatusTextChange;
  std::function<void(NewWindowRequest& request)> onNewWindow;
  // The shown document asks for a context menu; false: the browser shows none.
  std::function<bool()> onDocumentContextMenu;
};

}  // namespace vexo::ui
