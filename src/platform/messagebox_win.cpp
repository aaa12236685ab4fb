// The platform's message box, with wide texts.
#include <windows.h>

#include "platform/codepage.h"
#include "platform/messagebox.h"

namespace vexo::platform {
namespace {

std::wstring Wide(std::string_view gbk) {
  const std::u16string w = MultiByteToWide(kCodePageGbk, gbk);
  return std::wstring(w.begin(), w.end());
}

}  // namespace

bool AskYesNo(std::string_view gbkText, std::string_view gbkCaption) {
  return ::MessageBoxW(::GetActiveWindow(), Wide(gbkText).c_str(), Wide(gbkCaption).c_str(),
                       MB_YESNO | MB_ICONQUESTION) == IDYES;
}

}  // namespace vexo::platform
