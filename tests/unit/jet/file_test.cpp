// The database on disk: creating, wide (Chinese) paths, committing, the writer lock.
#include <gtest/gtest.h>

#include "jet/favorites_template.h"
#include "jet/undo_record.h"
#include "test_util.h"

namespace vexo::jet {
namespace {

using testing::ReadAll;
using testing::ScratchDir;

TEST(JetFile, CreatesInAChineseFolderAndNeverReplacesAFile) {
  ScratchDir dir(u8"Vexo影音");
  const auto file = dir.path() / u8"Favorites.mdb";
  std::string error;
  ASSERT_TRUE(CreateFavoritesDatabase(file, &error)) << error;
  EXPECT_EQ(ReadAll(file), FavoritesTemplate());
  const Bytes userData(kPageSize, 'u');
  testing::WriteAll(file, userData);
  EXPECT_FALSE(CreateFavoritesDatabase(file, &error));
  EXPECT_EQ(ReadAll(file), userData);
}

// A file shorter than one page holds nothing to lose (a create cut short left
// it): it is taken as missing. Nothing else is left beside the new file.
TEST(JetFile, AFileShorterThanAPageIsWrittenOver) {
  ScratchDir dir(u8"Vexo影音");
  const auto file = dir.path() / u8"Favorites.mdb";
  for (const Bytes& shortFile : {Bytes(), Bytes("partial"), Bytes(kPageSize - 1, '\0')}) {
    SCOPED_TRACE(shortFile.size());
    testing::WriteAll(file, shortFile);
    std::string error;
    ASSERT_TRUE(CreateFavoritesDatabase(file, &error)) << error;
    EXPECT_TRUE(ReadAll(file) == FavoritesTemplate());
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
        1);
  }
}

Bytes WithFavorite(Bytes file, const std::u16string& name) {
  auto db = Database::FromBytes(std::move(file), nullptr);
  auto sc = db->FindTable(u"sc");
  EXPECT_TRUE(db->Insert(*sc, Row{Value::Null(), Value::Text(name), Value::Null(), Value::Null()}))
      << db->Error();
  EXPECT_TRUE(db->Commit());
  return db->FileBytes();
}

// `file` with every page that differs from `other` taken from it in the sectors
// from `sector` on, as a write torn there leaves it.
Bytes TornTowards(Bytes file, const Bytes& other, std::size_t sector) {
  for (std::size_t at = 0; at + kPageSize <= std::min(file.size(), other.size()); at += kPageSize) {
    file.replace(at + sector * 512, kPageSize - sector * 512, other, at + sector * 512,
                 kPageSize - sector * 512);
  }
  return file;
}

enum class UndoFate { kRemoved, kSetAside };

// The undo file of a commit cut short: the next open puts the old pages back,
// but only onto the file it was made for; one that is not whole was cut off
// before the file was touched; one made for another file is set aside.
TEST(JetFile, AnUndoFileIsPutBackOnlyOntoItsOwnDatabase) {
  ScratchDir dir(u8"收藏");
  const auto file = dir.path() / u8"Favorites.mdb";
  const Bytes empty = FavoritesTemplate();
  const Bytes before = WithFavorite(empty, u"a");
  const Bytes after = WithFavorite(before, u"b");
  const Bytes record = testing::UndoRecordFor(before, after);
  struct Case {
    const char* what;
    Bytes undo;
    Bytes onDisk;
    Bytes expected;
    UndoFate fate;
  };
  using testing::WithCommitMark;
  const Case cases[] = {
      {"whole record, every page written", record, WithCommitMark(after), before, UndoFate::kRemoved},
      {"whole record, no page written yet", record, WithCommitMark(before), before, UndoFate::kRemoved},
      {"whole record, pages torn", record, WithCommitMark(TornTowards(after, before, 3)), before,
       UndoFate::kRemoved},
      // Put back beside the file by a backup after the commit finished: the
      // mark is off, and the row the commit added stays.
      {"whole record, the commit finished", record, after, after, UndoFate::kSetAside},
      {"record cut short", record.substr(0, record.size() - 1), after, after, UndoFate::kRemoved},
      {"one byte changed",
       [&] {
         Bytes b = record;
         b[40] ^= 1;
         return b;
       }(),
       after, after, UndoFate::kRemoved},
      {"the database written anew", record, empty, empty, UndoFate::kSetAside},
      {"a row added since by another program", record, WithFavorite(after, u"c"), WithFavorite(after, u"c"),
       UndoFate::kSetAside},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(StaleUndoPath(file));
    testing::WriteAll(file, c.onDisk);
    testing::WriteAll(UndoPath(file), c.undo);
    auto reader = Database::Open(file, false, nullptr);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->FileBytes() == c.expected) << "a reader sees the pages put back";
    EXPECT_TRUE(ReadAll(file) == c.onDisk) << "and changes nothing";
    EXPECT_TRUE(std::filesystem::exists(UndoPath(file)));
    reader.reset();
    ASSERT_TRUE(Database::Open(file, true, nullptr));
    EXPECT_TRUE(ReadAll(file) == c.expected);
    EXPECT_FALSE(std::filesystem::exists(UndoPath(file)));
    EXPECT_EQ(std::filesystem::exists(StaleUndoPath(file)), c.fate == UndoFate::kSetAside);
    if (c.fate == UndoFate::kSetAside) {
      EXPECT_TRUE(ReadAll(StaleUndoPath(file)) == c.undo);
    }
  }
}

// A whole undo record whose fields do not fit the file is never applied.
TEST(JetFile, AnUndoRecordWithAFieldOutOfRangeIsSetAside) {
  ScratchDir dir;
  const auto file = dir.path() / "Favorites.mdb";
  const Bytes before = WithFavorite(FavoritesTemplate(), u"a");
  const Bytes after = WithFavorite(before, u"b");
  const uint64_t size = after.size();
  auto page = [&](const Bytes& b, uint32_t n) { return b.data() + static_cast<std::size_t>(n) * kPageSize; };
  const Bytes noise = [] {
    Bytes b(kPageSize, '\0');
    uint32_t x = 2463534242u;
    for (char& c : b) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      c = static_cast<char>(x);
    }
    return b;
  }();
  const Bytes zeros(kPageSize, '\0');
  const uint32_t dataPage = [&] {
    auto db = Database::FromBytes(after, nullptr);
    return testing::ScanAll(*db, *db->FindTable(u"sc")).at(0).id.page;
  }();
  struct Case {
    const char* what;
    Bytes undo;
  };
  const Case cases[] = {
      {"old size larger than the file", MakeUndoRecord(256u << 20, 256u << 20, after.data(), {})},
      {"old size not whole pages", MakeUndoRecord(size - 100, size, after.data(), {})},
      {"old size below three pages", MakeUndoRecord(2 * kPageSize, size, after.data(), {})},
      {"new size below the file", MakeUndoRecord(size - kPageSize, size - kPageSize, after.data(), {})},
      {"new size below the old", MakeUndoRecord(size, size - kPageSize, after.data(), {})},
      {"page number past the old size",
       MakeUndoRecord(size, size, after.data(), {{34, page(after, 3), page(after, 3)}})},
      {"page number far outside",
       MakeUndoRecord(size, size, after.data(), {{0xFFFFFFFFu, zeros.data(), zeros.data()}})},
      {"a page twice",
       MakeUndoRecord(size, size, after.data(),
                      {{5, page(after, 5), page(after, 5)}, {5, zeros.data(), page(after, 5)}})},
      {"page 0 of random bytes",
       MakeUndoRecord(size, size, noise.data(), {{0, noise.data(), page(after, 0)}})},
      {"another header", MakeUndoRecord(size, size, noise.data(), {})},
      // Whole and in range, but the old file would lose pages in use.
      {"no pages and an old size of three pages", MakeUndoRecord(3 * kPageSize, size, after.data(), {})},
      {"no pages and an old size that cuts off the table's rows",
       MakeUndoRecord(uint64_t{dataPage} * kPageSize, size, after.data(), {})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(StaleUndoPath(file));
    // Under the mark, as a commit cut short leaves the file: only the fields keep the record off.
    testing::WriteAll(file, testing::WithCommitMark(after));
    testing::WriteAll(UndoPath(file), c.undo);
    auto reader = Database::Open(file, false, nullptr);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->FileBytes() == after);
    reader.reset();
    auto db = Database::Open(file, true, nullptr);
    ASSERT_TRUE(db);
    EXPECT_TRUE(ReadAll(file) == after);
    EXPECT_TRUE(std::filesystem::exists(StaleUndoPath(file)));
    EXPECT_FALSE(std::filesystem::exists(UndoPath(file)));
  }
}

// A crash in the middle of a commit, then the database deleted and written
// anew: the old undo file is not put onto the new file, whether it was written
// by the engine or by a plain copy of the template.
TEST(JetFile, AStaleUndoFileNeverReachesANewDatabase) {
  ScratchDir dir(u8"收藏");
  const auto file = dir.path() / u8"Favorites.mdb";
  Bytes grown = FavoritesTemplate();
  for (const char16_t* name : {u"a", u"b", u"c"}) grown = WithFavorite(grown, name);
  const Bytes record = testing::UndoRecordFor(grown, WithFavorite(grown, u"d"));
  for (const bool plainCopy : {false, true}) {
    SCOPED_TRACE(plainCopy ? "template copied" : "template created");
    std::filesystem::remove(file);
    std::filesystem::remove(StaleUndoPath(file));
    testing::WriteAll(UndoPath(file), record);
    if (plainCopy) {
      testing::WriteAll(file, FavoritesTemplate());
    } else {
      ASSERT_TRUE(CreateFavoritesDatabase(file, nullptr));
      EXPECT_FALSE(std::filesystem::exists(UndoPath(file)));
    }
    auto db = Database::Open(file, true, nullptr);
    ASSERT_TRUE(db);
    EXPECT_TRUE(db->FileBytes() == FavoritesTemplate());
    EXPECT_FALSE(std::filesystem::exists(UndoPath(file)));
    auto sc = db->FindTable(u"sc");
    const auto id = db->Insert(*sc, Row{Value::Null(), Value::Text(u"first"), Value::Null(), Value::Null()});
    ASSERT_TRUE(id) << db->Error();
    EXPECT_EQ(*id, 1);
    ASSERT_TRUE(db->Commit()) << db->Error();
    db.reset();
    auto again = Database::Open(file, false, nullptr);
    ASSERT_TRUE(again);
    sc = again->FindTable(u"sc");
    EXPECT_EQ(sc->rowCount, 1u);
    const auto rows = testing::ScanAll(*again, *sc);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].row[0], Value::Int(1));
    for (std::size_t i = 0; i < sc->realIndexes.size(); ++i) {
      const auto order = again->IndexOrder(*sc, i);
      ASSERT_TRUE(order);
      EXPECT_EQ(*order, std::vector<RowId>{rows[0].id});
    }
  }
}

TEST(JetFile, CommittedRowsAreOnDiskAndOnlyThen) {
  ScratchDir dir(u8"收藏");
  const auto file = dir.path() / u8"数据.mdb";
  ASSERT_TRUE(CreateFavoritesDatabase(file, nullptr));
  {
    auto db = Database::Open(file, true, nullptr);
    ASSERT_TRUE(db);
    auto sc = db->FindTable(u"sc");
    ASSERT_TRUE(sc);
    ASSERT_TRUE(db->Insert(*sc, Row{Value::Null(), Value::Text(u"未提交"), Value::Null(), Value::Null()}));
    // Dropped without Commit: the file keeps what it had.
  }
  EXPECT_EQ(ReadAll(file), FavoritesTemplate());
  for (int i = 0; i < 3; ++i) {
    auto db = Database::Open(file, true, nullptr);
    ASSERT_TRUE(db);
    auto sc = db->FindTable(u"sc");
    ASSERT_TRUE(
        db->Insert(*sc, Row{Value::Null(), Value::Text(u"电影"), Value::Text(u"1 GB"), Value::Text(u"H")}));
    ASSERT_TRUE(db->Commit()) << db->Error();
  }
  auto db = Database::Open(file, false, nullptr);
  ASSERT_TRUE(db);
  auto sc = db->FindTable(u"sc");
  const auto rows = testing::ScanAll(*db, *sc);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].row[0], Value::Int(3));
  EXPECT_EQ(rows[2].row[1], Value::Text(u"电影"));
}

TEST(JetFile, ASecondWriterIsRefusedWhileTheFirstHoldsTheFile) {
  ScratchDir dir;
  const auto file = dir.path() / "lock.mdb";
  ASSERT_TRUE(CreateFavoritesDatabase(file, nullptr));
  std::string error;
  auto first = Database::Open(file, true, &error);
  ASSERT_TRUE(first) << error;
  EXPECT_FALSE(Database::Open(file, true, &error));
  EXPECT_FALSE(error.empty());
  first.reset();
  EXPECT_TRUE(Database::Open(file, true, &error)) << error;
}

// The test hooks the writer's fuzz target runs on: files held in memory, and
// operations that stop at the nth one as a crash would stop them, after which
// nothing changes any file until the next commit.
TEST(JetFile, InMemoryFilesAndOperationsStoppedAsByACrash) {
  DbFile::MemoryFiles files;
  DbFile::UseMemoryFiles(&files);
  // Back on disk for the other tests, however this one ends.
  struct OnDiskAgain {
    ~OnDiskAgain() {
      DbFile::StopAtOperation(0);
      DbFile::UseMemoryFiles(nullptr);
    }
  } onDiskAgain;
  const std::filesystem::path path = u8"收藏/Favorites.mdb";
  ASSERT_TRUE(CreateFavoritesDatabase(path, nullptr));
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files.begin()->second, FavoritesTemplate());
  EXPECT_FALSE(CreateFavoritesDatabase(path, nullptr)) << "an existing file is never replaced";
  EXPECT_FALSE(Database::Open("missing.mdb", false, nullptr));

  auto db = Database::Open(path, true, nullptr);
  ASSERT_TRUE(db);
  auto sc = db->FindTable(u"sc");
  ASSERT_TRUE(sc);
  ASSERT_TRUE(db->Insert(*sc, Row{Value::Null(), Value::Text(u"a"), Value::Null(), Value::Null()}));
  for (long stopAt = 1; stopAt <= 3; ++stopAt) {
    SCOPED_TRACE("stopped at operation " + std::to_string(stopAt));
    const DbFile::MemoryFiles before = files;
    DbFile::StopAtOperation(stopAt);
    EXPECT_FALSE(db->Commit());
    // Once stopped, nothing is written, not even the putting back of the old pages.
    EXPECT_FALSE(DbFile::Remove(UndoPath(path)));
    EXPECT_FALSE(DbFile::Open("other.mdb", DbFile::Mode::kReplace, nullptr));
    DbFile::StopAtOperation(0);
    EXPECT_EQ(files.count("other.mdb"), 0u);
    EXPECT_FALSE(files.empty());
    // The database file sorts first; a stop leaves it as it was whatever the undo file holds.
    EXPECT_TRUE(files.begin()->second == before.begin()->second) << "the database file was changed";
  }
  ASSERT_TRUE(db->Commit()) << db->Error();
  db.reset();
  EXPECT_EQ(files.size(), 1u) << "the undo file is gone";
  auto again = Database::Open(path, false, nullptr);
  ASSERT_TRUE(again);
  EXPECT_EQ(testing::ScanAll(*again, *again->FindTable(u"sc")).size(), 1u);
}

TEST(JetFile, MissingFileIsAnError) {
  ScratchDir dir;
  std::string error;
  EXPECT_FALSE(Database::Open(dir.path() / "none.mdb", false, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace vexo::jet
