// Run with bench_jet; the counters say what the names do not:
//  - BM_AddFavoriteAt/N: one open-add-close on a table of N rows (cost against table size),
//  - BM_CommitOneFavoriteAt/N: the commit alone of one added row, the database
//    kept open (its cost should follow the pages it changes, not the file size),
//  - BM_AddTenThousandOneAtATime: the whole 10,000, each its own open-add-close,
//  - BM_ReadAllFavorites/10000: every row as LoadFavorites reads them, with
//    "mdb_export_ratio" = mdb-export's time on the same file / ours,
//  - BM_AddToFileOf/N, BM_ListFileOf/N, BM_DeleteFromFileOf/N: one favourites
//    operation as the window thread runs it (open, do, commit, close) on a file
//    of N MB; "file_mb" is its real size.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "favorites/store.h"
#include "jet/database.h"
#include "jet/favorites_template.h"

namespace {

namespace fs = std::filesystem;
using namespace vexo;

const fs::path kFolder = fs::path(VEXO_BINARY_DIR) / "bench-jet";

// Wall-clock seconds (<chrono> cannot be compiled with the GBK execution charset).
double Now() {
  std::timespec ts{};
  std::timespec_get(&ts, TIME_UTC);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

std::string Name(int i) { return "Some.Movie.Title." + std::to_string(i) + ".2019.1080p.BluRay.x264-GROUP"; }

bool AddRow(jet::Database& db, jet::TableDef& sc, int i) {
  const std::string name = Name(i);
  jet::Row row{jet::Value::Null(), jet::Value::Text(std::u16string(name.begin(), name.end())), jet::Value::Text(u"1.4 GB"),
               jet::Value::Text(u"0123456789ABCDEF0123456789ABCDEF01234567")};
  return db.Insert(sc, std::move(row)).has_value();
}

void Save(const jet::Database& db, const fs::path& path) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(db.FileBytes().data(), 1, db.FileBytes().size(), f);
    std::fclose(f);
  }
}

// A favourites file of rows added until `full` says so, built once per name.
fs::path BuiltFile(const std::string& name, const std::function<bool(const jet::Database&, int)>& full) {
  static std::map<std::string, fs::path> made;
  if (auto it = made.find(name); it != made.end()) return it->second;
  fs::create_directories(kFolder);
  auto db = jet::Database::FromBytes(jet::FavoritesTemplate(), nullptr);
  auto sc = db->FindTable(u"sc");
  for (int i = 1; !full(*db, i); ++i) AddRow(*db, *sc, i);
  db->Commit();
  const fs::path path = kFolder / name;
  Save(*db, path);
  made[name] = path;
  return path;
}

fs::path FileWithRows(int rows) {
  return BuiltFile("favorites-" + std::to_string(rows) + ".mdb",
                   [rows](const jet::Database&, int i) { return i > rows; });
}

fs::path FileOfMegabytes(int megabytes) {
  const uint32_t pages = static_cast<uint32_t>(megabytes) * 256;
  return BuiltFile("favorites-" + std::to_string(megabytes) + "mb.mdb",
                   [pages](const jet::Database& db, int) { return db.PageCount() >= pages; });
}

// A fresh copy of the file of that size for a benchmark that changes it.
fs::path CopyOfMegabytes(benchmark::State& state, const char* name) {
  const fs::path source = FileOfMegabytes(static_cast<int>(state.range(0)));
  const fs::path path = kFolder / name;
  fs::copy_file(source, path, fs::copy_options::overwrite_existing);
  // The copy reaches the disk now, not in the first commit's flush.
  ::sync();
  state.counters["file_mb"] = static_cast<double>(fs::file_size(path)) / (1 << 20);
  return path;
}

const char kHash[] = "0123456789ABCDEF0123456789ABCDEF01234567";

void BM_AddToFileOf(benchmark::State& state) {
  const fs::path path = CopyOfMegabytes(state, "add-mb.mdb");
  int i = 0;
  for (auto _ : state) {
    if (!favorites::StoreFavorite(path.string(), Name(++i), "1.4 GB", kHash))
      state.SkipWithError("insert failed");
  }
}
BENCHMARK(BM_AddToFileOf)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_ListFileOf(benchmark::State& state) {
  const fs::path path = CopyOfMegabytes(state, "list-mb.mdb");
  for (auto _ : state) {
    auto all = favorites::ReadFavorites(path.string());
    if (!all) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(all);
  }
}
BENCHMARK(BM_ListFileOf)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

// Deletes the rows from the first ID on, one each round, as the user would
// from the list.
void BM_DeleteFromFileOf(benchmark::State& state) {
  const fs::path path = CopyOfMegabytes(state, "delete-mb.mdb");
  int32_t id = 0;
  for (auto _ : state) {
    if (!favorites::RemoveFavorite(path.string(), ++id)) state.SkipWithError("delete failed");
  }
}
BENCHMARK(BM_DeleteFromFileOf)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_AddFavoriteAt(benchmark::State& state) {
  const fs::path source = FileWithRows(static_cast<int>(state.range(0)));
  const fs::path path = kFolder / "add.mdb";
  fs::copy_file(source, path, fs::copy_options::overwrite_existing);
  int i = 0;
  for (auto _ : state) {
    auto stored = favorites::StoreFavorite(path.string(), Name(++i), "1.4 GB", "0123456789ABCDEF0123456789ABCDEF01234567");
    if (!stored) state.SkipWithError("insert failed");
  }
}
BENCHMARK(BM_AddFavoriteAt)->Arg(100)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CommitOneFavoriteAt(benchmark::State& state) {
  const fs::path source = FileWithRows(static_cast<int>(state.range(0)));
  const fs::path path = kFolder / "commit.mdb";
  fs::copy_file(source, path, fs::copy_options::overwrite_existing);
  auto db = jet::Database::Open(path, true, nullptr);
  auto sc = db ? db->FindTable(u"sc") : std::nullopt;
  if (!sc) {
    state.SkipWithError("cannot open");
    return;
  }
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const bool added = AddRow(*db, *sc, ++i);
    state.ResumeTiming();
    if (!added || !db->Commit()) state.SkipWithError("commit failed");
  }
  state.counters["file_kb"] = static_cast<double>(db->FileBytes().size()) / 1024;
}
BENCHMARK(BM_CommitOneFavoriteAt)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_AddTenThousandOneAtATime(benchmark::State& state) {
  const fs::path path = kFolder / "ten-thousand.mdb";
  for (auto _ : state) {
    state.PauseTiming();
    fs::create_directories(kFolder);
    fs::remove(path);
    favorites::WriteFavoritesTemplate(path.string());
    state.ResumeTiming();
    for (int i = 1; i <= 10000; ++i) {
      if (!favorites::StoreFavorite(path.string(), Name(i), "1.4 GB", "0123456789ABCDEF0123456789ABCDEF01234567")) {
        state.SkipWithError("insert failed");
        break;
      }
    }
  }
}
BENCHMARK(BM_AddTenThousandOneAtATime)->Iterations(1)->Unit(benchmark::kSecond);

double MdbExportSeconds(const fs::path& path) {
  const std::string command = "mdb-export '" + path.string() + "' sc > /dev/null 2>&1";
  const double start = Now();
  const int status = std::system(command.c_str());
  return status == 0 ? Now() - start : 0;
}

void BM_ReadAllFavorites(benchmark::State& state) {
  const fs::path path = FileWithRows(static_cast<int>(state.range(0)));
  std::size_t rows = 0;
  const double start = Now();
  for (auto _ : state) {
    auto all = favorites::ReadFavorites(path.string());
    if (!all) state.SkipWithError("read failed");
    rows = all ? all->size() : 0;
    benchmark::DoNotOptimize(all);
  }
  const double ours = (Now() - start) / static_cast<double>(state.iterations());
  state.counters["rows"] = static_cast<double>(rows);
  const double theirs = MdbExportSeconds(path);
  if (theirs > 0) state.counters["mdb_export_ratio"] = theirs / ours;
}
BENCHMARK(BM_ReadAllFavorites)->Arg(10000)->Unit(benchmark::kMillisecond);

// The engine alone: open and scan, without the GBK conversion of the texts.
void BM_ScanTable(benchmark::State& state) {
  const fs::path path = FileWithRows(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto db = jet::Database::Open(path, false, nullptr);
    auto sc = db->FindTable(u"sc");
    std::size_t rows = 0;
    db->Scan(*sc, [&](jet::RowId, const jet::Row&) { return ++rows > 0; });
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_ScanTable)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
