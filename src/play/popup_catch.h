// Pop-up windows of the external cloud-play page: each new-window request is
// given a copy of 互联网浏览器2 on the hidden PopupHostWindow, which destroys
// itself (with every copy) 800 ms after it was created. Window thread only.
#pragma once

#include "ui/web_browser.h"

namespace vexo {

// How long PopupHostWindow lives after its creation.
inline constexpr int kPopupHostLifetimeMs = 800;

// The new-window event of 正在播放浏览器.
void CatchPopup(ui::NewWindowRequest& request);
// The created event of PopupHostWindow: starts its timer.
void PopupHostCreated();
// The timer of PopupHostWindow: destroys the window and its copies.
void PopupHostTimer();

}  // namespace vexo
