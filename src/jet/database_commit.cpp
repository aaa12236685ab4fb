// Putting changes on disk so that a crash at any write leaves the old file or
// the new one. Before a page of the file is overwritten, the old bytes of every
// page the commit changes go to the undo file beside it, flushed; then the pages
// are written and flushed; then the undo file is removed. Whoever opens the file
// while an undo file is whole puts the old pages back first.
#include <cstring>
#include <system_error>

#include "jet/database.h"
#include "jet/format.h"
#include "jet/undo_record.h"

namespace vexo::jet {

bool Database::RollBackUnfinishedCommit(std::string* error) {
  const std::filesystem::path undoPath = UndoPath(path_);
  std::error_code ec;
  if (!std::filesystem::exists(undoPath, ec)) return true;
  Bytes record;
  if (auto undo = DbFile::Open(undoPath, DbFile::Mode::kRead, nullptr)) {
    if (!undo->ReadAll(record)) record.clear();
  }
  std::vector<uint32_t> restored;
  uint64_t oldSize = 0;
  // A record that is not whole was cut off before any page of the file was written.
  const bool whole = ApplyUndoRecord(record, data_, restored, oldSize);
  // Read only, the old pages are seen in memory and the file is left to the next writer.
  if (!writable_) return true;
  bool ok = true;
  if (whole) {
    for (uint32_t n : restored) {
      ok = ok && file_->WriteAt(static_cast<uint64_t>(n) * kPageSize,
                                data_.data() + static_cast<std::size_t>(n) * kPageSize, kPageSize);
    }
    ok = ok && file_->Resize(oldSize) && file_->Flush();
  }
  if (!ok || !DbFile::Remove(undoPath)) {
    if (error) *error = "cannot undo an unfinished change";
    return false;
  }
  return true;
}

bool Database::Commit() {
  // Nothing can have changed in a database open for reading only.
  if (!writable_) return true;
  if (!file_) {
    committed_ = data_;
    return true;
  }
  const uint32_t oldPages = static_cast<uint32_t>(committed_.size() / kPageSize);
  // Row and index pages first, then the maps and definitions that count and
  // reach them, so that a reader of a half-written file without the undo
  // file still finds every map entry's page written.
  std::vector<uint32_t> first, last, overwritten;
  for (uint32_t n = 0; n < PageCount(); ++n) {
    const char* now = data_.data() + static_cast<std::size_t>(n) * kPageSize;
    if (n < oldPages &&
        std::memcmp(now, committed_.data() + static_cast<std::size_t>(n) * kPageSize, kPageSize) == 0) {
      continue;
    }
    const unsigned char* p = Page(n);
    const bool holdsMaps = n == 1 || p[0] == fmt::kPageTableDef || p[0] == fmt::kPageUsageMap ||
                           (p[0] == fmt::kPageData && U32(p + fmt::kDataOwner) == 0);
    (holdsMaps && n < oldPages ? last : first).push_back(n);
    if (n < oldPages) overwritten.push_back(n);
  }
  if (first.empty() && last.empty()) return true;

  const std::filesystem::path undoPath = UndoPath(path_);
  {
    const Bytes record = MakeUndoRecord(committed_, overwritten);
    auto undo = DbFile::Open(undoPath, DbFile::Mode::kReplace, nullptr);
    if (!undo || !undo->WriteAt(0, record.data(), record.size()) || !undo->Flush()) {
      undo.reset();
      DbFile::Remove(undoPath);
      return Fail("cannot write the undo file");
    }
  }
  auto write = [&](const std::vector<uint32_t>& pages, const Bytes& from) {
    for (uint32_t n : pages) {
      if (!file_->WriteAt(static_cast<uint64_t>(n) * kPageSize,
                          from.data() + static_cast<std::size_t>(n) * kPageSize, kPageSize)) {
        return false;
      }
    }
    return file_->Flush();
  };
  if (!write(first, data_) || !write(last, data_)) {
    // Put the old pages back now; if that fails too, the next open does it from the undo file.
    if (write(overwritten, committed_) && file_->Resize(committed_.size()) && file_->Flush())
      DbFile::Remove(undoPath);
    return Fail("cannot write the file");
  }
  // Until the undo file is gone the next open takes the change back, so only now has it happened.
  if (!DbFile::Remove(undoPath)) return Fail("cannot finish writing the file");
  committed_ = data_;
  return true;
}

}  // namespace vexo::jet
