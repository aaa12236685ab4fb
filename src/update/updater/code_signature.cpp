#include "update/updater/code_signature.h"

namespace vexo {

bool IsVendorSigned(std::string_view gbkPath) {
  platform::HeldFile file;
  return file.Open(gbkPath) && IsVendorSigned(file);
}

}  // namespace vexo
