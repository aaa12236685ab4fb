// Access-written files read exactly as mdbtools' mdb-export reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "jet/database.h"
#include "jet/text.h"
#include "jet/value_text.h"

namespace vexo::jet {
namespace {

namespace fs = std::filesystem;

// Compares what the engine reads from each .mdb file in a shared test folder with what the
// mdbtools commands print for it. For each file the lists of user tables must agree first; then
// each table is scanned, the text from mdb-export is split into lines and cells, and SameCell
// judges each pair. The fixture skips the test where the folder or the tool is absent.
const fs::path kTestData = fs::path(VEXO_SOURCE_DIR) / ".." / "shared" / "testdata" / "jet4";

// Returns what the command writes to standard output. A command that cannot be started gives an
// empty string, the same as one that prints nothing.
std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    pclose(pipe);
  }
  return out;
}

// Keeps empty parts, so n separators give n + 1 parts: "x\ny\n" gives "x", "y" and "", and an
// empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == sep) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// Our value as mdb-export prints it: empty for null, doubles compared by value.
bool SameCell(const Value& v, const std::string& theirs) {
  if (v.IsNull()) return theirs.empty();
  // The tolerance is relative: 45000.5 may differ by about 0.000045, while zero must match
  // exactly.
  if (v.kind == ValueKind::kDouble) return std::fabs(v.d - std::strtod(theirs.c_str(), nullptr)) <= 1e-9 * std::fabs(v.d);
  return FormatValue(v) == theirs;
}

class AccessFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::is_directory(kTestData)) GTEST_SKIP() << "no test data at " << kTestData;
    if (Shell("command -v mdb-export").empty()) GTEST_SKIP() << "mdb-export is not installed";
  }
};

TEST_F(AccessFiles, EveryTableReadsAsMdbExportReadsIt) {
  int tablesCompared = 0;
  for (const auto& entry : fs::directory_iterator(kTestData)) {
    if (entry.path().extension() != ".mdb") continue;
    const std::string file = entry.path().string();
    SCOPED_TRACE(file);
    std::string error;
    auto db = Database::Open(entry.path(), false, &error);
    ASSERT_TRUE(db) << error;
    auto tables = db->Tables(false);
    ASSERT_TRUE(tables) << db->Error();
    std::vector<std::string> ours;
    for (const auto& t : *tables) ours.push_back(ToUtf8(t.name));
    std::vector<std::string> theirs;
    for (const auto& name : Split(Shell("mdb-tables -1 '" + file + "'"), '\n')) {
      if (!name.empty()) theirs.push_back(name);
    }
    // Compared as lists, so the order of the tables must agree too.
    EXPECT_EQ(ours, theirs);
    for (const auto& t : *tables) {
      const std::string name = ToUtf8(t.name);
      SCOPED_TRACE(name);
      auto def = db->FindTable(t.name);
      ASSERT_TRUE(def) << db->Error();
      std::vector<Row> rows;
      ASSERT_TRUE(db->Scan(*def, [&](RowId, const Row& r) {
        rows.push_back(r);
        return true;
      })) << db->Error();
      // No header (-H), so line r is row r; -e escapes tabs and newlines inside values, which
      // would otherwise break the splitting.
      const auto lines = Split(Shell("mdb-export -H -Q -e -b hex -d '\t' '" + file + "' '" + name + "'"), '\n');
      ASSERT_EQ(rows.size() + 1, lines.size()) << "row count (plus the final newline)";
      for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto cells = Split(lines[r], '\t');
        ASSERT_EQ(cells.size(), rows[r].size()) << "row " << r;
        for (std::size_t c = 0; c < cells.size(); ++c) {
          EXPECT_TRUE(SameCell(rows[r][c], cells[c]))
              << "row " << r << " column " << ToUtf8(def->columns[c].name) << ": ours " << FormatValue(rows[r][c])
              << ", mdb-export " << cells[c];
        }
      }
      ++tablesCompared;
    }
  }
  // Keeps the test from passing when the folder holds few or no databases.
  EXPECT_GE(tablesCompared, 10);
}

}  // namespace
}  // namespace vexo::jet
