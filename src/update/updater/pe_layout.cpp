#include "update/updater/pe_layout.h"

namespace vexo {
namespace {

std::optional<std::uint32_t> U32(std::string_view bytes, std::size_t at) {
  if (at > bytes.size() || bytes.size() - at < 4) return std::nullopt;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

std::optional<std::uint16_t> U16(std::string_view bytes, std::size_t at) {
  if (at > bytes.size() || bytes.size() - at < 2) return std::nullopt;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

constexpr std::uint16_t kMagicPe32 = 0x10b;
constexpr std::uint16_t kMagicPe32Plus = 0x20b;
constexpr std::uint32_t kSecurityDirectory = 4;

}  // namespace

std::optional<PeSignatureLayout> ReadPeSignatureLayout(std::string_view file) {
  if (file.substr(0, 2) != "MZ") return std::nullopt;
  const auto peOffset = U32(file, 0x3c);
  if (!peOffset || *peOffset > file.size() || file.substr(*peOffset, 4) != std::string_view("PE\0\0", 4))
    return std::nullopt;
  const std::size_t optional = std::size_t{*peOffset} + 24;
  const auto magic = U16(file, optional);
  if (!magic || (*magic != kMagicPe32 && *magic != kMagicPe32Plus)) return std::nullopt;
  const std::size_t directories = optional + (*magic == kMagicPe32 ? 96 : 112);
  const auto count = U32(file, directories - 4);  // NumberOfRvaAndSizes
  if (!count || *count <= kSecurityDirectory) return std::nullopt;
  PeSignatureLayout layout;
  layout.checksumOffset = optional + 64;
  layout.securityEntryOffset = directories + kSecurityDirectory * 8;
  const auto address = U32(file, layout.securityEntryOffset);
  const auto size = U32(file, layout.securityEntryOffset + 4);
  if (!address || !size || *address == 0 || *size < 8) return std::nullopt;
  layout.certificateOffset = *address;
  layout.certificateSize = *size;
  // The table must lie after the headers and end the file: bytes appended
  // after it would be covered by no digest.
  if (layout.certificateOffset < layout.securityEntryOffset + 8 || layout.certificateOffset > file.size() ||
      file.size() - layout.certificateOffset != layout.certificateSize)
    return std::nullopt;
  return layout;
}

std::string_view PeSignatureBlob(std::string_view file, const PeSignatureLayout& layout) {
  const auto length = U32(file, layout.certificateOffset);
  const auto revision = U16(file, layout.certificateOffset + 4);
  const auto type = U16(file, layout.certificateOffset + 6);
  if (!length || !revision || !type || *revision != 0x0200 || *type != 0x0002) return {};
  if (*length < 8 || *length > layout.certificateSize) return {};
  return file.substr(layout.certificateOffset + 8, *length - 8);
}

}  // namespace vexo
