#include "play/popup_catch.h"

#include <memory>

#include "app/form/popup_host_window.h"
#include "app/globals.h"
#include "play/play_routing.h"

namespace vexo {
namespace {

// The slot for the PopupCount-th request. Past the 20th, the slot of a copy
// that is gone with its host window is taken again (the oldest such first);
// with none free the request takes the browser's default course.
std::unique_ptr<ui::WebBrowser>* SlotFor(int count) {
  if (count <= kPopupBrowserSlots) return &PopupBrowsers[static_cast<size_t>(count - 1)];
  for (int i = 0; i < kPopupBrowserSlots; ++i) {
    auto& slot = PopupBrowsers[static_cast<size_t>((count - 1 + i) % kPopupBrowserSlots)];
    if (!slot || !slot->Exists()) return &slot;
  }
  return nullptr;
}

}  // namespace

void CatchPopup(ui::NewWindowRequest& request) {
  if (PlayMode.Get() != kPlayModeExternal) return;
  PopupHostWindow& host = PopupHostForm();
  if (!host.Load()) return;
  ++PopupCount;
  std::unique_ptr<ui::WebBrowser>* slot = SlotFor(PopupCount);
  if (slot == nullptr) return;
  auto copy = std::make_unique<ui::WebBrowser>();
  if (!copy->CreateCopyOf(host.互联网浏览器2)) {
    slot->reset();
    return;
  }
  *slot = std::move(copy);
  // The engine holds the copy before it is shown.
  request.OpenIn(**slot);
  (*slot)->Show();
}

void PopupHostCreated() {
  PopupHostForm().时钟1.SetInterval(kPopupHostLifetimeMs);
}

void PopupHostTimer() {
  PopupHostWindow& host = PopupHostForm();
  host.时钟1.SetInterval(0);
  host.window.Close();
}

}  // namespace vexo
