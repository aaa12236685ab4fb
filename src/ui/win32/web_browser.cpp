// Web browsers: the WebBrowser control in its host window (browser_host.*),
// its events handed on to the handle's slots in GBK.
#include "ui/web_browser.h"

#include <windows.h>

#include "ui/win32/browser_host.h"
#include "ui/win32/dpi.h"
#include "ui/win32/kinds.h"
#include "ui/win32/wide.h"

namespace vexo::ui {
namespace win32 {
namespace {

BrowserEvents EventsFor(Node* node) {
  BrowserEvents events;
  events.statusText = [node](const std::string& text) {
    auto* browser = static_cast<WebBrowser*>(node->owner);
    if (!browser || !browser->onStatusTextChange) return;
    auto handler = browser->onStatusTextChange;
    handler(text);
  };
  events.newWindow = [node](const std::wstring& url, IDispatch** target, bool* cancel) {
    auto* browser = static_cast<WebBrowser*>(node->owner);
    if (!browser || !browser->onNewWindow) return;
    NewWindowRequest request;
    request.url = FromWide(url);
    request.cancel = *cancel;
    // The out parameter is filled while the handler runs, before it shows the browser.
    request.giveToEngine = [target](WebBrowser& given) {
      Node* n = given.node();
      IDispatch* app = n && n->browser ? n->browser->Application() : nullptr;
      if (!app) return false;  // a copy without a control: the request takes its default course
      if (*target) (*target)->Release();
      *target = app;
      return true;
    };
    auto handler = browser->onNewWindow;
    handler(request);
    *cancel = request.cancel;
  };
  events.contextMenu = [node] {
    auto* browser = static_cast<WebBrowser*>(node->owner);
    if (!browser || !browser->onDocumentContextMenu) return true;
    auto handler = browser->onDocumentContextMenu;
    return handler();
  };
  return events;
}

// `insertAfter` as SetWindowPos takes it; nullptr: the browser stays behind
// its siblings, where it was made.
HWND MakeBrowser(Node& node, HWND parent, const Rect& place, bool hidden, const HWND* insertAfter) {
  const RECT r = DeviceRect(place, node.dpi);
  node.browser = BrowserHost::Create(parent, r, EventsFor(&node));
  HWND hwnd = node.browser->Handle();
  if (!hwnd) {
    node.browser.reset();
    return nullptr;
  }
  BindNode(hwnd, &node);
  node.hwnd = hwnd;
  if (hidden) ShowWindow(hwnd, SW_HIDE);
  if (insertAfter) SetWindowPos(hwnd, *insertAfter, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return hwnd;
}

}  // namespace

HWND CreateWebBrowserWindow(Node& node, const ControlSpec& desc) {
  HWND parent = ParentWindowFor(desc);
  node.dpi = DpiForChild(desc);
  node.spokenName = desc.spokenName;
  const HWND insertAfter = InsertAfterFor(desc);
  HWND hwnd = parent ? MakeBrowser(node, parent, desc.place, desc.hidden,
                                   desc.behindSiblings ? nullptr : &insertAfter)
                     : nullptr;
  // The form's number, as the other controls carry it: tools find it by it.
  if (hwnd) SetWindowLongPtrW(hwnd, GWLP_ID, static_cast<LONG_PTR>(desc.id));
  return hwnd;
}

}  // namespace win32

using win32::OnUi;

bool WebBrowser::CreateCopyOf(WebBrowser& source) {
  return OnUi([&] {
    win32::Node* from = source.node();
    if (!from || !from->hwnd) return false;
    auto n = std::make_shared<detail::Node>();
    n->owner = this;
    n->kind = Kind::WebBrowser;
    n->name = from->name;
    n->parent = from->parent;
    n->page = from->page;
    n->style = from->style;
    n->place = from->place;
    n->dpi = from->dpi;
    n->visible = from->visible;
    const HWND top = HWND_TOP;
    if (!win32::MakeBrowser(*n, GetParent(from->hwnd), from->place, !from->visible, &top)) return false;
    Attach(Kind::WebBrowser, std::move(n));
    return true;
  });
}

void WebBrowser::Navigate(std::string_view url) {
  if (!node()) return;
  OnUi([&] {
    if (node()->browser) node()->browser->Navigate(win32::ToWide(url));
  });
}

std::string WebBrowser::Address() const {
  if (!node()) return {};
  return OnUi([&] { return node()->browser ? win32::FromWide(node()->browser->Address()) : std::string(); });
}

}  // namespace vexo::ui
