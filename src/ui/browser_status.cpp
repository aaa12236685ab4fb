/*
 * A small state machine over the engine's texts. StatusText passes a text on, queues it, or takes
 * it as the end text once DocumentComplete has set documentDone_. NavigationStarted clears that
 * flag and empties the queue, but an end text already learned stays in force.
 */
#include "ui/browser_status.h"

namespace vexo::ui {

void EngineStatusTexts::Emit(const std::string& text, const Sink& out) const {
  if (!out) return;
  out(!endText_.empty() && text == endText_ ? std::string(kEndOfLoadStatus) : text);
}

void EngineStatusTexts::StatusText(const std::string& text, bool engineIdle, const Sink& out) {
  if (chinese_) {
    if (out) out(text);
    return;
  }
  if (!endText_.empty()) {
    Emit(text, out);
    return;
  }
  if (documentDone_ && engineIdle && !text.empty()) {
    // Set before the queue is emptied, so that Emit already maps the waiting texts equal to it.
    endText_ = text;
    documentDone_ = false;
    for (const std::string& earlier : waiting_) Emit(earlier, out);
    waiting_.clear();
    Emit(text, out);
    return;
  }
  if (waiting_.size() == kMaxWaiting) {
    Emit(waiting_.front(), out);
    waiting_.erase(waiting_.begin());
  }
  waiting_.push_back(text);
}

void EngineStatusTexts::DocumentComplete(bool topLevel) {
  if (topLevel && !chinese_ && endText_.empty()) documentDone_ = true;
}

void EngineStatusTexts::NavigationStarted(const Sink& out) {
  documentDone_ = false;
  for (const std::string& earlier : waiting_) Emit(earlier, out);
  waiting_.clear();
}

}  // namespace vexo::ui
