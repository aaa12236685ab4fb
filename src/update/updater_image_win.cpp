// The updater's executable is built into the client as read-only data
// between two symbols (the assembler's .incbin of the built Updata.exe).
// A second resource script beside the pictures' is not an option: the
// linker's merge of two resource sections lost the pictures.
#include "update/updater_image.h"

#ifndef VEXO_UPDATER_IMAGE_PATH
#error "VEXO_UPDATER_IMAGE_PATH names the built updater"
#endif

__asm__(".section .rdata,\"dr\"\n"
        ".balign 16\n"
        ".globl vexo_updater_image_begin\n"
        "vexo_updater_image_begin:\n"
        ".incbin \"" VEXO_UPDATER_IMAGE_PATH "\"\n"
        ".globl vexo_updater_image_end\n"
        "vexo_updater_image_end:\n"
        ".text\n");

extern "C" const char vexo_updater_image_begin[];
extern "C" const char vexo_updater_image_end[];

namespace vexo {

std::optional<std::string> UpdaterImageBytes() {
  const char* begin = vexo_updater_image_begin;
  const char* end = vexo_updater_image_end;
  if (end <= begin) return std::nullopt;
  return std::string(begin, end);
}

}  // namespace vexo
