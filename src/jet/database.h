// A Jet 4.0 database. An open reads the header; every other page is read when
// an operation first needs it and kept in memory while the database is open,
// so that the cost of an operation follows the pages it touches, not the size
// of the file. Reads never change the file; writes change pages in memory and
// Commit() puts them on disk whole or not at all, through an undo file beside
// the database (see database_commit.cpp).
// Every failure, damaged input included, is returned as a value with the reason
// in Error(), and a failed change leaves the file as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "jet/bytes.h"
#include "jet/file.h"
#include "jet/types.h"
#include "jet/undo_record.h"

namespace vexo::jet {

struct CatalogEntry {
  int32_t id = 0;
  int32_t parentId = 0;
  std::u16string name;
  int32_t type = 0;
  int32_t flags = 0;
};

class Database {
 public:
  static std::unique_ptr<Database> Open(const std::filesystem::path& path, bool writable, std::string* error);
  // A database in memory; Commit() keeps the changes in Bytes() only. Bytes
  // that are not a database are handed back through `refused` when given.
  static std::unique_ptr<Database> FromBytes(Bytes bytes, std::string* error, Bytes* refused = nullptr);
  ~Database();

  const std::string& Error() const { return error_; }
  // The whole database as it now is, changes not yet committed included; a
  // page not read so far is read for it.
  const Bytes& FileBytes() const;
  // The bytes handed over (FromBytes' counterpart); the database is empty afterwards.
  Bytes TakeBytes();
  uint32_t PageCount() const { return pageCount_; }

  // Tables of the catalog (objects of type 1); system tables only when asked.
  std::optional<std::vector<CatalogEntry>> Tables(bool withSystem);
  std::optional<std::vector<CatalogEntry>> Catalog();
  std::optional<TableDef> FindTable(std::u16string_view name);
  std::optional<TableDef> ReadTableDef(uint32_t page, std::u16string name = {});

  using RowVisitor = std::function<bool(RowId, const Row&)>;  // false stops the scan
  // Live rows in the order the table's pages hold them.
  bool Scan(const TableDef& table, const RowVisitor& visit);
  // First row whose column equals the value (found through an index on the
  // column when there is one).
  std::optional<std::pair<RowId, Row>> FindRow(const TableDef& table, int column, const Value& value);

  // Rows in the order of an index (position in TableDef::realIndexes), and the
  // pages the index occupies.
  std::optional<std::vector<RowId>> IndexOrder(const TableDef& table, std::size_t realIndex,
                                               std::vector<uint32_t>* pages = nullptr);

  // Pages the global usage map marks free.
  std::optional<std::vector<uint32_t>> FreePages();

  // Adds a row; an AutoNumber column gets the next number, which is returned
  // (0 when the table has none). Nothing changes on failure.
  std::optional<int64_t> Insert(TableDef& table, Row row);
  bool Delete(TableDef& table, RowId id);
  bool Commit();

  // Engine internals used by the creator.
  struct Builder;

 private:
  friend struct Builder;
  Database() = default;
  // Checks the header of a database of `size` bytes.
  bool Load(uint64_t size, std::string* error);
  // Puts back the pages of a commit that a crash cut short; true in *applied
  // when it did.
  bool RollBackUnfinishedCommit(bool* applied, std::string* error);
  // Puts the record's old pages in place of the pages read and cuts the
  // database to the old size, when the record belongs to the file as read from
  // disk (`asRead`) and a commit was under way.
  UndoOutcome PutBackOldPages(const Bytes& record, const Bytes& asRead, std::vector<uint32_t>& restored);
  // No page that a table of the catalog uses lies at or past `pages`.
  bool HoldsEveryPageInUse(uint32_t pages);
  // The commit mark as read from disk, taken out of the pages in memory.
  bool TakeCommitMark();
  bool WriteCommitMark(bool set);
  // A commit cut short whose undo file is gone: every user table's row count,
  // indexes and maps made again from its rows, and the global map from the pages.
  bool RepairFromRows();
  bool RepairTable(TableDef& table);
  // A row that the commit cut short left half written cannot be read. It was
  // never acknowledged: it is deleted, and the page's other rows stay.
  bool DropUnreadableRows(const TableDef& table, uint32_t page);
  bool Fail(std::string message);

  // A page of the database; nullptr past its end or when it cannot be read.
  const unsigned char* Page(uint32_t n) const;
  unsigned char* MutablePage(uint32_t n);
  // The page as read or as changed since, read now when it is not in memory.
  unsigned char* LoadedPage(uint32_t n) const;
  std::size_t SizeInBytes() const { return static_cast<std::size_t>(pageCount_) * kPageSize; }
  // The bytes become the database, each page copied out of them when first needed.
  void Adopt(Bytes bytes);
  // A new page of zeros at the end; its number.
  uint32_t AppendPage();
  // The pages from `count` on are gone.
  void CutToPages(uint32_t count);
  // Every change since the last commit taken back in memory.
  void DropChanges();
  // A page of zeros the global map marks free (past `after`), or a new one at
  // the end of the file; 0, with an error, when the maps cannot be read. Pages
  // in use that the global map marks free are marked used on the way.
  uint32_t AllocatePage(uint8_t type, uint32_t owner, uint32_t after = 0);
  enum class PageUse { kUnused, kInUse, kUnknown };
  PageUse UseOfPage(uint32_t page);
  bool IsZeroPage(uint32_t page) const;
  void FreePage(uint32_t page);

  // Usage maps: a row that lists pages, inline bitmap or references to map pages.
  // The pages that hold the map itself go to `mapPages` when given.
  bool MapPages(uint32_t mapPointer, std::vector<uint32_t>& pages, std::vector<uint32_t>* mapPages = nullptr);
  bool MapSet(uint32_t mapPointer, uint32_t page, bool on);
  bool RowBounds(const unsigned char* page, unsigned slot, unsigned& begin, unsigned& end) const;

  bool ReadRow(const TableDef& table, const unsigned char* bytes, unsigned size, Row& out);
  // The row in a slot of a data page; `live` is false for a deleted row and for
  // the moved row itself (its pointer's slot yields it).
  bool ReadSlot(const TableDef& table, const unsigned char* page, unsigned slot, Row& row, bool& live);
  bool ReadLongValue(const unsigned char* field, unsigned size, Bytes& out);
  std::optional<Bytes> EncodeRow(const TableDef& table, const Row& row);

  // Index maintenance.
  std::optional<Bytes> IndexKey(const TableDef& table, const RealIndex& index, const Row& row);
  // The key followed by the row it points to.
  static Bytes IndexEntry(const Bytes& key, RowId id);
  bool IndexEntries(const RealIndex& index, std::vector<Bytes>& entries, std::vector<uint32_t>& pages);
  bool WriteIndex(const TableDef& table, const RealIndex& index, const std::vector<Bytes>& entries,
                  std::vector<uint32_t> pages);
  bool ChangeIndexes(TableDef& table, const Row& row, RowId id, bool add);
  // Puts the entry into its leaf when it fits there; false when the index must be rewritten.
  // The largest value of a long-integer column that an ascending index leads with.
  std::optional<int64_t> LargestIndexedValue(const TableDef& table, uint16_t columnNumber);
  bool InsertIntoLeaf(const RealIndex& index, const Bytes& entry, std::size_t keySize, bool& duplicate);
  // Takes the entry out of its leaf when the leaf keeps others; false when the
  // index must be rewritten.
  bool RemoveFromLeaf(const RealIndex& index, const Bytes& entry);
  // An index page on the way from the root to the leaf where an entry belongs:
  // its entries, and the one followed (in the leaf: where the entry goes).
  struct IndexStep {
    uint32_t page;
    std::vector<Bytes> entries;
    std::size_t chosen;
  };
  // The pages from the root to that leaf; false when they are not sound.
  bool FindLeaf(const RealIndex& index, const Bytes& entry, std::vector<IndexStep>& path);
  // Writes the pages of the path back, each node's entry for the page below
  // it following that page's new last entry when `lastChanged`.
  bool PutPath(std::vector<IndexStep>& path, bool lastChanged);
  // The row that a one-column index on the column points to for the value.
  std::optional<RowId> IndexedRow(const TableDef& table, int column, const Value& value);

  // Puts the row into the first deleted slot of a data page, when the room that
  // the page's deleted rows leave holds it; the slot, or nothing.
  std::optional<unsigned> PutIntoDeletedSlot(uint32_t page, const Bytes& row);

  // Pages as they were before the change under way, to put back if it fails.
  void BeginChange();
  void UndoChange();
  bool WriteTableCounters(const TableDef& table);

  std::filesystem::path path_;
  // Pages read so far, and pages changed or added since the open: a page's
  // bytes stay where they are while the database is open.
  mutable std::unordered_map<uint32_t, Bytes> pages_;
  uint32_t pageCount_ = 0;
  // A database in memory reads its pages from here; FileBytes() puts the
  // whole database here.
  mutable Bytes image_;
  // The file as it is on disk: its size and the old bytes of every page changed
  // since, so that a commit writes only what changed.
  std::size_t committedSize_ = 0;
  std::map<uint32_t, Bytes> committedPages_;
  bool markOnDisk_ = false;  // the commit mark is set in the file
  std::unique_ptr<DbFile> file_;
  bool writable_ = false;
  std::string error_;
  bool changing_ = false;
  std::size_t sizeBeforeChange_ = 0;
  std::map<uint32_t, Bytes> pagesBeforeChange_;
};

}  // namespace vexo::jet
