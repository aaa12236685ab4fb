/*
 * Reads a PE32+ image from its raw bytes to tell whether it is an x64 GUI program and which
 * version it carries. Both answers start from ReadHeaders, which finds the headers and the section
 * table. The version then takes a walk through data directory, resource tree, data entry and fixed
 * version info, with FileOffset turning virtual addresses into places in the file. Fields are read
 * with PeU16 and PeU32, which give nullopt past the end, so an offset that leads outside ends in a
 * refusal.
 */
#include "update/updater/pe_image.h"

#include <charconv>

#include "update/updater/pe_layout.h"

namespace vexo {
namespace {

constexpr std::uint16_t kMachineAmd64 = 0x8664;    // IMAGE_FILE_MACHINE_AMD64
constexpr std::uint16_t kFileExecutable = 0x0002;  // IMAGE_FILE_EXECUTABLE_IMAGE
constexpr std::uint16_t kFileDll = 0x2000;         // IMAGE_FILE_DLL
constexpr std::uint16_t kMagicPe32Plus = 0x20b;    // IMAGE_NT_OPTIONAL_HDR64_MAGIC
constexpr std::uint16_t kSubsystemWindowsGui = 2;  // IMAGE_SUBSYSTEM_WINDOWS_GUI
constexpr std::uint32_t kResourceDirectory = 2;    // IMAGE_DIRECTORY_ENTRY_RESOURCE
constexpr std::uint32_t kVersionResource = 16;     // RT_VERSION
constexpr std::uint32_t kFixedFileInfoSignature = 0xfeef04bd;
// Set in an entry's target when it leads to a further directory; the other 31 bits are an offset
// from the start of the resources.
constexpr std::uint32_t kSubdirectoryBit = 0x80000000;

// The headers of a PE32+ file: where its optional header and section table
// lie.
struct Headers {
  // Offsets from the start of the file, not virtual addresses.
  std::size_t fileHeader = 0;
  std::size_t optional = 0;
  std::size_t sections = 0;
  std::uint16_t sectionCount = 0;
};

// With "PE\0\0" at 0x80 the file header is at 0x84 and the optional header at 0x98; an optional
// size of 240 then puts the section table at 0x188. PE32 is refused because the offsets 108 and
// 112 used further down hold for PE32+ only.
std::optional<Headers> ReadHeaders(std::string_view file) {
  const auto pe = PeHeaderOffset(file);
  if (!pe) return std::nullopt;
  Headers h;
  h.fileHeader = *pe + 4;
  h.optional = h.fileHeader + 20;
  const auto count = PeU16(file, h.fileHeader + 2);
  const auto optionalSize = PeU16(file, h.fileHeader + 16);
  const auto magic = PeU16(file, h.optional);
  if (!count || !optionalSize || !magic || *magic != kMagicPe32Plus) return std::nullopt;
  h.sectionCount = *count;
  h.sections = h.optional + *optionalSize;
  return h;
}

// The file offset of `size` bytes at the relative virtual address `rva`,
// when a section holds them all in the file.
std::optional<std::size_t> FileOffset(std::string_view file, const Headers& h, std::uint32_t rva,
                                      std::uint32_t size) {
  for (std::uint16_t i = 0; i < h.sectionCount; ++i) {
    const std::size_t section = h.sections + std::size_t{i} * 40;
    const auto address = PeU32(file, section + 12);
    const auto rawSize = PeU32(file, section + 16);
    const auto rawOffset = PeU32(file, section + 20);
    if (!address || !rawSize || !rawOffset) return std::nullopt;
    // Only the part stored in the file counts: with address 0x3000, raw size 0x400 and raw offset
    // 0x1200, rva 0x3010 gives 0x1210, while 0x3400 is past the section's last stored byte.
    if (rva < *address || rva - *address >= *rawSize) continue;
    const std::uint64_t inSection = rva - *address;
    // Summed in 64 bits, since offset plus size could wrap in 32 and pass the check.
    if (inSection + size > *rawSize || std::uint64_t{*rawOffset} + inSection + size > file.size())
      return std::nullopt;
    return static_cast<std::size_t>(*rawOffset + inSection);
  }
  return std::nullopt;
}

// The entry of the resource directory at `directory` with the id `id`, or
// its first entry when `id` is null: what the entry points to, relative to
// the start of the resources.
std::optional<std::uint32_t> ResourceEntry(std::string_view file, std::size_t directory,
                                           std::optional<std::uint32_t> id) {
  const auto named = PeU16(file, directory + 12);
  const auto ids = PeU16(file, directory + 14);
  if (!named || !ids) return std::nullopt;
  const std::size_t total = std::size_t{*named} + *ids;
  for (std::size_t i = 0; i < total; ++i) {
    const std::size_t entry = directory + 16 + i * 8;
    const auto name = PeU32(file, entry);
    const auto target = PeU32(file, entry + 4);
    if (!name || !target) return std::nullopt;
    if (!id || *name == *id) return *target;
  }
  return std::nullopt;
}

}  // namespace

bool IsX64GuiProgram(std::string_view file) {
  const auto h = ReadHeaders(file);
  if (!h) return false;
  const auto machine = PeU16(file, h->fileHeader);
  const auto characteristics = PeU16(file, h->fileHeader + 18);
  const auto subsystem = PeU16(file, h->optional + 68);
  return machine && characteristics && subsystem && *machine == kMachineAmd64 &&
         (*characteristics & kFileExecutable) && !(*characteristics & kFileDll) &&
         *subsystem == kSubsystemWindowsGui;
}

std::optional<FileVersion> ReadPeFileVersion(std::string_view file) {
  const auto h = ReadHeaders(file);
  if (!h) return std::nullopt;
  const std::size_t entry = h->optional + 112 + kResourceDirectory * 8;
  const auto count = PeU32(file, h->optional + 108);  // NumberOfRvaAndSizes
  const auto rva = PeU32(file, entry);
  const auto size = PeU32(file, entry + 4);
  // With a count of 2 or less the header has no resource entry, and the bytes read for it belong
  // to something else.
  if (!count || *count <= kResourceDirectory || !rva || !size || *rva == 0) return std::nullopt;
  const auto base = FileOffset(file, *h, *rva, 16);
  if (!base) return std::nullopt;
  // Type RT_VERSION, then its first name, then its first language: each a
  // subdirectory, the last pointing to the data entry.
  std::size_t directory = *base;
  std::optional<std::uint32_t> id = kVersionResource;
  // id is reset after the first pass: level 0 looks for type 16, level 1 takes the first name. The
  // fixed depth also ends the walk when a directory points back to itself.
  for (int level = 0; level < 2; ++level, id.reset()) {
    const auto target = ResourceEntry(file, directory, id);
    if (!target || !(*target & kSubdirectoryBit)) return std::nullopt;
    directory = *base + (*target & ~kSubdirectoryBit);
  }
  const auto data = ResourceEntry(file, directory, std::nullopt);
  if (!data || (*data & kSubdirectoryBit)) return std::nullopt;
  // Unlike the directory offsets, the data entry holds a virtual address, hence the second
  // FileOffset.
  const auto dataRva = PeU32(file, *base + *data);
  const auto dataSize = PeU32(file, *base + *data + 4);
  // VS_VERSIONINFO: wLength, wValueLength, wType, L"VS_VERSION_INFO" and
  // its padding to 4 bytes (40 bytes), then VS_FIXEDFILEINFO.
  constexpr std::uint32_t kFixedAt = 40, kFixedSize = 52;
  // 6 bytes of lengths and type, 32 of the key with its terminator and 2 of padding make the 40;
  // with the fixed info, 92 bytes are needed.
  if (!dataRva || !dataSize || *dataSize < kFixedAt + kFixedSize) return std::nullopt;
  const auto info = FileOffset(file, *h, *dataRva, kFixedAt + kFixedSize);
  if (!info) return std::nullopt;
  const auto valueLength = PeU16(file, *info + 2);
  const auto signature = PeU32(file, *info + kFixedAt);
  const auto high = PeU32(file, *info + kFixedAt + 8);
  const auto low = PeU32(file, *info + kFixedAt + 12);
  if (!valueLength || *valueLength < kFixedSize || !signature || *signature != kFixedFileInfoSignature ||
      !high || !low)
    return std::nullopt;
  return FileVersion{{static_cast<std::uint16_t>(*high >> 16), static_cast<std::uint16_t>(*high & 0xffff),
                      static_cast<std::uint16_t>(*low >> 16), static_cast<std::uint16_t>(*low & 0xffff)}};
}

std::optional<FileVersion> ParseVersionText(std::string_view text) {
  constexpr std::string_view kPrefix = "Ver ";
  if (text.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  text.remove_prefix(kPrefix.size());
  FileVersion version;
  for (std::size_t i = 0; i < version.parts.size(); ++i) {
    // Each part is 16 bits wide, so 65536 is refused, as are a sign, a space and an empty part
    // ("Ver 1.").
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), version.parts[i]);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    if (text.empty()) return version;
    if (text.front() != '.') return std::nullopt;
    text.remove_prefix(1);
  }
  // A dot after the fourth number leads here, so "Ver 1.3.5.0.1" is refused rather than cut short.
  return std::nullopt;
}

}  // namespace vexo
