// Whether a downloaded program may be started: its Authenticode signature
// covers the whole file, chains to a trusted root and was made by the pinned
// vendor signer.
#pragma once

#include <string_view>

#include "platform/held_file.h"

namespace vexo {

// The pinned signer (SHA-256 of its certificate's public key info, lower-case
// hexadecimal) comes from the build (VEXO_VENDOR_SIGNER_PIN). The trusted
// roots: Windows' own store; on Linux the PEM file VEXO_CODE_SIGNING_ROOTS.
// The held file is judged by what its handle reads, so that the file checked
// is the file then renamed and started.
bool IsVendorSigned(const platform::HeldFile& file);
bool IsVendorSigned(std::string_view gbkPath);

}  // namespace vexo
