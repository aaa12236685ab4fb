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
    case RequestKind::kAnswer:
      break;
  }
  return milliseconds(30'000);
}

}  // namespace vexo
