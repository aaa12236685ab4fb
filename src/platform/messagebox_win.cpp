// The platform's message box, with wide texts.
#include <windows.h>

#include "platform/codepage.h"
#include "platform/messagebox.h"

namespace vexo::platform {
namespace {

// Turns narrow texts into wide ones for modal Win32 boxes; the questions share Ask and differ in
// owner and style flags, while TellUnowned has no answer to return and calls MessageBoxW itself.
std::wstring Wide(std::string_view gbk) {
  // GB18030: a path text in a message arrives whole.
  const std::u16string w = MultiByteToWide(kCodePageGb18030, gbk);
  return std::wstring(w.begin(), w.end());
}

// Anything but IDYES counts as No, including the 0 that MessageBoxW returns when it cannot show
// the box.
bool Ask(HWND owner, std::string_view gbkText, std::string_view gbkCaption, UINT style) {
  return ::MessageBoxW(owner, Wide(gbkText).c_str(), Wide(gbkCaption).c_str(), MB_YESNO | style) == IDYES;
}

}  // namespace

bool AskYesNo(std::string_view gbkText, std::string_view gbkCaption) {
  // GetActiveWindow sees only the calling thread's windows; without an active one it gives null
  // and the box has no owner.
  return Ask(::GetActiveWindow(), gbkText, gbkCaption, MB_ICONQUESTION);
}

bool AskYesNoDefaultNo(std::string_view gbkText, std::string_view gbkCaption) {
  return Ask(::GetActiveWindow(), gbkText, gbkCaption, MB_ICONWARNING | MB_DEFBUTTON2);
}

bool AskYesNoUnowned(std::string_view gbkText, std::string_view gbkCaption) {
  return Ask(nullptr, gbkText, gbkCaption, MB_ICONINFORMATION);
}

void TellUnowned(std::string_view gbkText, std::string_view gbkCaption) {
  ::MessageBoxW(nullptr, Wide(gbkText).c_str(), Wide(gbkCaption).c_str(), MB_OK | MB_ICONWARNING);
}

}  // namespace vexo::platform
