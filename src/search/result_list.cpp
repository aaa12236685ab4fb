#include "search/result_list.h"

#include <string>
#include <string_view>
#include <vector>

#include "ui/list_view.h"

namespace vexo {
namespace {

const Text& EntryOrEmpty(const TextList& list, size_t i) {
  static const Text kEmpty;
  return i < list.size() ? list[i] : kEmpty;
}

}  // namespace

void FillResultList(ui::ListView& list, const TextList& names, const TextList& sizes,
                    const TextList& hashes) {
  // Each item goes in at the top in turn, so the block reads from the last
  // item to the first; one block is one hop to the window thread and one
  // repaint instead of four hops and a repaint per row.
  std::vector<std::string> ids;
  ids.reserve(names.size());
  std::vector<std::vector<std::string_view>> rows;
  rows.reserve(names.size());
  for (size_t i = names.size(); i-- > 0;) {
    ids.push_back(std::to_string(10000 + i + 1));
    rows.push_back({ids.back(), names[i], EntryOrEmpty(sizes, i), EntryOrEmpty(hashes, i)});
  }
  list.InsertRows(0, rows);
}

}  // namespace vexo
