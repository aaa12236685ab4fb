/*
 * Requests and their numbers sit in two parallel vectors under one mutex, so a body that comes
 * later finds its request by a binary search on the number.
 */
#include "sandbox/request_log.h"

#include <algorithm>

namespace vexo::sandbox {

std::uint64_t RequestLog::Add(RecordedRequest request) {
  std::lock_guard lock(mutex_);
  requests_.push_back(std::move(request));
  numbers_.push_back(++next_);
  return next_;
}

void RequestLog::SetBody(std::uint64_t number, std::string body) {
  std::lock_guard lock(mutex_);
  const auto it = std::lower_bound(numbers_.begin(), numbers_.end(), number);
  if (it == numbers_.end() || *it != number) return;
  requests_[static_cast<std::size_t>(it - numbers_.begin())].body = std::move(body);
}

std::vector<RecordedRequest> RequestLog::All() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

int RequestLog::Count(std::string_view needle) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(requests_.begin(), requests_.end(), [&](const RecordedRequest& r) {
    return r.target.find(needle) != std::string::npos;
  }));
}

// next_ keeps counting: after requests 1 to 3 are cleared the next is 4, so a late SetBody(3)
// matches nothing.
void RequestLog::Clear() {
  std::lock_guard lock(mutex_);
  requests_.clear();
  numbers_.clear();
}

}  // namespace vexo::sandbox
