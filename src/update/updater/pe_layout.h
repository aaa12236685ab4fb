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
  std::size_t signatureSize = 0;  // the DER of the PKCS#7 signature at certificateOffset + 8
};

// The layout of a signed PE file that no digest leaves room in: the
// certificate table ends the file and holds exactly one WIN_CERTIFICATE
// (revision 2.0, PKCS_SIGNED_DATA) whose dwLength, rounded up to 8, is the
// table's size, and after the signature's DER come only zero bytes, fewer
// than 8. The table's directory entry and the entry's header are covered by
// no digest, so any room they leave could carry another program. nullopt
// for anything else, an unsigned file included.
std::optional<PeSignatureLayout> ReadPeSignatureLayout(std::string_view file);

// Little-endian fields of a file; nullopt when they run past its end.
std::optional<std::uint32_t> PeU32(std::string_view bytes, std::size_t at);
std::optional<std::uint16_t> PeU16(std::string_view bytes, std::size_t at);

// Where the "PE\0\0" signature of the file header lies; nullopt when the
// file is no PE file.
std::optional<std::size_t> PeHeaderOffset(std::string_view file);

// The PE checksum of the file (the CheckSum field counted as 0): the 16-bit
// one's-complement sum of its words plus its length.
std::uint32_t PeChecksum(std::string_view file, std::size_t checksumOffset);

// The DER of the PKCS#7 signature; empty when there is none.
std::string_view PeSignatureBlob(std::string_view file, const PeSignatureLayout& layout);

}  // namespace vexo
