// The text primitives every marker of the client rests on. Texts are GBK byte
// strings: positions are 1-based byte positions, -1 means "not found".
// Characters are read as code page 936 reads them: a byte from 0x81 to 0xFE
// starts a two-byte character when the byte after it is 0x40 or above; every
// other byte (ASCII, 0x80, 0xFF, a lead byte before a byte below 0x40 or at
// the end) is a character of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexo {

using Text = std::string;              // GBK text
using Bytes = std::string;             // raw bytes, zero bytes allowed
using TextList = std::vector<Text>;    // a list of texts (IndexOfText counts from 1)

// First occurrence of `sought` at or after `start`, never beginning on the
// second byte of a two-byte character; -1 when none. `ignoreCase` folds ASCII
// letters only. An empty `sought` is found at position 1 whenever the searched
// part is not empty.
int Find(std::string_view text, std::string_view sought, int start = 1, bool ignoreCase = false);
// Finds in one text again and again from rising starts, as the marker loops
// do: the character boundaries are walked once for all the calls, so a loop
// stays linear in the text. A start below an earlier one is still right.
class TextFinder {
 public:
  explicit TextFinder(std::string_view text) : text_(text) {}
  int Find(std::string_view sought, int start = 1, bool ignoreCase = false);

 private:
  std::string_view text_;
  size_t boundary_ = 0;  // a character boundary at or before the last start
};

// The same over raw bytes, always exact and without character boundaries.
int FindBytes(std::string_view bytes, std::string_view sought, int start = 1);

Text Left(std::string_view text, int n);
Text Right(std::string_view text, int n);
Text Middle(std::string_view text, int start, int n);

// Removes half-width (0x20) and full-width GBK (A1 A1) spaces at both ends.
Text Trim(std::string_view text);
// Removes every half-width and full-width space.
Text RemoveBlanks(std::string_view text);
// Pieces between separators; no piece for an empty text, none after a final separator.
TextList Split(std::string_view text, std::string_view separator);
// Replaces every occurrence of `from` (matched as Find does) by `to`, left to right.
Text ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// ASCII-only lower case; bytes of two-byte characters are left alone.
Text ToLowerAscii(std::string_view text);

// Whether the text holds a control character (0x00 to 0x1F, or DEL): what a
// server put there could end a header line and start one of its choosing.
bool HasControlCharacter(std::string_view text);

}  // namespace vexo
