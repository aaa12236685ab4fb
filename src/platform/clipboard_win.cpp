// The clipboard as Unicode text, so that any locale reads it back unchanged.
#include <windows.h>

#include <cstring>

#include "platform/clipboard.h"
#include "platform/codepage.h"

namespace vexo::platform {
namespace {

// Closes the clipboard on every return path, but only if this scope opened it.
struct ClipboardScope {
  bool open = ::OpenClipboard(nullptr) != 0;
  ~ClipboardScope() {
    if (open) ::CloseClipboard();
  }
};

}  // namespace

bool SetClipboardText(std::string_view gbkText) {
  // Converted before the clipboard is opened, to hold it from other programs for less time.
  const std::u16string wide = MultiByteToWide(kCodePageGbk, gbkText);
  ClipboardScope clip;
  if (!clip.open || !::EmptyClipboard()) return false;
  const size_t bytes = (wide.size() + 1) * sizeof(char16_t);
  // SetClipboardData requires movable memory for its handle.
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!memory) return false;
  void* target = ::GlobalLock(memory);
  if (!target) {
    ::GlobalFree(memory);
    return false;
  }
  std::memcpy(target, wide.c_str(), bytes);
  ::GlobalUnlock(memory);
  if (!::SetClipboardData(CF_UNICODETEXT, memory)) {
    ::GlobalFree(memory);  // still ours when the clipboard refused it
    return false;
  }
  // The system owns the memory now, so it must not be freed here.
  return true;
}

std::string GetClipboardText() {
  ClipboardScope clip;
  if (!clip.open) return {};
  // The handle stays the clipboard's: it is not freed, and its text is converted before the
  // clipboard closes.
  HANDLE data = ::GetClipboardData(CF_UNICODETEXT);
  if (!data) return {};
  const auto* text = static_cast<const char16_t*>(::GlobalLock(data));
  if (!text) return {};
  // Bounds the search for the terminator by the block's size, in case none is there.
  const size_t limit = ::GlobalSize(data) / sizeof(char16_t);
  size_t length = 0;
  while (length < limit && text[length] != u'\0') ++length;
  std::string result = WideToMultiByte(kCodePageGbk, std::u16string_view(text, length));
  ::GlobalUnlock(data);
  return result;
}

}  // namespace vexo::platform
