#include <windows.h>

#include "update/updater_image.h"
#include "update/updater_image_id.h"

namespace vexo {

std::optional<std::string> UpdaterImageBytes() {
  HMODULE self = ::GetModuleHandleW(nullptr);
  HRSRC found = ::FindResourceW(self, MAKEINTRESOURCEW(VEXO_UPDATER_IMAGE_ID), RT_RCDATA);
  if (!found) return std::nullopt;
  HGLOBAL loaded = ::LoadResource(self, found);
  const DWORD size = ::SizeofResource(self, found);
  const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
  if (!bytes) return std::nullopt;
  return std::string(static_cast<const char*>(bytes), size);
}

}  // namespace vexo
