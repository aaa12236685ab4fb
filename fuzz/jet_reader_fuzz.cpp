// The first byte picks the work of the run: which table of the catalog (its low
// four bits, counted over the tables the catalog lists) and what is done with it
// (bit 4 a scan of its rows, bit 5 a walk of each index, bit 6 a row added to
// and taken from the favourites table). Every run reads the catalog; one table
// at a time keeps a run short, and every table is still reached by some runs.
// After that byte, input of at least three pages is a whole file. Shorter input
// is a list of (3-byte offset, byte) patches to a favourites database holding
// two rows, so that most runs reach the catalog, the rows and the indexes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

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
  if (size == 0) return 0;
  const unsigned pick = data[0] & 15;
  const bool scan = data[0] & 16, indexes = data[0] & 32, change = data[0] & 64;
  ++data;
  --size;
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
  auto db = Database::FromBytes(std::move(file), nullptr, &file);
  if (!db) return 0;
  struct GiveBack {
    std::unique_ptr<Database>& db;
    ~GiveBack() { file = db->TakeBytes(); }
  } giveBack{db};
  auto tables = db->Tables(true);
  if (!tables || tables->empty()) return 0;
  const CatalogEntry& picked = (*tables)[pick % tables->size()];
  if (auto def = db->ReadTableDef(static_cast<uint32_t>(picked.id) & 0xFFFFFF, picked.name)) {
    if (scan) db->Scan(*def, [](RowId, const Row&) { return true; });
    for (size_t i = 0; indexes && i < def->realIndexes.size(); ++i) db->IndexOrder(*def, i);
  }
  if (change) {
    // The favourites table is taken from the list rather than looked up: a
    // second read of the catalog reaches nothing the first did not.
    auto sc = std::find_if(tables->begin(), tables->end(),
                           [](const CatalogEntry& t) { return SameName(t.name, u"sc"); });
    if (sc == tables->end()) return 0;
    if (auto def = db->ReadTableDef(static_cast<uint32_t>(sc->id) & 0xFFFFFF, sc->name)) {
      db->Insert(*def, Row{Value::Null(), Value::Text(u"x"), Value::Null(), Value::Null()});
      if (auto found = db->FindRow(*def, 0, Value::Int(1))) db->Delete(*def, found->first);
    }
  }
  return 0;
}
