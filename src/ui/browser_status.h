// The status texts of a browser engine as the client hears them. Listeners
// count on "完成" at the end of a load. An engine on a Chinese display
// language says exactly that, and there every text is handed on as the engine
// reports it, idle or not. Engines on other display languages say their own
// end-of-load text ("Done", "Fertig", ...): that text is learned from the
// engine itself (the first text it reports while idle after the top-level
// document completed) and handed on as "完成"; every other text passes
// unchanged. Until it is learned, the texts wait, so that the ones that came
// before (the end of a frame or of the download) are handed on mapped too.
// Both backends feed the engine's events here in the order it raises them.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vexo::ui {

// What every listener hears at the end of a load.
inline constexpr const char* kEndOfLoadStatus = "完成";

class EngineStatusTexts {
 public:
  using Sink = std::function<void(const std::string& text)>;

  explicit EngineStatusTexts(bool chineseDisplay) : chinese_(chineseDisplay) {}

  // A status text, GBK; `engineIdle`: the engine's ready state is complete
  // and it is not busy.
  void StatusText(const std::string& text, bool engineIdle, const Sink& out);
  // A document completed: the control's own (top-level) or a frame's.
  void DocumentComplete(bool topLevel);
  // A new navigation begins: texts still waiting are handed on as they are.
  void NavigationStarted(const Sink& out);

  // The engine's end-of-load text once learned; empty before (and always on
  // a Chinese display language, where nothing is learned).
  const std::string& EndOfLoadText() const { return endText_; }

 private:
  // Texts waiting for the end text; beyond this many the oldest goes on unchanged.
  static constexpr std::size_t kMaxWaiting = 256;

  void Emit(const std::string& text, const Sink& out) const;

  bool chinese_;
  bool documentDone_ = false;  // the top-level document completed; the end text is next
  std::string endText_;
  std::vector<std::string> waiting_;
};

// The engine's ready state as its events tell it, for a backend that has no
// engine to ask: complete from the top-level DocumentComplete (the control
// raises it once READYSTATE_COMPLETE is reached) until the next navigation;
// busy from each DownloadBegin to its DownloadComplete.
struct EngineReadiness {
  bool complete = false;
  int downloads = 0;

  void NavigationStarted() { complete = false; }
  void DownloadBegin() { ++downloads; }
  void DownloadComplete() {
    if (downloads > 0) --downloads;
  }
  void DocumentComplete(bool topLevel) {
    if (topLevel) complete = true;
  }
  bool Idle() const { return complete && downloads == 0; }
};

}  // namespace vexo::ui
