// Every provider's parsers over arbitrary page bytes: no crash, no hang, and
// pieces that really come from the page.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "search/result_parsers.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vexo;
  if (size == 0) return 0;
  // The first byte picks the provider (unknown ones included), the rest is the answer.
  const std::string provider(1, static_cast<char>('0' + data[0] % 7));
  const std::string answer(reinterpret_cast<const char*>(data + 1), size - 1);
  for (const Text& start : {answer, ResultPageText(answer)}) {
    Text page = start;
    TextList names, sizes, hashes;
    ParseResultNames(provider, page, names);
    ParseResultSizes(provider, page, sizes);
    ParseResultHashes(provider, page, hashes);
    Check(page.size() <= start.size());
    // Only provider "1", "2" and "5" pieces are cut unchanged from the page.
    if (provider == "1" || provider == "2" || provider == "5")
      for (const TextList* list : {&names, &sizes, &hashes})
        for (const Text& piece : *list) Check(page.find(piece) != std::string::npos);
    for (const Text& hash : hashes) Check(page.find(hash) != std::string::npos);
    (void)HasNextPageMarker(provider, page);
  }
  return 0;
}
