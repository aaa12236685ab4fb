// Whether a downloaded program may be started: an x64 Windows GUI program
// (not a DLL) whose Authenticode signature covers the whole file, chains to
// a trusted root and was made by the pinned vendor signer.
#pragma once

#include <optional>
#include <string_view>

#include "platform/held_file.h"
#include "update/updater/pe_image.h"

namespace vexo {

// The pinned signer (SHA-256 of its certificate's public key info, lower-case
// hexadecimal) comes from the build (VEXO_VENDOR_SIGNER_PIN). The trusted
// roots: Windows' own store; on Linux the PEM file VEXO_CODE_SIGNING_ROOTS.
// The held file is judged by what its handle reads, so that the file checked
// is the file then renamed and started.
bool IsVendorSigned(const platform::HeldFile& file);
bool IsVendorSigned(std::string_view gbkPath);

// What the updater installs: a program IsVendorSigned takes whose version
// resource is not lower than `running` (the client it replaces, when its
// version is known). An older release, signed as it is, could bring back a
// fault that a later one mended.
bool IsAcceptableUpdate(const platform::HeldFile& file, std::optional<FileVersion> running);

// The platform's half of IsVendorSigned: the signature of `file`, the bytes
// read through `held`.
bool HasVendorSignature(const platform::HeldFile& held, const std::string& file);

}  // namespace vexo
