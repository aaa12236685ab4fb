// Helpers shared by the engine's tests: scratch folders and whole-table reads.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "jet/database.h"
#include "jet/format.h"
#include "jet/undo_record.h"

namespace vexo::jet::testing {

// A fresh folder under the temp folder, removed at the end of the test.
class ScratchDir {
 public:
  explicit ScratchDir(const std::u8string& leaf = u8"jet") {
    static std::atomic<int> counter{0};
    const auto stamp = std::random_device{}();
    path_ = std::filesystem::temp_directory_path() /
            (std::u8string(u8"vexo-jet-") + reinterpret_cast<const char8_t*>(std::to_string(stamp).c_str()) + u8"-" +
             reinterpret_cast<const char8_t*>(std::to_string(counter++).c_str())) /
            leaf;
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_.parent_path(), ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct ScannedRow {
  RowId id;
  Row row;
};

inline std::vector<ScannedRow> ScanAll(Database& db, const TableDef& t) {
  std::vector<ScannedRow> rows;
  EXPECT_TRUE(db.Scan(t, [&](RowId id, const Row& r) {
    rows.push_back({id, r});
    return true;
  })) << db.Error();
  return rows;
}

// The undo record a commit from `before` to `after` writes before it touches the file.
inline Bytes UndoRecordFor(const Bytes& before, const Bytes& after) {
  std::vector<UndoPage> pages;
  for (uint32_t n = 0; n < before.size() / kPageSize && n < after.size() / kPageSize; ++n) {
    const std::size_t at = static_cast<std::size_t>(n) * kPageSize;
    if (before.compare(at, kPageSize, after, at, kPageSize) != 0)
      pages.push_back({n, before.data() + at, after.data() + at});
  }
  return MakeUndoRecord(before.size(), after.size(), before.data(), pages);
}

// The file as a commit under way leaves it on disk: with the commit mark set.
inline Bytes WithCommitMark(Bytes file) {
  file.replace(fmt::kCommitMark, sizeof fmt::kCommitMarkValue, fmt::kCommitMarkValue,
               sizeof fmt::kCommitMarkValue);
  return file;
}

}  // namespace vexo::jet::testing
