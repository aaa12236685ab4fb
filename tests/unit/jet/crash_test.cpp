// A crash at each write, flush and file-size change of a commit, with the undo
// file then kept, lost or damaged: the reopened file holds the rows of before
// the change or of after it, every index agrees with a table scan, no page in
// use is marked free, and the next insert and 50 changes more keep it so.
// The crash is a child process (this program) that the file layer ends at its
// nth operation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>

#include "jet/favorites_template.h"
#include "jet/undo_record.h"
#include "test_util.h"

namespace vexo::jet {
namespace {

namespace fs = std::filesystem;

std::string selfPath;  // this program, to run as the crashing child

constexpr char kChildFlag[] = "--crash-child";

Row Favorite(const std::u16string& name) {
  return Row{Value::Null(), Value::Text(name), Value::Text(u"1.4 GB"), Value::Text(u"0123456789ABCDEF")};
}

// The change under test: "insert", or "delete:ID".
bool Change(Database& db, const std::string& change) {
  auto sc = db.FindTable(u"sc");
  if (!sc) return false;
  if (change == "insert") return db.Insert(*sc, Favorite(u"added by the change")) && db.Commit();
  const int id = std::atoi(change.c_str() + change.find(':') + 1);
  auto found = db.FindRow(*sc, sc->ColumnIndex(u"ID"), Value::Int(id));
  return found && db.Delete(*sc, found->first) && db.Commit();
}

using Rows = std::vector<std::pair<int64_t, std::u16string>>;  // ID and name, in scan order

// The table's rows, after checking every index against the scan and the free map against the pages.
Rows CheckedRows(Database& db) {
  auto sc = db.FindTable(u"sc");
  EXPECT_TRUE(sc) << db.Error();
  if (!sc) return {};
  auto scanned = testing::ScanAll(db, *sc);
  Rows rows;
  std::vector<uint32_t> used;
  for (const auto& r : scanned) {
    rows.emplace_back(r.row[0].i, r.row[1].text);
    used.push_back(r.id.page);
  }
  std::sort(scanned.begin(), scanned.end(),
            [](const auto& a, const auto& b) { return a.row[0].i < b.row[0].i; });
  for (std::size_t i = 0; i < sc->realIndexes.size(); ++i) {
    std::vector<uint32_t> pages;
    auto order = db.IndexOrder(*sc, i, &pages);
    EXPECT_TRUE(order) << db.Error();
    if (!order) continue;
    used.insert(used.end(), pages.begin(), pages.end());
    EXPECT_EQ(order->size(), scanned.size()) << "index " << i;
    for (std::size_t k = 0; k < std::min(order->size(), scanned.size()); ++k) {
      EXPECT_EQ((*order)[k], scanned[k].id) << "index " << i << " entry " << k;
    }
  }
  EXPECT_EQ(sc->rowCount, rows.size());
  auto free = db.FreePages();
  EXPECT_TRUE(free) << db.Error();
  for (uint32_t page : used) {
    EXPECT_TRUE(!free || std::find(free->begin(), free->end(), page) == free->end())
        << "page in use marked free: " << page;
  }
  return rows;
}

Rows RowsOf(const Bytes& file) {
  auto db = Database::FromBytes(file, nullptr);
  return db ? CheckedRows(*db) : Rows{};
}

uint32_t LastAutoNumber(const Bytes& file) {
  return Database::FromBytes(file, nullptr)->FindTable(u"sc")->lastAutoNumber;
}

// The favourites template with rows added until `changed` tells that the last
// insert changed the file's layout: the file before that insert.
Bytes GrownUntil(const std::u16string& name, const std::function<bool(Database&, const TableDef&)>& layoutNow,
                 int rows = 0) {
  auto db = Database::FromBytes(FavoritesTemplate(), nullptr);
  auto sc = *db->FindTable(u"sc");
  for (int i = 0; i < rows; ++i) db->Insert(sc, Favorite(name));
  Bytes before = db->FileBytes();
  for (int i = 0; i < 2000; ++i) {
    before = db->FileBytes();
    const bool was = layoutNow(*db, sc);
    EXPECT_TRUE(db->Insert(sc, Favorite(name))) << db->Error();
    if (layoutNow(*db, sc) != was) return before;
  }
  ADD_FAILURE() << "the layout never changed";
  return before;
}

std::size_t DataPages(Database& db, const TableDef& sc) {
  std::vector<uint32_t> pages;
  for (const auto& r : testing::ScanAll(db, sc)) pages.push_back(r.id.page);
  std::sort(pages.begin(), pages.end());
  return static_cast<std::size_t>(std::unique(pages.begin(), pages.end()) - pages.begin());
}

bool IndexIsOneLeaf(Database& db, const TableDef& sc) {
  std::vector<uint32_t> pages;
  db.IndexOrder(sc, 0, &pages);
  return pages.size() == 1;
}

Bytes Committed(Bytes file, const std::string& change) {
  auto db = Database::FromBytes(std::move(file), nullptr);
  EXPECT_TRUE(Change(*db, change)) << db->Error();
  return db->FileBytes();
}

// What became of the undo file after the crash: kept, lost, or damaged in
// each way a disk or a copy damages a file.
struct UndoFate {
  const char* what;
  bool kept;
  Bytes (*damage)(const Bytes&);  // none: as it was
};
const UndoFate kUndoFates[] = {
    {"kept", true, nullptr},
    {"deleted", false, nullptr},
    {"cut in half", true, [](const Bytes& b) { return b.substr(0, b.size() / 2); }},
    {"one byte flipped", true,
     [](const Bytes& b) {
       Bytes d = b;
       d[d.size() / 2] = static_cast<char>(d[d.size() / 2] ^ 0x10);
       return d;
     }},
    {"zeroed", true, [](const Bytes& b) { return Bytes(b.size(), '\0'); }},
    {"empty", true, [](const Bytes&) { return Bytes(); }},
};

// 50 inserts and deletes after the crash, each checked against a table scan.
void FiftyFurtherChanges(Bytes file) {
  auto db = Database::FromBytes(std::move(file), nullptr);
  ASSERT_TRUE(db);
  auto sc = db->FindTable(u"sc");
  ASSERT_TRUE(sc);
  for (int i = 0; i < 50; ++i) {
    if (i % 3 == 2) {
      const auto rows = testing::ScanAll(*db, *sc);
      if (rows.empty()) continue;
      ASSERT_TRUE(db->Delete(*sc, rows[rows.size() / 2].id)) << "change " << i << ": " << db->Error();
    } else {
      ASSERT_TRUE(db->Insert(*sc, Favorite(u"later " + std::u16string(1, static_cast<char16_t>(u'a' + i)))))
          << "change " << i << ": " << db->Error();
    }
    ASSERT_TRUE(db->Commit());
  }
  auto again = Database::FromBytes(db->FileBytes(), nullptr);
  ASSERT_TRUE(again);
  CheckedRows(*again);
}

// The file as the crash left it, with or without its undo file: a reader and the
// next writer see the same rows, those of before or after the change, and the
// file takes a further insert and 50 more changes.
// A dropped row that was never acknowledged may have spent its ID (`idMaySkip`).
void CheckReopened(const fs::path& file, const Bytes& before, const Bytes& after, bool mustBeNew,
                   bool idMaySkip = false) {
  const Rows oldRows = RowsOf(before), newRows = RowsOf(after);
  std::string error;
  auto reader = Database::Open(file, false, &error);
  ASSERT_TRUE(reader) << error;
  const Rows read = CheckedRows(*reader);
  reader.reset();
  auto db = Database::Open(file, true, &error);
  ASSERT_TRUE(db) << error;
  const Rows rows = CheckedRows(*db);
  EXPECT_EQ(read, rows) << "a reader sees what the next writer sees";
  const bool isNew = rows == newRows;
  EXPECT_TRUE(isNew || rows == oldRows) << rows.size() << " rows";
  if (mustBeNew) {
    EXPECT_TRUE(isNew);
  }

  auto sc = db->FindTable(u"sc");
  ASSERT_TRUE(sc);
  const auto id = db->Insert(*sc, Favorite(u"next"));
  ASSERT_TRUE(id) << db->Error();
  if (!(idMaySkip && *id == LastAutoNumber(after) + 1)) {
    EXPECT_EQ(*id, (isNew ? LastAutoNumber(after) : LastAutoNumber(before)) + 1);
  }
  ASSERT_TRUE(db->Commit()) << db->Error();
  db.reset();
  auto again = Database::Open(file, false, &error);
  ASSERT_TRUE(again) << error;
  Rows expected = rows;
  expected.emplace_back(*id, u"next");
  EXPECT_EQ(CheckedRows(*again), expected);
  again.reset();
  FiftyFurtherChanges(testing::ReadAll(file));
}

TEST(JetCrash, EveryCrashPointLeavesTheOldOrTheNewFileAndTheNextInsertWorks) {
  const Bytes threeRows = GrownUntil(
      u"film", [](Database& db, const TableDef& sc) { return testing::ScanAll(db, sc).size() >= 3; });
  const Bytes pageFull = GrownUntil(std::u16string(255, u'x'),
                                    [](Database& db, const TableDef& sc) { return DataPages(db, sc) > 1; });
  const Bytes leafFull = GrownUntil(u"f", IndexIsOneLeaf);
  struct Case {
    const char* what;
    Bytes before;
    std::string change;
  };
  const Case cases[] = {
      {"insert", threeRows, "insert"},
      {"insert onto a new data page", pageFull, "insert"},
      {"insert that splits an index leaf", leafFull, "insert"},
      {"delete", threeRows, "delete:2"},
      {"delete that joins index leaves", Committed(leafFull, "insert"), "delete:5"},
  };
  testing::ScratchDir dir;
  const fs::path file = dir.path() / "Favorites.mdb";
  const fs::path undo = UndoPath(file);
  const fs::path done = dir.path() / "done.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes after = Committed(c.before, c.change);
    const Rows oldRows = RowsOf(c.before), newRows = RowsOf(after);
    ASSERT_NE(oldRows, newRows);
    bool finished = false;
    int n = 1;
    for (; !finished && n < 60; ++n) {
      SCOPED_TRACE("crash at operation " + std::to_string(n));
      testing::WriteAll(file, c.before);
      fs::remove(done);
      // The program's path is not quoted: the Windows shell would take a leading quote off.
      const std::string command =
          selfPath + " " + kChildFlag + " \"" + file.string() + "\" " + c.change + " " + std::to_string(n);
      std::system(command.c_str());
      finished = fs::exists(done);
      if (finished) {
        EXPECT_EQ(testing::ReadAll(done), "changed");
      }

      const Bytes crashed = testing::ReadAll(file);
      const bool undoLeft = fs::exists(undo);
      const Bytes undoBytes = undoLeft ? testing::ReadAll(undo) : Bytes();
      for (const UndoFate& fate : kUndoFates) {
        // Without an undo file there is one case.
        if (!undoLeft && &fate != kUndoFates) continue;
        SCOPED_TRACE(std::string("undo file ") + fate.what);
        testing::WriteAll(file, crashed);
        fs::remove(undo);
        fs::remove(StaleUndoPath(file));
        if (undoLeft && fate.kept) testing::WriteAll(undo, fate.damage ? fate.damage(undoBytes) : undoBytes);
        CheckReopened(file, c.before, after, finished);
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
    EXPECT_TRUE(finished) << "the change was never finished";
    std::cout << c.what << ": a crash at each of " << n - 2 << " file operations\n";
  }
}

// The file as a crash leaves it: after writing pages in place, when the undo
// file is lost, with the new row's data page torn (its first sector, the row
// count and offsets, written; the sector that was to hold the row not). The
// torn row was never acknowledged: the rebuild drops it and keeps the others.
TEST(JetCrash, ATornRowWithoutItsUndoFileIsDroppedAndTheOthersKept) {
  const Bytes before = GrownUntil(
      u"film", [](Database& db, const TableDef& sc) { return testing::ScanAll(db, sc).size() >= 3; });
  const Bytes after = Committed(before, "insert");
  ASSERT_EQ(RowsOf(before).size(), 2u);
  const uint32_t dataPage = [&] {
    auto db = Database::FromBytes(after, nullptr);
    return testing::ScanAll(*db, *db->FindTable(u"sc")).back().id.page;
  }();
  const std::size_t at = static_cast<std::size_t>(dataPage) * kPageSize;
  auto torn = [&](Bytes file) {
    file.replace(at, 512, after, at, 512);
    file.replace(at + 512, kPageSize - 512, before, at + 512, kPageSize - 512);
    return testing::WithCommitMark(file);
  };
  struct Case {
    const char* what;
    Bytes crashed;
  };
  const Case cases[] = {
      {"only the data page written", torn(before)},
      {"every page written", torn(after)},
  };
  testing::ScratchDir dir;
  const fs::path file = dir.path() / "Favorites.mdb";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::WriteAll(file, c.crashed);
    CheckReopened(file, before, after, false, true);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(RowsOf(testing::ReadAll(file)).size(), RowsOf(before).size() + 1)
        << "the rows of before and the next one";
  }
}

// Creating the file (start-up's template step) ended at each of its file
// operations: the name holds nothing or the whole template, never a part of
// it, and the next create or open makes a database that takes rows.
TEST(JetCrash, ACreateEndedAtAnyPointLeavesNoHalfMadeFile) {
  testing::ScratchDir dir;
  const fs::path file = dir.path() / "Favorites.mdb";
  const fs::path done = dir.path() / "done.txt";
  bool finished = false;
  int n = 1;
  for (; !finished && n < 20; ++n) {
    SCOPED_TRACE("crash at operation " + std::to_string(n));
    for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove(entry.path());
    const std::string command =
        selfPath + " " + kChildFlag + " \"" + file.string() + "\" create " + std::to_string(n);
    std::system(command.c_str());
    finished = fs::exists(done);
    if (fs::exists(file)) {
      EXPECT_TRUE(testing::ReadAll(file) == FavoritesTemplate()) << "a half-made file has the real name";
    }
    const bool existed = fs::exists(file);
    EXPECT_EQ(CreateFavoritesDatabase(file, nullptr), !existed);
    std::string error;
    auto db = Database::Open(file, true, &error);
    ASSERT_TRUE(db) << error;
    auto sc = db->FindTable(u"sc");
    ASSERT_TRUE(sc);
    EXPECT_EQ(db->Insert(*sc, Favorite(u"first")), 1);
    EXPECT_TRUE(db->Commit()) << db->Error();
  }
  EXPECT_TRUE(finished) << "the create was never finished";
}

// The child: makes the change and ends at its nth file operation.
int RunChild(const std::string& path, const std::string& change, long crashAt) {
  DbFile::CrashAtOperation(crashAt);
  bool ok = false;
  if (change == "create") {
    ok = CreateFavoritesDatabase(path, nullptr);
  } else {
    std::string error;
    auto db = Database::Open(path, true, &error);
    ok = db && Change(*db, change);
  }
  DbFile::CrashAtOperation(0);
  if (ok) testing::WriteAll(fs::path(path).parent_path() / "done.txt", "changed");
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace vexo::jet

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == vexo::jet::kChildFlag) {
    return vexo::jet::RunChild(argv[2], argv[3], std::atol(argv[4]));
  }
  vexo::jet::selfPath = argv[0];
  if (vexo::jet::selfPath.find(' ') != std::string::npos) {
    std::fputs("jet_crash_test: run it from a path without spaces\n", stderr);
    return 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
