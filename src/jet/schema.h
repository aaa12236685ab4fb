// A readable description of a table to create: what the creator turns into
// definition pages, usage maps and empty index pages.
#pragma once

#include <string>
#include <vector>

#include "jet/types.h"

namespace vexo::jet {

struct ColumnSpec {
  std::u16string name;
  ColumnType type;
  uint16_t characters = 0;  // text and binary: the column's size
  bool autoNumber = false;
  bool compressed = false;
};

struct IndexSpec {
  std::u16string name;
  std::vector<std::u16string> columns;
  bool primaryKey = false;
  bool unique = false;
};

struct TableSpec {
  std::u16string name;
  bool system = false;
  std::vector<ColumnSpec> columns;
  std::vector<IndexSpec> indexes;
};

}  // namespace vexo::jet
