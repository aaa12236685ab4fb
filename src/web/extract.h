// Cutting pieces of an answer out between fixed markers.
#pragma once

#include "web/text.h"

namespace vexo {

// The piece between the first `left` at or after `start` and the next `right`
// after it; empty when either is missing. "#引号" in a marker stands for a
// double quote. Case of ASCII letters is ignored unless `caseSensitive`.
Text TextBetween(std::string_view text, std::string_view left, std::string_view right, int start = 1,
                 bool caseSensitive = false);

// Every piece between `left` and `right` (exact case) into `list`, or only the
// first when `all` is false; returns the first piece or the empty text.
Text TextBetweenAll(std::string_view text, std::string_view left, std::string_view right, TextList& list,
                    bool all = true);

// The text after the first colon of a header line, trimmed; empty without colon.
Text HeaderValue(std::string_view line);

}  // namespace vexo
