#include "sandbox/request_log.h"

#include <algorithm>

namespace vexo::sandbox {

void RequestLog::Add(RecordedRequest request) {
  std::lock_guard lock(mutex_);
  requests_.push_back(std::move(request));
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

void RequestLog::Clear() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

}  // namespace vexo::sandbox
