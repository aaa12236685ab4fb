#include "play/web_cache_clearing.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "app/workers.h"
#include "platform/web_cache.h"
#include "ui/window_thread.h"

namespace vexo {
namespace {

// How often the wait looks whether the worker is done, between the window's
// events: short enough that nobody sees it.
constexpr auto kPoll = std::chrono::milliseconds(5);

std::mutex clearingMutex;
std::function<void()> clearing;

std::function<void()> Clearing() {
  std::lock_guard lock(clearingMutex);
  if (clearing) return clearing;
  return platform::ClearWebCacheExceptCookies;
}

}  // namespace

void SetWebCacheClearing(std::function<void()> clear) {
  std::lock_guard lock(clearingMutex);
  clearing = std::move(clear);
}

void ClearWebCacheAnswering() {
  auto done = std::make_shared<std::atomic<bool>>(false);
  StartWorker([done, clear = Clearing()] {
    clear();
    done->store(true);
  });
  while (!done->load()) {
    ui::ProcessPendingEvents();
    if (!done->load()) std::this_thread::sleep_for(kPoll);
  }
}

}  // namespace vexo
