// A text that several threads read and replace: always read and replaced
// whole under its own lock, never edited in place.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace vexo {

class SharedText {
 public:
  SharedText() = default;
  explicit SharedText(std::string_view initial) : text_(initial) {}
  SharedText(const SharedText&) = delete;
  SharedText& operator=(const SharedText&) = delete;

  std::string Get() const {
    std::lock_guard lock(mutex_);
    return text_;
  }
  void Set(std::string_view text) {
    // Copied before the lock and moved in: also keeps GCC 12's false
    // -Wrestrict on assigning a short literal away.
    std::string copy(text);
    std::lock_guard lock(mutex_);
    text_ = std::move(copy);
  }
  void Clear() { Set({}); }
  // Replaces the text by what `change` makes of it, in one step: no Set of
  // another thread falls between the read and the write. `change` runs under
  // the lock and must not touch this text itself.
  template <class Change>
  void Update(Change&& change) {
    std::lock_guard lock(mutex_);
    change(text_);
  }

 private:
  mutable std::mutex mutex_;
  std::string text_;
};

}  // namespace vexo
