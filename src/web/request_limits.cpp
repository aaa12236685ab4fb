/*
 * Gives each kind of request its time limit and its body size limit, so both can be looked up from
 * the one RequestKind.
 */
#include "web/request_limits.h"

namespace vexo {

std::chrono::milliseconds CallDeadline(RequestKind kind) {
  using std::chrono::milliseconds;
  switch (kind) {
    case RequestKind::kSearchPage:
      return milliseconds(45'000);
    case RequestKind::kPicture:
      return milliseconds(10'000);
    case RequestKind::kDownload:
      return milliseconds(600'000);
    // Leaves the switch for the shared return below, which also serves a value that no case names.
    case RequestKind::kAnswer:
      break;
  }
  return milliseconds(30'000);
}

std::uint64_t MaxBodyBytes(RequestKind kind) {
  constexpr std::uint64_t kMB = 1024 * 1024;
  switch (kind) {
    case RequestKind::kSearchPage:
      return 8 * kMB;
    case RequestKind::kPicture:
      return 1 * kMB;
    case RequestKind::kDownload:
      return kMaxBodyBytes;
    case RequestKind::kAnswer:
      break;
  }
  return 8 * kMB;
}

}  // namespace vexo
