// Stand-ins for the shell on the Linux build: the folders come from
// VEXO_DOCUMENTS_DIR and VEXO_DESKTOP_DIR (else under $HOME), a shortcut is a
// small text file naming its target, and opened addresses are recorded in
// VEXO_OPENED_LOG when it is set.
#include <cstdlib>
#include <fstream>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/shell.h"

namespace vexo::platform {
namespace {

std::string PathText(std::string_view utf8) {
  return WideToMultiByte(kCodePageGb18030, MultiByteToWide(kCodePageUtf8, utf8));
}

std::string FolderFromEnvironment(const char* variable, const char* homeChild) {
  if (const char* set = std::getenv(variable); set && *set) return PathText(set);
  const char* home = std::getenv("HOME");
  if (!home || !*home) return {};
  return PathText(std::string(home) + "/" + homeChild);
}

}  // namespace

std::string DocumentsFolder() { return FolderFromEnvironment("VEXO_DOCUMENTS_DIR", "Documents"); }

std::string DesktopFolder() { return FolderFromEnvironment("VEXO_DESKTOP_DIR", "Desktop"); }

bool CreateShortcut(std::string_view linkPath, std::string_view targetPath) {
  return WriteFileBytes(linkPath, "[Shortcut]\nTarget=" + std::string(targetPath) + "\n");
}

bool OpenInBrowser(std::string_view address) {
  const char* log = std::getenv("VEXO_OPENED_LOG");
  if (!log || !*log) return false;
  std::ofstream out(log, std::ios::app | std::ios::binary);
  out << WideToMultiByte(kCodePageUtf8, MultiByteToWide(kCodePageGbk, address)) << '\n';
  return static_cast<bool>(out);
}

}  // namespace vexo::platform
