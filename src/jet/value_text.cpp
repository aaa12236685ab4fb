/*
 * Turns stored values into the cells of a printed row, and text from the command line back into
 * values. FormatValue chooses by the value's kind and passes dates to FormatDate and text through
 * EscapeCell, while ParseValue chooses by the column's type. Both use "\N" for null; ParseValue
 * takes other text as it stands and undoes no escapes.
 */
#include "jet/value_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "jet/text.h"

namespace vexo::jet {

namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(int64_t z, int& y, unsigned& m, unsigned& d) {
  // Counts from 0000-03-01, so that a leap day is the last day of its year. Day 0 becomes 719468:
  // era 4, doe 135080, yoe 369, doy 306, mp 10, which gives 1970-01-01.
  z += 719468;
  // Division truncates toward zero; the shift makes it round down, so that doe stays within
  // 0..146096 for days before the epoch too.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months from March on repeat in groups of five with 153 days.
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February end the March-based year, so they belong to the next civil one.
  y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

constexpr int64_t kOleEpochToUnixDays = 25569;  // 1899-12-30 to 1970-01-01

std::string Hex(const Bytes& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

}  // namespace

std::string FormatDate(double ole) {
  // The bound also keeps the conversions to integers below in range.
  if (!std::isfinite(ole) || std::fabs(ole) > 3e6) return "invalid date";
  // The fraction is the time of day, the same for negative days (before 1899).
  double whole = std::trunc(ole);
  // -1.25 is day -1 at 06:00, not 18:00: it prints as 12/29/99 06:00:00.
  double frac = std::fabs(ole - whole);
  int64_t seconds = std::llround(frac * 86400.0);
  // Rounding can reach a full day, which would print as 24:00:00: 1.999999 becomes day 2 at
  // 00:00:00.
  if (seconds >= 86400) {
    seconds -= 86400;
    whole += ole < 0 ? -1 : 1;
  }
  int y = 0;
  unsigned m = 0, d = 0;
  CivilFromDays(static_cast<int64_t>(whole) - kOleEpochToUnixDays, y, m, d);
  char buf[64];
  // The remainder is negative for years before 0; adding 100 brings it back to 0..99.
  std::snprintf(buf, sizeof buf, "%02u/%02u/%02d %02d:%02d:%02d", m, d, ((y % 100) + 100) % 100,
                static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return buf;
}

std::string FormatValue(const Value& v) {
  char buf[64];
  switch (v.kind) {
    case ValueKind::kNull: return "\\N";
    case ValueKind::kBool: return v.i ? "1" : "0";
    case ValueKind::kInt: return std::to_string(v.i);
    case ValueKind::kDouble: std::snprintf(buf, sizeof buf, "%.15g", v.d); return buf;
    case ValueKind::kMoney: {
      // Negated as unsigned, since the lowest int64_t has no positive counterpart. The sign is
      // printed apart, or -5 would lose it: it gives "-0.0005".
      const uint64_t a = v.i < 0 ? 0 - static_cast<uint64_t>(v.i) : static_cast<uint64_t>(v.i);
      std::snprintf(buf, sizeof buf, "%s%llu.%04llu", v.i < 0 ? "-" : "", static_cast<unsigned long long>(a / 10000),
                    static_cast<unsigned long long>(a % 10000));
      return buf;
    }
    case ValueKind::kDate: return FormatDate(v.d);
    case ValueKind::kText: return EscapeCell(ToUtf8(v.text));
    case ValueKind::kGuid: {
      // The fixed offsets below need all 16 bytes; any other length is shown as plain hex.
      if (v.bytes.size() != 16) return Hex(v.bytes);
      const auto* b = reinterpret_cast<const unsigned char*>(v.bytes.data());
      std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", U32(b), U16(b + 4),
                    U16(b + 6), b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
      return buf;
    }
    case ValueKind::kBinary: return Hex(v.bytes);
  }
  return {};
}

std::string EscapeCell(const std::string& s) {
  std::string out;
  // Going byte by byte cannot split a character: UTF-8 uses no byte below 0x80 inside a longer
  // sequence.
  for (char c : s) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      // Doubled so that a text reading \N prints as \\N and is not taken for null.
      case '\\': out += "\\\\"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string TypeName(const Column& c) {
  switch (c.type) {
    case ColumnType::kBoolean: return "boolean";
    case ColumnType::kByte: return "byte";
    case ColumnType::kInteger: return "integer";
    case ColumnType::kLong: return c.IsAutoNumber() ? "autonumber long" : "long";
    case ColumnType::kMoney: return "currency";
    case ColumnType::kFloat: return "single";
    case ColumnType::kDouble: return "double";
    case ColumnType::kDateTime: return "datetime";
    case ColumnType::kBinary: return "binary(" + std::to_string(c.length) + ")";
    case ColumnType::kText: return "text(" + std::to_string(c.length / 2) + ")";
    case ColumnType::kOle: return "ole";
    case ColumnType::kMemo: return "memo";
    case ColumnType::kGuid: return "guid";
    case ColumnType::kNumeric: return "numeric";
  }
  return "type " + std::to_string(static_cast<int>(c.type));
}

std::optional<Value> ParseValue(const Column& c, const std::string& s) {
  // Tested before the type, so any column accepts null, and a text column cannot be given a
  // literal \N.
  if (s == "\\N") return Value::Null();
  auto integer = [&]() -> std::optional<int64_t> {
    int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be used: "12x" stops early, and an empty or overflowing number sets ec.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
  };
  switch (c.type) {
    case ColumnType::kText:
    case ColumnType::kMemo: {
      auto text = FromUtf8(s);
      if (!text) return std::nullopt;
      return Value::Text(std::move(*text));
    }
    case ColumnType::kBoolean:
      if (s == "1" || s == "true") return Value::Bool(true);
      if (s == "0" || s == "false") return Value::Bool(false);
      return std::nullopt;
    case ColumnType::kByte:
    case ColumnType::kInteger:
    case ColumnType::kLong: {
      auto v = integer();
      if (!v) return std::nullopt;
      // Out-of-range numbers are refused, not cut down: 256 is no byte.
      const int64_t lo = c.type == ColumnType::kByte ? 0 : c.type == ColumnType::kInteger ? -32768 : INT32_MIN;
      const int64_t hi = c.type == ColumnType::kByte ? 255 : c.type == ColumnType::kInteger ? 32767 : INT32_MAX;
      if (*v < lo || *v > hi) return std::nullopt;
      return Value::Int(*v);
    }
    case ColumnType::kDouble:
    case ColumnType::kFloat: {
      char* end = nullptr;
      const double d = std::strtod(s.c_str(), &end);
      // An empty text leaves end at the terminator just as a full parse does, so it needs its own
      // test.
      if (s.empty() || *end != '\0') return std::nullopt;
      Value v;
      v.kind = ValueKind::kDouble;
      v.d = d;
      return v;
    }
    default: return std::nullopt;
  }
}

}  // namespace vexo::jet
