// Putting changes on disk so that a crash at any write leaves the old file or
// the new one. Before a page of the file is overwritten, the old bytes of every
// page the commit changes go to the undo file beside it, flushed; then the pages
// are written and flushed; then the undo file is removed. Whoever opens the file
// while an undo file is whole, and made for this very file, puts the old pages
// back first.
#include <algorithm>
#include <cstring>

#include "jet/database.h"
#include "jet/format.h"
#include "jet/undo_record.h"

namespace vexo::jet {

namespace {

// An undo file that belongs to no file here is kept aside for a look, never applied.
bool SetAside(const std::filesystem::path& database) {
  return DbFile::Rename(UndoPath(database), StaleUndoPath(database));
}

}  // namespace

bool Database::TakeCommitMark() {
  unsigned char* header = PageCount() > 0 ? LoadedPage(0) : nullptr;
  if (!header) return false;
  unsigned char* mark = header + fmt::kCommitMark;
  markOnDisk_ = std::memcmp(mark, fmt::kCommitMarkValue, sizeof fmt::kCommitMarkValue) == 0;
  if (markOnDisk_) std::memset(mark, 0, sizeof fmt::kCommitMarkValue);
  return markOnDisk_;
}

bool Database::WriteCommitMark(bool set) {
  const char zeros[sizeof fmt::kCommitMarkValue] = {};
  if (!file_->WriteAt(fmt::kCommitMark, set ? fmt::kCommitMarkValue : zeros, sizeof zeros)) return false;
  markOnDisk_ = set;
  return true;
}

UndoOutcome Database::PutBackOldPages(const Bytes& record, const Bytes& asRead,
                                      std::vector<uint32_t>& restored) {
  UndoPlan plan;
  const UndoOutcome outcome = ReadUndoRecord(record, asRead, plan);
  if (outcome != UndoOutcome::kApplied) return outcome;
  // Only a commit under way has pages to put back: without the mark the commit
  // finished, and the record is an old copy put back beside the file.
  if (!markOnDisk_) return UndoOutcome::kStale;
  std::vector<std::pair<uint32_t, Bytes>> replaced;
  for (const auto& [n, old] : plan.pages) {
    char* page = n < PageCount() ? reinterpret_cast<char*>(LoadedPage(n)) : nullptr;
    if (!page) break;
    replaced.emplace_back(n, Bytes(page, kPageSize));
    std::memcpy(page, old, kPageSize);
  }
  // The old file holds every page its tables use: a record that would cut one
  // off was not made for this file.
  const std::string error = error_;
  const bool holds = replaced.size() == plan.pages.size() &&
                     HoldsEveryPageInUse(static_cast<uint32_t>(plan.oldSize / kPageSize));
  error_ = error;
  if (!holds) {
    for (const auto& [n, bytes] : replaced) std::memcpy(LoadedPage(n), bytes.data(), kPageSize);
    return UndoOutcome::kStale;
  }
  CutToPages(static_cast<uint32_t>(plan.oldSize / kPageSize));
  for (const auto& entry : plan.pages) restored.push_back(entry.first);
  return UndoOutcome::kApplied;
}

bool Database::HoldsEveryPageInUse(uint32_t pages) {
  std::vector<uint32_t> used{fmt::kCatalogPage};
  auto tables = Tables(true);
  if (!tables) return false;
  for (const CatalogEntry& e : *tables) {
    const uint32_t first = static_cast<uint32_t>(e.id) & 0x00FFFFFF;
    // The definition's pages, each looked at once.
    for (uint32_t n = first; n != 0 && Page(n) && Page(n)[0] == fmt::kPageTableDef;
         n = U32(Page(n) + fmt::kDefNext)) {
      if (std::find(used.begin(), used.end(), n) != used.end()) break;
      used.push_back(n);
    }
    auto table = ReadTableDef(first, e.name);
    if (!table) return false;
    std::vector<uint32_t> maps{table->ownedMap, table->freeMap};
    for (const RealIndex& index : table->realIndexes) {
      maps.push_back(index.usageMap);
      used.push_back(index.rootPage);
    }
    for (uint32_t map : maps) {
      if (!MapPages(map, used, &used)) return false;
    }
  }
  return std::all_of(used.begin(), used.end(), [&](uint32_t n) { return n < pages; });
}

bool Database::RollBackUnfinishedCommit(bool* applied, std::string* error) {
  const std::filesystem::path undoPath = UndoPath(path_);
  if (!DbFile::Exists(undoPath)) return true;
  // The record is checked against the whole file as it is on disk, the commit
  // mark taken out as it is in memory: only here is every page read at once.
  Bytes asRead;
  if (!file_->ReadAll(asRead)) {
    if (error) *error = "cannot read the file";
    return false;
  }
  if (const unsigned char* header = Page(0); header && asRead.size() >= kPageSize)
    std::memcpy(asRead.data(), header, kPageSize);
  Bytes record;
  bool tooLarge = false;
  if (auto undo = DbFile::Open(undoPath, DbFile::Mode::kRead, nullptr)) {
    // Larger than any commit to this file could make it, it is no record of it.
    uint64_t size = 0;
    tooLarge = undo->Size(size) && size > LargestUndoRecord(asRead.size());
    if (tooLarge || !undo->ReadAll(record)) record.clear();
  }
  std::vector<uint32_t> restored;
  const UndoOutcome outcome = tooLarge ? UndoOutcome::kStale : PutBackOldPages(record, asRead, restored);
  *applied = outcome == UndoOutcome::kApplied;
  // Read only, the old pages are seen in memory and the file is left to the next writer.
  if (!writable_) return true;
  bool ok = true;
  switch (outcome) {
    case UndoOutcome::kApplied:
      for (uint32_t n : restored) {
        ok = ok && file_->WriteAt(static_cast<uint64_t>(n) * kPageSize,
                                  reinterpret_cast<const char*>(Page(n)), kPageSize);
      }
      ok = ok && file_->Resize(SizeInBytes()) && WriteCommitMark(false) && file_->Flush() &&
           DbFile::Remove(undoPath);
      break;
    // A record that is not whole was cut off before any page of the file was written.
    case UndoOutcome::kNotWhole:
      ok = DbFile::Remove(undoPath);
      break;
    case UndoOutcome::kStale:
      ok = SetAside(path_);
      break;
  }
  if (!ok) {
    if (error) *error = "cannot undo an unfinished change";
    return false;
  }
  return true;
}

bool Database::Commit() {
  // Nothing can have changed in a database open for reading only.
  if (!writable_) return true;
  std::map<uint32_t, Bytes> before = std::move(committedPages_);
  committedPages_.clear();
  const std::size_t oldSize = committedSize_;
  committedSize_ = SizeInBytes();
  if (!file_) return true;
  // Row and index pages first, then the maps and definitions that count and
  // reach them, so that a reader of a half-written file without the undo
  // file still finds every map entry's page written.
  std::vector<uint32_t> first, last;
  std::vector<UndoPage> overwritten;
  // New pages before the rows that fill old ones, rows before the index pages
  // that point to them.
  for (uint32_t n = static_cast<uint32_t>(oldSize / kPageSize); n < PageCount(); ++n) first.push_back(n);
  for (auto it = before.begin(); it != before.end();) {
    const uint32_t n = it->first;
    const char* now = reinterpret_cast<const char*>(LoadedPage(n));
    // A change taken back in memory leaves the page as it was.
    if (std::memcmp(now, it->second.data(), kPageSize) == 0) {
      it = before.erase(it);
      continue;
    }
    overwritten.push_back({n, it->second.data(), now});
    ++it;
  }
  std::vector<uint32_t> indexPages;
  for (const UndoPage& o : overwritten) {
    const unsigned char* p = Page(o.number);
    const bool holdsMaps = o.number <= 1 || p[0] == fmt::kPageTableDef || p[0] == fmt::kPageUsageMap ||
                           (p[0] == fmt::kPageData && U32(p + fmt::kDataOwner) == 0);
    const bool index = p[0] == fmt::kPageIndexLeaf || p[0] == fmt::kPageIndexNode;
    (holdsMaps ? last : index ? indexPages : first).push_back(o.number);
  }
  first.insert(first.end(), indexPages.begin(), indexPages.end());
  if (first.empty() && last.empty()) {
    // A repair that found nothing to change still takes the mark off.
    if (markOnDisk_ && !(WriteCommitMark(false) && file_->Flush())) return Fail("cannot write the file");
    return true;
  }

  auto keepForRetry = [&]() {
    committedPages_ = std::move(before);
    committedSize_ = oldSize;
  };
  const std::filesystem::path undoPath = UndoPath(path_);
  {
    const char* header = before.count(0) ? before[0].data() : reinterpret_cast<const char*>(Page(0));
    const Bytes record = MakeUndoRecord(oldSize, SizeInBytes(), header, overwritten);
    auto undo = DbFile::Open(undoPath, DbFile::Mode::kReplace, nullptr);
    if (!undo || !undo->WriteAt(0, record.data(), record.size()) || !undo->Flush()) {
      undo.reset();
      DbFile::Remove(undoPath);
      keepForRetry();
      return Fail("cannot write the undo file");
    }
  }
  auto write = [&](const std::vector<uint32_t>& pages) {
    for (uint32_t n : pages) {
      if (!file_->WriteAt(static_cast<uint64_t>(n) * kPageSize, reinterpret_cast<const char*>(Page(n)),
                          kPageSize)) {
        return false;
      }
    }
    return file_->Flush();
  };
  // The mark is on disk before the first page is written in place and comes off
  // after the last: found without a usable undo file, it says the pages are half written.
  if (!(WriteCommitMark(true) && file_->Flush()) || !write(first) || !write(last)) {
    // Put the old pages back now; if that fails too, the next open does it from the undo file.
    bool restored = true;
    for (const auto& [n, bytes] : before) {
      restored = restored && file_->WriteAt(static_cast<uint64_t>(n) * kPageSize, bytes.data(), kPageSize);
    }
    if (restored && file_->Resize(oldSize) && WriteCommitMark(false) && file_->Flush())
      DbFile::Remove(undoPath);
    keepForRetry();
    return Fail("cannot write the file");
  }
  // The mark comes off on disk before the undo file goes: from then on the
  // undo file is stale, so the change has happened.
  if (!WriteCommitMark(false) || !file_->Flush() || !DbFile::Remove(undoPath)) {
    keepForRetry();
    return Fail("cannot finish writing the file");
  }
  return true;
}

}  // namespace vexo::jet
