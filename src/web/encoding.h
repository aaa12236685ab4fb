// Conversions between the client's GBK texts and the forms the services
// speak: percent-encoding, UTF-8, UTF-16 and "\u" escapes.
#pragma once

#include "platform/codepage.h"
#include "web/text.h"

namespace vexo {

using WideText = std::u16string;

// Percent-encodes the text's bytes (its UTF-8 bytes when `viaUtf8`); with
// `keepUnreserved`, A-Z a-z 0-9 "-" "." stay as they are. Upper-case digits.
Text UrlEncode(std::string_view text, bool keepUnreserved = true, bool viaUtf8 = true);
// Decodes "%XX" groups ("+" stays "+"); a decoded zero byte is dropped. A "%"
// without two hexadecimal digits after it is kept with the bytes it skips,
// except one at the very end, which gives nothing. With `fromUtf8` the result
// is read as UTF-8 and turned into GBK.
Text UrlDecode(std::string_view text, bool fromUtf8 = true);

Text GbkToUtf8(std::string_view text);
// The text up to its first zero byte, from `codePage` to UTF-16.
WideText ToWide(std::string_view text, unsigned codePage = platform::kCodePageUtf8);
// The UTF-16 text up to its first zero unit, to `codePage`, up to the first zero byte.
Text ToNarrow(std::u16string_view wide, unsigned codePage = platform::kCodePageSystem);
WideText Utf8ToWide(std::string_view bytes);
// UTF-8 bytes to GBK bytes, composing base letters and combining marks.
Bytes Utf8BytesToGbk(std::string_view bytes);
// As Utf8BytesToGbk, taken as text: up to the first zero byte.
Text Utf8BytesToGbkText(std::string_view bytes);
Text Utf8TextToGbk(std::string_view text);

// Expands the escapes of a piece cut out of a JSON-shaped answer, as the
// script function unescape over a single-quoted script string literal would:
// "\/" gives "/", "\u4f60" gives the character, "%41" gives "A". A literal
// that the script language rejects (a line break inside, a final lone
// backslash, ...) gives the empty text.
Text UnescapeUnicode(std::string_view text);

}  // namespace vexo
