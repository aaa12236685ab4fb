// Questions that only the tests put to the running program, from another
// process, as registered window messages. Only a build with the tests
// answers them (VEXO_TEST_QUERIES); the release answers none.
//   kLiveCountMessage to the main window: wParam a platform::LiveKind, the
//     answer its live count (platform/live_objects.h); wParam kLiveKinds
//     answers kQueriesAnswered, so that a build without them shows as such.
//   kRaiseNewWindowMessage to a web browser's window: the browser's site gets
//     a page's request for a new window, as the engine would send it.
#pragma once

#include <windows.h>

namespace vexo::ui::win32 {

inline constexpr wchar_t kLiveCountMessage[] = L"Vexo.LiveObjectCount";
inline constexpr wchar_t kRaiseNewWindowMessage[] = L"Vexo.RaiseNewWindow";
inline constexpr LRESULT kQueriesAnswered = 0x7E57;

inline bool TestQueriesAnswered() {
#ifdef VEXO_TEST_QUERIES
  return true;
#else
  return false;
#endif
}

inline UINT LiveCountMessage() {
  static const UINT message = RegisterWindowMessageW(kLiveCountMessage);
  return message;
}

inline UINT RaiseNewWindowMessage() {
  static const UINT message = RegisterWindowMessageW(kRaiseNewWindowMessage);
  return message;
}

}  // namespace vexo::ui::win32
