// jetdb: looks into and changes Jet 4.0 files from the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "args.h"
#include "jet/database.h"
#include "jet/favorites_template.h"
#include "jet/text.h"
#include "jet/value_text.h"

namespace vexo::jetdb {
namespace {

constexpr char kUsage[] =
    "usage: jetdb create-favorites FILE\n"
    "       jetdb tables FILE\n"
    "       jetdb schema FILE TABLE\n"
    "       jetdb dump FILE TABLE\n"
    "       jetdb insert FILE TABLE COLUMN=VALUE ...\n"
    "       jetdb delete FILE TABLE ID\n";

// Returns the exit status 1, so that a command can report and end in one statement; wrong usage
// ends with 2 instead.
int Fail(const std::string& why) {
  std::fprintf(stderr, "jetdb: %s\n", why.c_str());
  return 1;
}

void Print(const std::string& line) {
  // Written by length, so a NUL inside a value does not cut the line short.
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

// What a command works on. OpenTable hands it out only with `db` set, and with `table` set
// whenever a table name was given.
struct Opened {
  std::unique_ptr<jet::Database> db;
  std::optional<jet::TableDef> table;
};

// Opens the file and, when a table name is given, finds the table.
std::optional<Opened> OpenTable(const std::string& file, const std::string* table, bool writable, int& status) {
  std::string error;
  Opened o;
  o.db = jet::Database::Open(PathFromUtf8(file), writable, &error);
  if (!o.db) {
    // `status` is written only on failure; the callers return it as the exit status when they get
    // nothing back.
    status = Fail(file + ": " + error);
    return std::nullopt;
  }
  if (table) {
    auto name = jet::FromUtf8(*table);
    // A name that does not convert from UTF-8 leaves the table empty and is reported like a
    // missing one.
    if (name) o.table = o.db->FindTable(*name);
    if (!o.table) {
      // An empty database error means that the lookup itself worked and the table is just not
      // there.
      status = Fail(*table + ": " + (o.db->Error().empty() ? "no such table" : o.db->Error()));
      return std::nullopt;
    }
  }
  return o;
}

int Tables(const std::string& file) {
  int status = 0;
  auto o = OpenTable(file, nullptr, false, status);
  if (!o) return status;
  auto tables = o->db->Tables(false);
  if (!tables) return Fail(o->db->Error());
  for (const auto& t : *tables) Print(jet::ToUtf8(t.name));
  return 0;
}

int Schema(const std::string& file, const std::string& name) {
  int status = 0;
  auto o = OpenTable(file, &name, false, status);
  if (!o) return status;
  const jet::TableDef& t = *o->table;
  for (const auto& c : t.columns) {
    std::string line = jet::ToUtf8(c.name) + "\t" + jet::TypeName(c);
    if (c.type == jet::ColumnType::kText && c.compressed) line += "\tcompressed";
    Print(line);
  }
  for (const auto& li : t.logicalIndexes) {
    std::string line = "index " + jet::ToUtf8(li.name) + " (";
    if (li.realIndex < t.realIndexes.size()) {
      // The logical index carries the name and the type, the real index the columns and the unique
      // flag, so a line is put together from both.
      const auto& ri = t.realIndexes[li.realIndex];
      for (std::size_t k = 0; k < ri.columns.size(); ++k) {
        for (const auto& c : t.columns) {
          // An index refers to its columns by number, not by position in `columns`, hence the
          // search for each one.
          if (c.number != ri.columns[k].number) continue;
          if (k) line.append(", ");
          line.append(jet::ToUtf8(c.name));
        }
      }
      line += ")";
      if (ri.flags & jet::kIndexUnique) line += " unique";
    }
    if (li.type == jet::kIndexPrimaryKey) line += " primary key";
    Print(line);
  }
  return 0;
}

int Dump(const std::string& file, const std::string& name) {
  int status = 0;
  auto o = OpenTable(file, &name, false, status);
  if (!o) return status;
  std::string header;
  for (const auto& c : o->table->columns) {
    if (!header.empty()) header.push_back('\t');
    header.append(jet::EscapeCell(jet::ToUtf8(c.name)));
  }
  Print(header);
  std::string line;
  // Rows are printed while the scan runs, so a scan that fails midway has already written some
  // lines; only the exit status and the message on stderr tell that the dump is incomplete.
  const bool ok = o->db->Scan(*o->table, [&](jet::RowId, const jet::Row& row) {
    // The buffer is shared by all rows to save allocations, so it has to be emptied first.
    line.clear();
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i) line.push_back('\t');
      line += jet::FormatValue(row[i]);
    }
    Print(line);
    return true;
  });
  return ok ? 0 : Fail(o->db->Error());
}

int Insert(const std::string& file, const std::string& name, const std::vector<std::string>& pairs) {
  int status = 0;
  auto o = OpenTable(file, &name, true, status);
  if (!o) return status;
  // One value for each column, in table order. Columns that no pair names keep the default value,
  // and a column named twice takes the last one.
  jet::Row row(o->table->columns.size());
  for (const std::string& pair : pairs) {
    // Only the first '=' separates, so "Name=a=b" puts "a=b" into Name.
    const auto eq = pair.find('=');
    if (eq == std::string::npos) return Fail("expected COLUMN=VALUE: " + pair);
    auto column = jet::FromUtf8(pair.substr(0, eq));
    const int at = column ? o->table->ColumnIndex(*column) : -1;
    if (at < 0) return Fail("no such column: " + pair.substr(0, eq));
    // The column decides how the text is read. All pairs are parsed before the insert below, so a
    // bad one leaves the file untouched.
    auto value = jet::ParseValue(o->table->columns[at], pair.substr(eq + 1));
    if (!value) return Fail("bad value for " + pair.substr(0, eq));
    row[at] = std::move(*value);
  }
  auto id = o->db->Insert(*o->table, std::move(row));
  // Commit runs only after a successful insert, and the ID is printed only once both have worked.
  if (!id || !o->db->Commit()) return Fail(o->db->Error());
  Print(std::to_string(*id));
  return 0;
}

int Delete(const std::string& file, const std::string& name, const std::string& idText) {
  int status = 0;
  auto o = OpenTable(file, &name, true, status);
  if (!o) return status;
  // Picks the column that identifies a row: the autonumber column, the last one if there were
  // several, or else a column named ID.
  int key = -1;
  for (std::size_t i = 0; i < o->table->columns.size(); ++i) {
    if (o->table->columns[i].IsAutoNumber()) key = static_cast<int>(i);
  }
  if (key < 0) key = o->table->ColumnIndex(u"ID");
  if (key < 0) return Fail("the table has no ID column");
  // Parsed by the key column's own type, so that FindRow compares values of the same kind.
  auto id = jet::ParseValue(o->table->columns[key], idText);
  if (!id) return Fail("bad ID: " + idText);
  auto found = o->db->FindRow(*o->table, key, *id);
  if (!found) return Fail("no row with ID " + idText);
  // FindRow's result starts with the row's location, which is what the database deletes by; the ID
  // value only served to find it.
  if (!o->db->Delete(*o->table, found->first) || !o->db->Commit()) return Fail(o->db->Error());
  return 0;
}

int Run(const std::vector<std::string>& a) {
  // The count includes the program name in a[0]: "tables FILE" makes 3, and an insert needs at
  // least 5 so that one COLUMN=VALUE is present.
  const std::size_t n = a.size();
  if (n == 3 && a[1] == "create-favorites") {
    std::string error;
    if (!jet::CreateFavoritesDatabase(PathFromUtf8(a[2]), &error)) return Fail(a[2] + ": " + error);
    return 0;
  }
  if (n == 3 && a[1] == "tables") return Tables(a[2]);
  if (n == 4 && a[1] == "schema") return Schema(a[2], a[3]);
  if (n == 4 && a[1] == "dump") return Dump(a[2], a[3]);
  if (n >= 5 && a[1] == "insert") return Insert(a[2], a[3], {a.begin() + 4, a.end()});
  if (n == 5 && a[1] == "delete") return Delete(a[2], a[3], a[4]);
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace
}  // namespace vexo::jetdb

int main(int argc, char** argv) { return vexo::jetdb::Run(vexo::jetdb::Utf8Arguments(argc, argv)); }
