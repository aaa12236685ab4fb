// The Linux build asks nobody: VEXO_ANSWER=yes stands in for a user who agrees;
// anything else answers No. Each question is recorded in VEXO_QUESTIONS_LOG
// (GBK, caption then text) when that is set, and so is each message told.
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/messagebox.h"

namespace vexo::platform {

namespace {

void Record(std::string_view gbkText, std::string_view gbkCaption) {
  if (const char* log = std::getenv("VEXO_QUESTIONS_LOG"); log && *log) {
    std::ofstream out(log, std::ios::app | std::ios::binary);
    out << gbkCaption << ' ' << gbkText << '\n';
  }
}

}  // namespace

bool AskYesNo(std::string_view gbkText, std::string_view gbkCaption) {
  Record(gbkText, gbkCaption);
  const char* answer = std::getenv("VEXO_ANSWER");
  return answer && std::strcmp(answer, "yes") == 0;
}

bool AskYesNoDefaultNo(std::string_view gbkText, std::string_view gbkCaption) {
  return AskYesNo(gbkText, gbkCaption);
}

bool AskYesNoUnowned(std::string_view gbkText, std::string_view gbkCaption) {
  return AskYesNo(gbkText, gbkCaption);
}

void TellUnowned(std::string_view gbkText, std::string_view gbkCaption) {
  Record(gbkText, gbkCaption);
}

}  // namespace vexo::platform
