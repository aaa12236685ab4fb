/*
 * Keeps one set of loaders, created on the first call, so bindings made through the returned
 * reference are seen by later callers.
 */
#include "cloud/page_entry.h"

namespace vexo {

MoviePageLoaders& PageLoaders() {
  static MoviePageLoaders loaders;
  return loaders;
}

}  // namespace vexo
