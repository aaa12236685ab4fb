/*
 * Keeps scripted answers in the order they were added and hands out copies, counting down the
 * limited ones.
 */
#include "sandbox/scripts.h"

namespace vexo::sandbox {

void Scripts::Add(std::string service, std::string path, ScriptedAnswer answer) {
  std::lock_guard lock(mutex_);
  entries_.push_back({std::move(service), std::move(path), std::move(answer)});
}

std::optional<ScriptedAnswer> Scripts::Take(std::string_view service, std::string_view path) {
  std::lock_guard lock(mutex_);
  // The latest script for a path wins.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (it->service != service || it->path != path) continue;
    ScriptedAnswer answer = it->answer;
    // std::next(it).base() is the forward iterator to this same entry. Once it is erased, an
    // earlier script for the path is served again.
    if (it->answer.times > 0 && --it->answer.times == 0) entries_.erase(std::next(it).base());
    return answer;
  }
  return std::nullopt;
}

void Scripts::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

}  // namespace vexo::sandbox
