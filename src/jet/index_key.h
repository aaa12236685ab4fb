// Index keys: each column's part sorts bytewise in the order of its values.
#pragma once

#include <optional>

#include "jet/types.h"

namespace vexo::jet {

// Nothing when the engine cannot order this value (text outside the letters it knows).
std::optional<Bytes> EncodeKeyPart(const Column& column, const Value& value, bool ascending);

}  // namespace vexo::jet
