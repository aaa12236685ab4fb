// The embedded web browser (the WebBrowser ActiveX control on Windows).
// Shown and hidden through SetVisible like any control.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "ui/control.h"

namespace vexo::ui {

class WebBrowser;

// A page asks for a new window. A handler that puts a browser into `target`
// has the new window open in that browser; `cancel` drops the request; left
// alone, the request takes the browser's default course.
struct NewWindowRequest {
  std::string url;  // GBK; may be empty when the platform does not tell it
  WebBrowser* target = nullptr;
  bool cancel = false;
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

  // The engine's status texts; the end of a document arrives as "完成", once,
  // whatever the engine's own (localised) text for it.
  std::function<void(const std::string& statusText)> onStatusTextChange;
  std::function<void(NewWindowRequest& request)> onNewWindow;
  // The shown document asks for a context menu; false: the browser shows none.
  std::function<bool()> onDocumentContextMenu;
};

}  // namespace vexo::ui
