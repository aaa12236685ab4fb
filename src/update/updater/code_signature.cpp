#include "update/updater/code_signature.h"

#include <string>

#include "update/updater/pe_layout.h"

namespace vexo {
namespace {

// The CheckSum field is outside every digest: it must be 0 or the file's
// own, not room for anything else.
bool HasPlainChecksum(std::string_view file) {
  const auto layout = ReadPeSignatureLayout(file);
  const auto checksum = layout ? PeU32(file, layout->checksumOffset) : std::nullopt;
  return checksum && (*checksum == 0 || *checksum == PeChecksum(file, layout->checksumOffset));
}

// The file's bytes when it is a program that could be the client at all.
std::optional<std::string> ReadProgram(const platform::HeldFile& held) {
  std::optional<std::string> file = held.ReadAll();
  if (!file || !IsX64GuiProgram(*file) || !HasPlainChecksum(*file)) return std::nullopt;
  return file;
}

}  // namespace

bool IsVendorSigned(const platform::HeldFile& held) {
  const std::optional<std::string> file = ReadProgram(held);
  return file && HasVendorSignature(held, *file);
}

bool IsVendorSigned(std::string_view gbkPath) {
  platform::HeldFile file;
  return file.Open(gbkPath) && IsVendorSigned(file);
}

bool IsAcceptableUpdate(const platform::HeldFile& held, std::optional<FileVersion> running) {
  const std::optional<std::string> file = ReadProgram(held);
  if (!file) return false;
  if (running) {
    const std::optional<FileVersion> version = ReadPeFileVersion(*file);
    if (!version || *version < *running) return false;
  }
  return HasVendorSignature(held, *file);
}

}  // namespace vexo
