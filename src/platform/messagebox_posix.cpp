// The Linux build asks nobody: VEXO_ANSWER=yes stands in for a user who agrees;
// anything else answers No.
#include <cstdlib>
#include <cstring>

#include "platform/messagebox.h"

namespace vexo::platform {

bool AskYesNo(std::string_view, std::string_view) {
  const char* answer = std::getenv("VEXO_ANSWER");
  return answer && std::strcmp(answer, "yes") == 0;
}

}  // namespace vexo::platform
