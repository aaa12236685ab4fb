#include "search/result_list.h"

#include <string>

#include "ui/list_view.h"
#include "ui/window_thread.h"

namespace vexo {
namespace {

const Text& EntryOrEmpty(const TextList& list, size_t i) {
  static const Text kEmpty;
  return i < list.size() ? list[i] : kEmpty;
}

}  // namespace

void FillResultList(ui::ListView& list, const TextList& names, const TextList& sizes,
                    const TextList& hashes) {
  // One hop to the window thread for the whole page instead of four per row.
  ui::RunOnWindowThread([&] {
    for (size_t i = 0; i < names.size(); ++i) {
      const int row = list.InsertRow(0, std::to_string(10000 + i + 1));
      list.SetCell(row, 1, names[i]);
      list.SetCell(row, 2, EntryOrEmpty(sizes, i));
      list.SetCell(row, 3, EntryOrEmpty(hashes, i));
    }
  });
}

}  // namespace vexo
