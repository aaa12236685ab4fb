// The undo record of a commit: the old bytes of every page the commit
// overwrites and the old file size, kept in a file beside the database until
// the commit is on disk. A record that is not whole (the crash came while it was
// being written) is no record: the database was not touched yet.
//
// The record also says which file it belongs to: the header page, the sizes
// before and after, and a fingerprint of every page's new bytes. It is put back
// only onto a file whose every recorded page still holds its old or its new
// bytes (sector by sector, as a torn write leaves them); anything else, a file
// written anew or changed by another program since, is not its file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include "jet/bytes.h"

namespace vexo::jet {

inline constexpr char kUndoSuffix[] = ".undo";
std::filesystem::path UndoPath(const std::filesystem::path& database);
// Where an undo file that belongs to no file there is set aside.
std::filesystem::path StaleUndoPath(const std::filesystem::path& database);

struct UndoPage {
  uint32_t number = 0;
  const char* before = nullptr;  // kPageSize bytes each
  const char* after = nullptr;
};

// `header` is page 0 as it is on disk; `pages` are the pages the commit
// overwrites, in ascending order.
Bytes MakeUndoRecord(uint64_t oldSize, uint64_t newSize, const char* header,
                     const std::vector<UndoPage>& pages);

// The largest record a commit to a database of this size can write: one entry
// for each of its pages. A larger file is no record of it.
uint64_t LargestUndoRecord(uint64_t databaseSize);

enum class UndoOutcome {
  kNotWhole,  // cut off or damaged: no page of the file was written under it
  kStale,     // whole, but made for another file or out of range for this one
  kApplied,
};

// What a record that belongs to the file puts back: its old pages, which
// point into the record, and the size the file is cut to.
struct UndoPlan {
  uint64_t oldSize = 0;
  std::vector<std::pair<uint32_t, const char*>> pages;
};

// kApplied, with the plan, when the record is whole and belongs to `file` (the
// bytes on disk); the file itself is left to the caller.
UndoOutcome ReadUndoRecord(const Bytes& record, const Bytes& file, UndoPlan& plan);

}  // namespace vexo::jet
