/*
 * Finds the parts of a PE file that matter to its signature and reads the little-endian fields
 * this takes. PeHeaderOffset leads to the headers; ReadPeSignatureLayout goes on from there to the
 * security directory and the certificate table, and refuses a file whose table leaves room to
 * spare. PeSignatureBlob then cuts out the signature with the layout found. PeU16 and PeU32 do the
 * bounds checks for offsets taken from the file.
 */
#include "update/updater/pe_layout.h"

#include "update/updater/der_reader.h"

namespace vexo {
namespace {

constexpr std::uint16_t kMagicPe32 = 0x10b;
constexpr std::uint16_t kMagicPe32Plus = 0x20b;
constexpr std::uint32_t kSecurityDirectory = 4;
constexpr std::uint16_t kCertificateRevision2 = 0x0200;
constexpr std::uint16_t kCertificatePkcsSignedData = 0x0002;
constexpr std::size_t kCertificateHeader = 8;  // dwLength, wRevision, wCertificateType

}  // namespace

std::optional<std::uint32_t> PeU32(std::string_view bytes, std::size_t at) {
  // Compared by subtraction, as at + 4 could wrap for a huge offset.
  if (at > bytes.size() || bytes.size() - at < 4) return std::nullopt;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

std::optional<std::uint16_t> PeU16(std::string_view bytes, std::size_t at) {
  if (at > bytes.size() || bytes.size() - at < 2) return std::nullopt;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::optional<std::size_t> PeHeaderOffset(std::string_view file) {
  if (file.substr(0, 2) != "MZ") return std::nullopt;
  const auto peOffset = PeU32(file, 0x3c);
  // The offset is checked first because substr throws beyond the end; the literal needs its
  // length, or it would stop at the first zero byte.
  if (!peOffset || *peOffset > file.size() || file.substr(*peOffset, 4) != std::string_view("PE\0\0", 4))
    return std::nullopt;
  return *peOffset;
}

std::optional<PeSignatureLayout> ReadPeSignatureLayout(std::string_view file) {
  const auto peOffset = PeHeaderOffset(file);
  if (!peOffset) return std::nullopt;
  const std::size_t optional = std::size_t{*peOffset} + 24;
  const auto magic = PeU16(file, optional);
  if (!magic || (*magic != kMagicPe32 && *magic != kMagicPe32Plus)) return std::nullopt;
  const std::size_t directories = optional + (*magic == kMagicPe32 ? 96 : 112);
  const auto count = PeU32(file, directories - 4);  // NumberOfRvaAndSizes
  if (!count || *count <= kSecurityDirectory) return std::nullopt;
  PeSignatureLayout layout;
  layout.checksumOffset = optional + 64;
  layout.securityEntryOffset = directories + kSecurityDirectory * 8;
  const auto address = PeU32(file, layout.securityEntryOffset);
  const auto size = PeU32(file, layout.securityEntryOffset + 4);
  if (!address || !size || *address == 0 || *size < 8) return std::nullopt;
  // For this directory the address is a plain file offset, not a virtual address, so no section
  // lookup is needed.
  layout.certificateOffset = *address;
  layout.certificateSize = *size;
  // The table must lie after the headers and end the file: bytes appended
  // after it would be covered by no digest.
  if (layout.certificateOffset < layout.securityEntryOffset + 8 || layout.certificateOffset > file.size() ||
      file.size() - layout.certificateOffset != layout.certificateSize)
    return std::nullopt;
  // One entry, the whole table: a second WIN_CERTIFICATE or a grown entry
  // would be room for bytes no digest covers.
  const auto length = PeU32(file, layout.certificateOffset);
  const auto revision = PeU16(file, layout.certificateOffset + 4);
  const auto type = PeU16(file, layout.certificateOffset + 6);
  if (!length || !revision || !type || *revision != kCertificateRevision2 ||
      *type != kCertificatePkcsSignedData)
    return std::nullopt;
  // A length of 1001 rounds to 1008, which must be the table's size; 64 bits keep a length near
  // 2^32 from wrapping to a small number.
  const std::uint64_t rounded = (std::uint64_t{*length} + 7) / 8 * 8;
  if (*length < kCertificateHeader || rounded != layout.certificateSize) return std::nullopt;
  const std::string_view entry = file.substr(layout.certificateOffset + kCertificateHeader);
  // The view runs to the end of the file, which is also the table's end as checked above, so
  // der->rest is the whole padding.
  const auto der = ReadDerItem(entry);
  // The entry's own length holds the whole signature, a SEQUENCE.
  if (!der || der->tag != 0x30 || *length < kCertificateHeader + der->size) return std::nullopt;
  // After the signature only the padding to 8 bytes, all zero.
  const std::string_view padding = der->rest;
  if (padding.size() >= 8 || padding.find_first_not_of('\0') != std::string_view::npos) return std::nullopt;
  layout.signatureSize = der->size;
  return layout;
}

std::uint32_t PeChecksum(std::string_view file, std::size_t checksumOffset) {
  std::uint64_t sum = 0;
  for (std::size_t at = 0; at < file.size(); at += 2) {
    if (at >= checksumOffset && at < checksumOffset + 4) continue;
    const auto low = static_cast<unsigned char>(file[at]);
    // An odd last byte is paired with zero: the bytes 01 02 03 give 0x0201 + 0x0003 = 0x0204, and
    // with the length 0x0207.
    const auto high = at + 1 < file.size() ? static_cast<unsigned char>(file[at + 1]) : 0u;
    sum += low | high << 8;
    // The carry goes back in at the bottom: 0xffff + 2 = 0x10001 becomes 2.
    sum = (sum & 0xffff) + (sum >> 16);
  }
  sum = (sum & 0xffff) + (sum >> 16);
  return static_cast<std::uint32_t>(sum + file.size());
}

std::string_view PeSignatureBlob(std::string_view file, const PeSignatureLayout& layout) {
  // The layout must come from these same bytes; the result is a view into them, valid only while
  // they are.
  return file.substr(layout.certificateOffset + kCertificateHeader, layout.signatureSize);
}

}  // namespace vexo
