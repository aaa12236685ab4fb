// Cutting one provider's result page into names, sizes and info-hashes, and
// showing them as rows of the result list.
#pragma once

#include <string_view>

#include "web/text.h"

namespace vexo {

// The page text the markers are written for: the answer's UTF-8 bytes in
// GBK, every double quote turned into an apostrophe.
Text ResultPageText(std::string_view answerBytes);

// Each parser empties its list, then appends one entry per match in page
// order. A provider outside "1" to "5" leaves the list empty. For provider
// "3" the name parser also cuts `pageText` down to its result region, which
// the size and hash parsers and the next-page check then read.
void ParseResultNames(std::string_view provider, Text& pageText, TextList& names);
void ParseResultSizes(std::string_view provider, std::string_view pageText, TextList& sizes);
void ParseResultHashes(std::string_view provider, std::string_view pageText, TextList& hashes);

// Whether the page, as the parsers left it, offers a further page.
bool HasNextPageMarker(std::string_view provider, std::string_view pageText);

}  // namespace vexo
