// The bulletin page and the rule for the program name it hands the updater:
// no crash, every field a piece of the page, and no name accepted that could
// reach outside the run directory or name a device or the updater.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "update/bulletin.h"
#include "web/encoding.h"
#include "web/text.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckName(std::string_view name) {
  if (!vexo::IsPlainProgramName(name)) return;
  Check(!name.empty() && name != "." && name != "..");
  for (const unsigned char c : name) {
    Check(c >= 0x20);
    Check(std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) == std::string_view::npos);
  }
  Check(name.back() != '.' && name.back() != ' ');
  for (std::size_t i = 0; i + 1 < name.size(); ++i)
    Check(!(name[i] == '~' && name[i + 1] >= '0' && name[i + 1] <= '9'));
  const std::string lower = vexo::ToLowerAscii(name);
  Check(lower != vexo::ToLowerAscii(vexo::kUpdaterFileName));
  const std::string base = lower.substr(0, lower.find('.'));
  const std::string trimmed = base.substr(0, base.find_last_not_of(' ') + 1);
  for (const char* device : {"con", "prn", "aux", "nul", "conin$", "conout$"}) Check(trimmed != device);
  Check(!(trimmed.size() == 4 && (trimmed.starts_with("com") || trimmed.starts_with("lpt")) &&
          trimmed[3] >= '1' && trimmed[3] <= '9'));
}

void CheckBulletin(std::string_view page) {
  const vexo::Bulletin b = vexo::ParseBulletin(page);
  for (const std::string* field : {&b.name, &b.version, &b.status, &b.address, &b.notes}) {
    Check(field->size() <= page.size());
    Check(field->empty() || page.find(*field) != std::string_view::npos);
  }
  CheckName(b.name);
  // The updater judges and starts "<name>.exe" in the run directory.
  if (!b.name.empty()) CheckName(b.name + ".exe");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckBulletin(input);
  // As the update check reads it: the page's UTF-8 turned into the client's text.
  CheckBulletin(vexo::Utf8BytesToGbkText(input));
  CheckName(input);
  return 0;
}
