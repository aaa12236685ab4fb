// The signature check's reading of a PE file's layout: the headers, the
// security directory entry and the one WIN_CERTIFICATE it allows. No crash,
// and a layout it accepts lies inside the file and leaves no byte uncovered.
// The updater reads a download's kind and version resource before its
// signature is judged: no crash there either.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "update/updater/der_reader.h"
#include "update/updater/pe_image.h"
#include "update/updater/pe_layout.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

std::uint32_t U32At(std::string_view file, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(file.data() + at);
  return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vexo;
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  if (IsX64GuiProgram(file) || ReadPeFileVersion(file)) Check(file.starts_with("MZ"));
  const auto layout = ReadPeSignatureLayout(file);
  if (!layout) return 0;
  Check(file.starts_with("MZ"));
  Check(layout->checksumOffset + 4 <= size);
  Check(layout->securityEntryOffset + 8 <= size);
  Check(layout->checksumOffset + 4 <= layout->securityEntryOffset);
  // The directory entry names the table, and the table ends the file.
  Check(U32At(file, layout->securityEntryOffset) == layout->certificateOffset);
  Check(U32At(file, layout->securityEntryOffset + 4) == layout->certificateSize);
  Check(layout->certificateOffset >= layout->securityEntryOffset + 8);
  Check(layout->certificateOffset <= size && size - layout->certificateOffset == layout->certificateSize);
  Check(layout->certificateSize % 8 == 0);
  // One entry: its header, the signature, fewer than 8 zero bytes.
  const std::uint32_t length = U32At(file, layout->certificateOffset);
  Check((std::uint64_t{length} + 7) / 8 * 8 == layout->certificateSize);
  Check(layout->signatureSize > 0 && 8 + layout->signatureSize <= length);
  const std::size_t padding = layout->certificateSize - 8 - layout->signatureSize;
  Check(padding < 8);
  Check(file.substr(size - padding).find_first_not_of('\0') == std::string_view::npos);
  const std::string_view blob = PeSignatureBlob(file, *layout);
  Check(blob.size() == layout->signatureSize);
  Check(blob.data() == file.data() + layout->certificateOffset + 8);
  const auto der = ReadDerItem(blob);
  Check(der && der->tag == 0x30 && der->size == blob.size() && der->rest.empty());
  return 0;
}
