// The tally of the platform objects the program holds: GDI objects, USER
// objects (menus), WinINet handles and COM references. Each is kept by one
// owner (LiveHandle) that counts itself in while it holds one. Windows' own
// counts (GetGuiResources, GetProcessHandleCount) answer 0 under Wine, so the
// long-running tests read this tally instead, to see that nothing piles up.
#pragma once

#include <array>
#include <atomic>

namespace vexo::platform {

enum class LiveKind : int { GdiObject, UserObject, InternetHandle, ComReference };
inline constexpr int kLiveKinds = 4;

namespace detail {
inline std::array<std::atomic<long>, kLiveKinds> liveCounts{};
}  // namespace detail

inline void CountLive(LiveKind kind, long delta) {
  detail::liveCounts[static_cast<std::size_t>(kind)].fetch_add(delta, std::memory_order_relaxed);
}

inline long LiveCount(LiveKind kind) {
  return detail::liveCounts[static_cast<std::size_t>(kind)].load(std::memory_order_relaxed);
}

// Owns one handle: frees it with Free when it is replaced or the owner goes,
// and counts it as one live object of its kind meanwhile.
template <LiveKind Kind, typename Handle, typename Free>
class LiveHandle {
 public:
  LiveHandle() = default;
  explicit LiveHandle(Handle handle) { Reset(handle); }
  ~LiveHandle() { Reset(); }
  LiveHandle(const LiveHandle&) = delete;
  LiveHandle& operator=(const LiveHandle&) = delete;
  LiveHandle(LiveHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = Handle{}; }
  LiveHandle& operator=(LiveHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = other.handle_;
      other.handle_ = Handle{};
    }
    return *this;
  }

  void Reset(Handle handle = Handle{}) {
    if (handle == handle_) return;
    if (handle_) {
      Free{}(handle_);
      CountLive(Kind, -1);
    }
    handle_ = handle;
    if (handle_) CountLive(Kind, 1);
  }
  // Lets go of the handle without freeing it: whoever takes it frees it.
  Handle Release() {
    if (handle_) CountLive(Kind, -1);
    Handle handle = handle_;
    handle_ = Handle{};
    return handle;
  }
  Handle Get() const { return handle_; }
  explicit operator bool() const { return handle_ != Handle{}; }

 private:
  Handle handle_{};
};

}  // namespace vexo::platform
