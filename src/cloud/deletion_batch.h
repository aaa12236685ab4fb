// Deletions of the cloud lists, off the window thread: a handler reads the
// rows it deletes, and a worker sends the requests one after another, shows
// how far it is in the prompt box and reloads the list at the end.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "web/text.h"

namespace vexo {

// The form bodies for one row of a list, sent in this order.
using DeletionRequests = std::vector<Text>;

// The batches of one list. They run one after another, never interleaved:
// a second batch picked while one runs waits for it.
struct DeletionQueue {
  std::mutex running;
};

// Starts a worker that posts, for each row in turn, its bodies to `url` with
// the session's cookies, the prompt box reading "正在删除 i/N"; then `reload`
// runs on that worker (the list job, which hides the box at its end).
void StartDeletions(DeletionQueue& queue, Text url, std::vector<DeletionRequests> rows,
                    std::function<void()> reload);

// The prompt's text while row `done` of `total` is being deleted.
Text DeletionProgressText(std::size_t done, std::size_t total);

}  // namespace vexo
