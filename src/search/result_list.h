// Showing one page's items as rows of the result list.
#pragma once

#include "web/text.h"

namespace vexo {

namespace ui {
class ListView;
}

// One row per name, each inserted at the top: ID cell 10000 + i, then name,
// size and hash. A size or hash missing for a name (the lists are cut
// independently) leaves that cell empty. Runs as one call on the window thread.
void FillResultList(ui::ListView& list, const TextList& names, const TextList& sizes, const TextList& hashes);

}  // namespace vexo
