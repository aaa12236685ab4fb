// Input of at least three pages is a whole file. Shorter input is a list of
// (3-byte offset, byte) patches to a favourites database holding two rows, so
// that most runs reach the catalog, the rows and the indexes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "jet/database.h"
#include "jet/favorites_template.h"
#include "jet/text.h"

namespace {

const vexo::jet::Bytes& FilledTemplate() {
  static const vexo::jet::Bytes bytes = [] {
    using namespace vexo::jet;
    auto db = Database::FromBytes(FavoritesTemplate(), nullptr);
    auto sc = db->FindTable(u"sc");
    for (const char16_t* name : {u"first", u"\u7b2c\u4e8c"}) {
      db->Insert(*sc, Row{Value::Null(), Value::Text(name), Value::Text(u"1 GB"), Value::Text(u"AB")});
    }
    db->Commit();
    return db->FileBytes();
  }();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vexo::jet;
  // The file is larger than the sanitizer's small-block sizes: a fresh copy on
  // every run cost more than the run itself (a new mapping and its page faults
  // each time), so one buffer goes back and forth between runs.
  static Bytes file;
  const Bytes& filled = FilledTemplate();
  if (size >= 3 * kPageSize) {
    file.assign(reinterpret_cast<const char*>(data), size);
  } else {
    file.assign(filled);
    for (size_t i = 0; i + 4 <= size; i += 4) {
      const size_t at =
          (data[i] | (data[i + 1] << 8) | (static_cast<size_t>(data[i + 2]) << 16)) % file.size();
      file[at] = static_cast<char>(data[i + 3]);
    }
  }
  auto db = Database::FromBytes(std::move(file), nullptr);
  if (!db) return 0;
  struct GiveBack {
    std::unique_ptr<Database>& db;
    ~GiveBack() { file = db->TakeBytes(); }
  } giveBack{db};
  // The favourites table is taken from the list rather than looked up: a second
  // read of the catalog reaches nothing the first did not.
  std::optional<TableDef> sc;
  if (auto tables = db->Tables(true)) {
    for (const auto& t : *tables) {
      auto def = db->ReadTableDef(static_cast<uint32_t>(t.id) & 0xFFFFFF, t.name);
      if (!def) continue;
      db->Scan(*def, [](RowId, const Row&) { return true; });
      for (size_t i = 0; i < def->realIndexes.size(); ++i) db->IndexOrder(*def, i);
      if (!sc && SameName(t.name, u"sc")) sc = std::move(def);
    }
  }
  if (sc) {
    db->Insert(*sc, Row{Value::Null(), Value::Text(u"x"), Value::Null(), Value::Null()});
    if (auto found = db->FindRow(*sc, 0, Value::Int(1))) db->Delete(*sc, found->first);
  }
  return 0;
}
