/*
 * Keeps a progress bar's range and position in its node, with minimum <= position <= maximum after
 * each change made here.
 */
#include <algorithm>

#include "ui/headless/backend.h"
#include "ui/progress_bar.h"

namespace vexo::ui {

namespace in = headless::internal;
using detail::Node;

void ProgressBar::SetRange(int minimum, int maximum) {
  in::With(*this, [&](Node& n) {
    // Bounds given in reverse are swapped, because std::clamp needs low <= high. The position is
    // then pulled into the new range: 80 becomes 50 under 0..50.
    n.minimum = std::min(minimum, maximum);
    n.maximum = std::max(minimum, maximum);
    n.position = std::clamp(n.position, n.minimum, n.maximum);
  });
}

int ProgressBar::Minimum() const {
  return in::Read(*this, 0, [](const Node& n) { return n.minimum; });
}

int ProgressBar::Maximum() const {
  return in::Read(*this, 0, [](const Node& n) { return n.maximum; });
}

void ProgressBar::SetPosition(int position) {
  in::With(*this, [&](Node& n) { n.position = std::clamp(position, n.minimum, n.maximum); });
}

int ProgressBar::Position() const {
  return in::Read(*this, 0, [](const Node& n) { return n.position; });
}

}  // namespace vexo::ui
