// Every text routine over arbitrary bytes: no crash, no hang, and the
// invariants that callers rely on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "web/cookies.h"
#include "web/encoding.h"
#include "web/extract.h"
#include "web/text.h"
#include "web/url.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vexo;
  const std::string input(reinterpret_cast<const char*>(data), size);
  // Three pieces at the first two 0x01 bytes: a text and two markers.
  const size_t a = input.find('\x01');
  const size_t b = a == std::string::npos ? a : input.find('\x01', a + 1);
  const std::string text = input.substr(0, a);
  const std::string left = a == std::string::npos ? "<" : input.substr(a + 1, b - a - 1);
  const std::string right = b == std::string::npos ? ">" : input.substr(b + 1);
  const int start = size > 0 ? static_cast<int>(data[0] % 16) - 2 : 1;

  const int at = Find(text, left, start, (size & 1) != 0);
  Check(at == -1 || (at >= 1 && at <= static_cast<int>(text.size())));
  TextList list;
  TextBetweenAll(text, left, right, list, true);
  for (const auto& piece : list) Check(piece.size() <= text.size());
  Check(TextBetween(text, left, right, start).size() <= text.size());
  Check(Trim(text).size() <= text.size());
  Check(RemoveBlanks(text).size() <= text.size());
  for (const auto& piece : Split(text, left)) Check(piece.size() <= text.size());
  (void)ReplaceAll(text, left, right);

  (void)UrlHost(text, true, true);
  (void)UrlPort(text);
  Check(!UrlPath(text).empty());
  Text cookies = text, fresh = left;
  CookieMerge(cookies, fresh);
  (void)JoinDistinct(text, "; ");
  (void)HeaderValue(text);

  // Percent-encoding of the bytes themselves comes back exactly.
  const std::string noZero = text.substr(0, text.find('\0'));
  Check(UrlDecode(UrlEncode(noZero, true, false), false) == noZero);
  (void)UrlDecode(text, true);
  (void)GbkToUtf8(text);
  (void)Utf8BytesToGbk(text);
  (void)Utf8BytesToGbkText(text);
  (void)UnescapeUnicode(text);
  return 0;
}
