/*
 * Offsets an item's number to make its row key, so item 1 becomes "10001".
 */
#include "cloud/offline_rows.h"

#include <string>

namespace vexo {

Text RowKey(std::size_t n) { return std::to_string(n + 10000); }

}  // namespace vexo
