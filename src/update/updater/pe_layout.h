// Where a PE file keeps the parts that its Authenticode digest leaves out.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vexo {

struct PeSignatureLayout {
  std::size_t checksumOffset = 0;       // the optional header's CheckSum (4 bytes)
  std::size_t securityEntryOffset = 0;  // the certificate table's directory entry (8 bytes)
  std::size_t certificateOffset = 0;    // the certificate table itself
  std::size_t certificateSize = 0;
};

// The layout of a signed PE file whose certificate table is its last part
// (nothing after it but padding to 8 bytes); nullopt for anything else, an
// unsigned file included.
std::optional<PeSignatureLayout> ReadPeSignatureLayout(std::string_view file);

// The PKCS#7 signature in the table's first entry (a WIN_CERTIFICATE of
// revision 2.0 and type PKCS_SIGNED_DATA); empty when there is none.
std::string_view PeSignatureBlob(std::string_view file, const PeSignatureLayout& layout);

}  // namespace vexo
