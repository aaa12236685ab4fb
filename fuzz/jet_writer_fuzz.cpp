// The favourites database changed step by step, by the engine over files held
// in memory and by a plain list of rows beside it. The input is a series of
// steps, each an opcode byte and its arguments: insert texts of every length up
// to and past the columns' limits, delete by ID, delete the top row of the
// list, commit, reopen, and a crash at the nth file operation of a commit with
// the undo file then kept, lost, cut short or with a byte flipped. After each
// step the rows a scan and every index read must be the list's, IDs unique and
// growing, no page in use marked free, and a refused step must change nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "jet/database.h"
#include "jet/favorites_template.h"
#include "jet/file.h"
#include "jet/text.h"
#include "jet/undo_record.h"

namespace {

using namespace vexo::jet;

const char kPath[] = "Favorites.mdb";
constexpr std::size_t kNameLimit = 255, kShortLimit = 50;

struct Favorite {
  int64_t id = 0;
  std::optional<std::u16string> name, size, hash;
  bool operator==(const Favorite&) const = default;
};

// The table as it should be: rows in ID order and the last ID handed out.
struct Model {
  std::vector<Favorite> rows;
  int64_t lastId = 0;
  // After a crash that took the undo file with it the stored counter may be
  // either one: the next ID is only known to be above this.
  bool lastIdExact = true;
};

struct Input {
  const uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool Empty() const { return at >= size; }
  uint8_t Byte() { return at < size ? data[at++] : 0; }
};

[[noreturn]] void Fault(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "jet writer: %s %s\n", what, detail.c_str());
  std::abort();
}

// Characters that test the compression: one-byte ones, ones with a zero byte
// in either half, a zero character and a surrogate half.
constexpr char16_t kAlphabet[] = {u'a',   u'Z',   u'0',   u' ',   0x00E9, 0x00FF, 0x0100, 0x4E00,
                                  0x7B2C, 0xFFFD, 0x0000, 0xD800, 0x3000, 0x00A0, 0x0041, 0x2000};

std::optional<std::u16string> TextOf(Input& in, std::size_t limit) {
  const uint8_t how = in.Byte();
  if (how % 8 == 0) return std::nullopt;
  // Lengths run to a little past the limit; the byte after picks the characters.
  std::size_t length = in.Byte();
  if (limit < 255)
    length %= limit + 8;
  else if (length == 255)
    length += in.Byte() % 16;
  const uint8_t seed = in.Byte();
  std::u16string text(length, u'x');
  for (std::size_t k = 0; k < length; ++k) {
    // Mostly one-byte characters, as names are, with others here and there.
    const unsigned pick = (how >> 3) == 0 ? 0 : (seed + k * (how >> 3)) % (how & 0x40 ? 16 : 4);
    text[k] = pick == 0 ? static_cast<char16_t>(u'a' + (seed + k) % 26) : kAlphabet[pick];
  }
  return text;
}

Value ToValue(const std::optional<std::u16string>& text) {
  return text ? Value::Text(*text) : Value::Null();
}

std::optional<std::u16string> FromValue(const Value& v) {
  if (v.IsNull()) return std::nullopt;
  if (v.kind != ValueKind::kText) Fault("a text column read as another kind");
  return v.text;
}

struct Scanned {
  std::vector<Favorite> rows;  // in ID order
  std::vector<RowId> ids;      // the same rows' places, in scan order
};

// The table read back and checked within itself: every index holds the scanned
// rows in ID order, IDs are unique, and no page in use is marked free.
// `definition`: the table's definition page, once the catalog has been read for it.
Scanned ReadChecked(Database& db, uint32_t definition = 0) {
  auto sc = definition ? db.ReadTableDef(definition, u"sc") : db.FindTable(u"sc");
  if (!sc) Fault("table sc not found:", db.Error());
  const int id = sc->ColumnIndex(u"ID"), name = sc->ColumnIndex(u"Name"), size = sc->ColumnIndex(u"Size"),
            hash = sc->ColumnIndex(u"Hash");
  if (id < 0 || name < 0 || size < 0 || hash < 0) Fault("a column is missing");
  Scanned s;
  std::vector<std::pair<int64_t, RowId>> places;
  if (!db.Scan(*sc, [&](RowId at, const Row& row) {
        if (row[id].kind != ValueKind::kInt) Fault("a row without ID");
        s.rows.push_back({row[id].i, FromValue(row[name]), FromValue(row[size]), FromValue(row[hash])});
        places.emplace_back(row[id].i, at);
        return true;
      })) {
    Fault("scan failed:", db.Error());
  }
  std::vector<uint32_t> used{sc->page};
  for (const auto& [rowId, at] : places) used.push_back(at.page);
  std::sort(s.rows.begin(), s.rows.end(), [](const Favorite& a, const Favorite& b) { return a.id < b.id; });
  std::sort(places.begin(), places.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t k = 1; k < s.rows.size(); ++k) {
    if (s.rows[k].id == s.rows[k - 1].id) Fault("two rows with one ID");
  }
  if (sc->rowCount != s.rows.size()) Fault("the row count is not the rows'");
  for (std::size_t i = 0; i < sc->realIndexes.size(); ++i) {
    std::vector<uint32_t> pages;
    auto order = db.IndexOrder(*sc, i, &pages);
    if (!order) Fault("index unreadable:", db.Error());
    if (order->size() != places.size()) Fault("an index misses rows or has more");
    for (std::size_t k = 0; k < order->size(); ++k) {
      if (!((*order)[k] == places[k].second)) Fault("an index is not in ID order or points elsewhere");
    }
    used.insert(used.end(), pages.begin(), pages.end());
  }
  auto free = db.FreePages();
  if (!free) Fault("the free map is unreadable:", db.Error());
  for (uint32_t page : used) {
    if (std::binary_search(free->begin(), free->end(), page)) Fault("a page in use is marked free");
  }
  return s;
}

std::string Shown(const std::vector<Favorite>& rows) {
  std::string out;
  auto text = [&](const std::optional<std::u16string>& t) {
    if (!t) return std::string(" null");
    std::string hex = " [";
    for (char16_t c : *t) hex += std::to_string(static_cast<unsigned>(c)) + ",";
    return hex + "]";
  };
  for (const Favorite& f : rows)
    out += "\n  " + std::to_string(f.id) + text(f.name) + text(f.size) + text(f.hash);
  return out;
}

void Expect(const Scanned& s, const Model& m, const char* step) {
  if (s.rows != m.rows)
    Fault("the rows are not the model's after",
          step + std::string(":\nread") + Shown(s.rows) + "\nexpected" + Shown(m.rows));
}

// One for the whole process: its buffers keep their room from run to run, as
// a fresh copy of a file this size is more work than most steps.
class Run {
 public:
  void Start() {
    static const Bytes kTemplate = FavoritesTemplate();
    files_[kPath].assign(kTemplate);
    DbFile::UseMemoryFiles(&files_);
    Open();
  }
  // What a run made is let go in the same run: the fuzzer looks for leaks in
  // every run whose allocations and frees do not match, which is slow.
  void End() {
    db_.reset();
    for (auto it = files_.begin(); it != files_.end();)
      it = it->first == kPath ? std::next(it) : files_.erase(it);
    now_ = committed_ = Model{};
    sc_ = TableDef{};
    DbFile::StopAtOperation(0);
    DbFile::UseMemoryFiles(nullptr);
  }

  void Step(Input& in) {
    switch (in.Byte() % 8) {
      case 0:
      case 1:
        Insert(in);
        break;
      case 2:
        DeleteById(in);
        break;
      case 3:
        DeleteTop();
        break;
      case 4:
        if (!db_->Commit()) Fault("commit failed:", db_->Error());
        committed_ = now_;
        break;
      case 5:
        db_.reset();
        Open();
        now_ = committed_;
        break;
      case 6:
        Crash(in);
        break;
      case 7:
        ReadAlongside();
        break;
    }
    Expect(ReadChecked(*db_, sc_.page), now_, "a step");
  }

 private:
  void Open() {
    std::string error;
    db_ = Database::Open(kPath, true, &error);
    if (!db_) Fault("cannot open:", error);
    auto sc = db_->FindTable(u"sc");
    if (!sc) Fault("no table sc");
    sc_ = *sc;
  }

  // A step the engine refused: nothing has changed.
  void ExpectUnchanged(const Bytes& before) {
    if (db_->FileBytes() != before) Fault("a refused step changed the file");
  }

  void Insert(Input& in) {
    Favorite f;
    f.name = TextOf(in, kNameLimit);
    f.size = TextOf(in, kShortLimit);
    f.hash = TextOf(in, kShortLimit);
    const bool fits = (!f.name || f.name->size() <= kNameLimit) &&
                      (!f.size || f.size->size() <= kShortLimit) &&
                      (!f.hash || f.hash->size() <= kShortLimit);
    // A refusal is expected only here; a copy of the file each time would cost more than the step.
    if (!fits) before_ = db_->FileBytes();
    auto id = db_->Insert(sc_, Row{Value::Null(), ToValue(f.name), ToValue(f.size), ToValue(f.hash)});
    if (!fits) {
      if (id) Fault("a text past its column's limit was stored");
      ExpectUnchanged(before_);
      return;
    }
    if (!id) Fault("insert refused:", db_->Error());
    if (now_.lastIdExact ? *id != now_.lastId + 1 : *id <= now_.lastId) {
      Fault("the new ID is not the next one:", std::to_string(*id) + " after " + std::to_string(now_.lastId));
    }
    f.id = *id;
    now_.rows.push_back(f);  // the largest ID: the rows stay in ID order
    now_.lastId = *id;
    now_.lastIdExact = true;
  }

  bool DeleteRow(int64_t id) {
    auto found = db_->FindRow(sc_, sc_.ColumnIndex(u"ID"), Value::Int(id));
    if (!found) return false;
    if (!db_->Delete(sc_, found->first)) Fault("delete failed:", db_->Error());
    return true;
  }

  void DeleteById(Input& in) {
    const uint8_t pick = in.Byte();
    int64_t id = now_.lastId + 1 + pick % 3;  // none such
    if (pick < 192 && !now_.rows.empty()) id = now_.rows[pick % now_.rows.size()].id;
    auto it = std::find_if(now_.rows.begin(), now_.rows.end(), [&](const Favorite& f) { return f.id == id; });
    if (it == now_.rows.end()) before_ = db_->FileBytes();
    const bool deleted = DeleteRow(id);
    if (deleted != (it != now_.rows.end())) Fault("delete found another row than the model");
    if (!deleted) {
      ExpectUnchanged(before_);
      return;
    }
    now_.rows.erase(it);
  }

  // The list shows the table's rows in reverse: its top row is the last a scan
  // yields. A plain scan finds it; the whole check already ran after the last
  // step and runs again after this one.
  void DeleteTop() {
    std::optional<int64_t> top;
    const int id = sc_.ColumnIndex(u"ID");
    if (!db_->Scan(sc_, [&](RowId, const Row& row) {
          top = row[id].i;
          return true;
        }))
      Fault("scan failed:", db_->Error());
    if (!top) return;
    if (!DeleteRow(*top)) Fault("the top row is not found by its ID");
    std::erase_if(now_.rows, [&](const Favorite& f) { return f.id == *top; });
  }

  // A reader opened beside the writer sees what was committed.
  void ReadAlongside() {
    std::string error;
    auto reader = Database::Open(kPath, false, &error);
    if (!reader) Fault("a reader cannot open:", error);
    Expect(ReadChecked(*reader), committed_, "a read beside the writer");
  }

  void Crash(Input& in) {
    const long at = 1 + in.Byte() % 48;
    const uint8_t fate = in.Byte();
    const uint8_t where = in.Byte();
    DbFile::StopAtOperation(at);
    const bool finished = db_->Commit();
    DbFile::StopAtOperation(0);
    db_.reset();
    const std::string undoPath = UndoPath(kPath).string();
    auto undo = files_.find(undoPath);
    const bool undoLeft = undo != files_.end();
    bool damaged = false;
    if (undoLeft) {
      Bytes& record = undo->second;
      switch (fate % 4) {
        case 0:
          break;
        case 1:
          files_.erase(undo);
          damaged = true;
          break;
        case 2:
          record.resize(record.size() * where / 256);
          damaged = true;
          break;
        case 3:
          if (!record.empty()) record[record.size() * where / 256] ^= static_cast<char>(1u << (fate >> 5));
          damaged = true;
          break;
      }
    }
    // A reader first: it must see what the writer will, and change no file.
    leftFile_ = files_[kPath];
    undo = files_.find(undoPath);
    const bool undoKept = undo != files_.end();
    if (undoKept) leftUndo_ = undo->second;
    std::string error;
    auto reader = Database::Open(kPath, false, &error);
    if (!reader) Fault("a reader cannot open after the crash:", error);
    const Scanned read = ReadChecked(*reader);
    reader.reset();
    undo = files_.find(undoPath);
    if (files_[kPath] != leftFile_ || (undo != files_.end()) != undoKept ||
        (undoKept && undo->second != leftUndo_)) {
      Fault("a reader changed the files");
    }
    Open();
    const Scanned s = ReadChecked(*db_);
    if (s.rows != read.rows) Fault("the reader and the writer see different rows");
    if (files_.count(undoPath)) Fault("the undo file is still there after the open");
    const bool isNew = s.rows == now_.rows, isOld = s.rows == committed_.rows;
    if (finished && !isNew) Fault("a finished commit is not what was read");
    if (!isNew && !isOld) {
      if (!damaged) Fault("a crash with its undo file whole left neither the old rows nor the new");
      // Without a whole undo record half-written pages cannot be taken back:
      // each row is one of before or after, and rows both have are kept.
      for (const Favorite& f : s.rows) {
        if (std::find(committed_.rows.begin(), committed_.rows.end(), f) == committed_.rows.end() &&
            std::find(now_.rows.begin(), now_.rows.end(), f) == now_.rows.end()) {
          Fault("a row that was never stored");
        }
      }
      for (const Favorite& f : committed_.rows) {
        if (std::find(now_.rows.begin(), now_.rows.end(), f) != now_.rows.end() &&
            std::find(s.rows.begin(), s.rows.end(), f) == s.rows.end()) {
          Fault("a row no change touched is lost");
        }
      }
      now_.rows = s.rows;
    } else if (isOld && !isNew) {
      now_ = committed_;
    }
    if (!finished && (damaged || (isOld && isNew))) {
      // The stored counter may be the old one or the new: the next ID is only
      // known to be above the old one and every row's.
      now_.lastIdExact = false;
      now_.lastId = std::max(committed_.lastId, now_.rows.empty() ? 0 : now_.rows.back().id);
    }
    committed_ = now_;
  }

  DbFile::MemoryFiles files_;
  std::unique_ptr<Database> db_;
  TableDef sc_;
  Model now_, committed_;
  Bytes before_, leftFile_, leftUndo_;
};

// Steps taken in all runs, told when the process ends: a run holds up to 64.
struct StepCount {
  unsigned long long steps = 0;
  ~StepCount() { std::fprintf(stderr, "jet writer: %llu steps checked against the model\n", steps); }
};
StepCount stepCount;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Run run;
  Input in{data, size};
  run.Start();
  for (int steps = 0; !in.Empty() && steps < 64; ++steps, ++stepCount.steps) run.Step(in);
  run.End();
  return 0;
}
