// The updater program the client carries inside itself.
#pragma once

#include <optional>
#include <string>

namespace vexo {

// The updater's executable file, byte for byte; nullopt when it cannot be
// read. Windows: data built into the client. Linux: the file named by
// VEXO_UPDATER_IMAGE (the headless driver's stand-in).
std::optional<std::string> UpdaterImageBytes();

}  // namespace vexo
