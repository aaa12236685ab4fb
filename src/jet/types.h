// What the engine knows of a table: its columns and indexes as the table
// definition pages describe them, and the values of one row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jet/bytes.h"

namespace vexo::jet {

enum class ColumnType : uint8_t {
  kBoolean = 1,
  kByte = 2,
  kInteger = 3,
  kLong = 4,
  kMoney = 5,
  kFloat = 6,
  kDouble = 7,
  kDateTime = 8,
  kBinary = 9,
  kText = 10,
  kOle = 11,
  kMemo = 12,
  kGuid = 15,
  kNumeric = 16,
};

// Bytes a value of a fixed-size type takes in the fixed part of a row; 0 for
// booleans (kept in the null mask) and for the variable-size types.
constexpr unsigned FixedWidth(ColumnType type) {
  switch (type) {
    case ColumnType::kByte:
      return 1;
    case ColumnType::kInteger:
      return 2;
    case ColumnType::kLong:
    case ColumnType::kFloat:
      return 4;
    case ColumnType::kMoney:
    case ColumnType::kDouble:
    case ColumnType::kDateTime:
      return 8;
    case ColumnType::kGuid:
      return 16;
    case ColumnType::kNumeric:
      return 17;
    default:
      return 0;
  }
}

// Column flags byte of the definition.
inline constexpr uint8_t kColumnFixed = 0x01;
inline constexpr uint8_t kColumnNullable = 0x02;
inline constexpr uint8_t kColumnAutoNumber = 0x04;

struct Column {
  std::u16string name;
  ColumnType type = ColumnType::kLong;
  uint16_t number = 0;       // position in the null mask and the row's column count
  uint16_t varIndex = 0;     // slot among the variable columns
  uint16_t fixedOffset = 0;  // offset within the fixed part of a row
  uint16_t length = 0;       // bytes (text: 2 per character)
  uint8_t flags = 0;
  bool compressed = false;   // Unicode compression of text and memo
  uint16_t sortOrder = 0;

  bool IsFixed() const { return (flags & kColumnFixed) != 0; }
  bool IsAutoNumber() const { return (flags & kColumnAutoNumber) != 0; }
};

struct IndexColumn {
  uint16_t number = 0;  // column number, not position
  bool ascending = true;
};

inline constexpr uint8_t kIndexUnique = 0x01;
inline constexpr uint8_t kIndexIgnoreNulls = 0x02;
inline constexpr uint8_t kIndexRequired = 0x08;

struct RealIndex {
  std::vector<IndexColumn> columns;
  uint32_t usageMap = 0;  // row byte + 3-byte page of its usage map
  uint32_t rootPage = 0;
  uint8_t flags = 0;
};

inline constexpr uint8_t kIndexPrimaryKey = 1;

struct LogicalIndex {
  std::u16string name;
  uint32_t number = 0;
  uint32_t realIndex = 0;
  uint8_t type = 0;  // 1 = primary key
};

inline constexpr uint8_t kTableUser = 0x4E;
inline constexpr uint8_t kTableSystem = 0x53;

struct TableDef {
  std::u16string name;
  uint32_t page = 0;  // first definition page
  uint32_t rowCount = 0;
  uint32_t lastAutoNumber = 0;
  uint8_t tableType = kTableUser;
  uint16_t maxColumns = 0;
  uint32_t ownedMap = 0;  // row byte + 3-byte page
  uint32_t freeMap = 0;
  std::vector<Column> columns;
  std::vector<RealIndex> realIndexes;
  std::vector<LogicalIndex> logicalIndexes;

  // Index of the column with this name, letter case ignored; -1 when none.
  int ColumnIndex(std::u16string_view name) const;
  uint16_t VariableColumns() const;
};

enum class ValueKind : uint8_t { kNull, kBool, kInt, kDouble, kMoney, kDate, kText, kBinary, kGuid };

// One cell. Integers of every width live in `i`; money in `i` as 1/10000 units;
// dates as the OLE automation day count in `d`.
struct Value {
  ValueKind kind = ValueKind::kNull;
  int64_t i = 0;
  double d = 0;
  std::u16string text;
  Bytes bytes;

  static Value Null() { return {}; }
  static Value Int(int64_t v) { return {ValueKind::kInt, v, 0, {}, {}}; }
  static Value Bool(bool v) { return {ValueKind::kBool, v ? 1 : 0, 0, {}, {}}; }
  static Value Text(std::u16string v) { return {ValueKind::kText, 0, 0, std::move(v), {}}; }
  bool IsNull() const { return kind == ValueKind::kNull; }
  bool operator==(const Value&) const = default;
};

using Row = std::vector<Value>;  // by column position in TableDef::columns

struct RowId {
  uint32_t page = 0;
  uint8_t row = 0;
  bool operator==(const RowId&) const = default;
};

}  // namespace vexo::jet
