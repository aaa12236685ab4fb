// The pinned vendor signer: only programs it signed are started.
#pragma once

#include <string_view>

namespace vexo {

// True when the SHA-256 of a signer's public key info (32 raw bytes) is the
// pin of this build (VEXO_VENDOR_SIGNER_PIN, lower-case hexadecimal); false
// for every signer when the build has no pin.
bool IsPinnedSigner(std::string_view publicKeySha256);

}  // namespace vexo
