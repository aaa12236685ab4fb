// The undo record of a commit: the old bytes of every page the commit
// overwrites and the old file size, kept in a file beside the database until
// the commit is on disk. A record that is not whole (the crash came while it was
// being written) is no record: the database was not touched yet.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "jet/bytes.h"

namespace vexo::jet {

std::filesystem::path UndoPath(const std::filesystem::path& database);

// `pages` are page numbers of `before`, the file as it is on disk.
Bytes MakeUndoRecord(const Bytes& before, const std::vector<uint32_t>& pages);

// Puts the old pages back into `file` and cuts it to its old size; the numbers
// of the pages put back go to `restored`. False, with `file` untouched, when
// the record is not whole.
bool ApplyUndoRecord(const Bytes& record, Bytes& file, std::vector<uint32_t>& restored, uint64_t& oldSize);

}  // namespace vexo::jet
