// The Linux build has no desktop clipboard of its own: a process-wide stand-in.
#include <mutex>

#include "platform/clipboard.h"

namespace vexo::platform {
namespace {

std::mutex& ClipboardMutex() {
  static std::mutex m;
  return m;
}

std::string& ClipboardText() {
  static std::string text;
  return text;
}

}  // namespace

bool SetClipboardText(std::string_view gbkText) {
  std::lock_guard lock(ClipboardMutex());
  ClipboardText() = std::string(gbkText);
  return true;
}

std::string GetClipboardText() {
  std::lock_guard lock(ClipboardMutex());
  return ClipboardText();
}

}  // namespace vexo::platform
