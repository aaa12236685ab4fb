// Values as the database tool prints them: one line per row, tab-separated,
// UTF-8, "\N" for null.
#pragma once

#include <optional>
#include <string>

#include "jet/types.h"

namespace vexo::jet {

std::string FormatValue(const Value& value);
// Tab, newline, carriage return and backslash escaped, so that a cell stays one field.
std::string EscapeCell(const std::string& utf8);
std::string TypeName(const Column& column);
// A value typed on a command line, for the column's type; nothing when it does not parse.
std::optional<Value> ParseValue(const Column& column, const std::string& utf8);
// "mm/dd/yy hh:mm:ss" of an OLE automation date.
std::string FormatDate(double oleDate);

}  // namespace vexo::jet
