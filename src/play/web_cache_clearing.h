// Clearing the web cache before a play, off the window thread: with a full
// cache it takes longer than a window may stop answering.
#pragma once

#include <functional>

namespace vexo {

// Clears the web cache (cookies kept) on a worker and returns when it is
// done; the window's events are processed meanwhile, so other handlers can
// run inside the wait.
void ClearWebCacheAnswering();

// Tests put another clearing in place (a slow one); empty: the platform's.
void SetWebCacheClearing(std::function<void()> clear);

}  // namespace vexo
