/*
 * Posts the bodies for the picked rows from a worker that holds the list's lock for the whole
 * batch, and reloads after releasing it.
 */
#include "cloud/deletion_batch.h"

#include <string>

#include "app/main_window.h"
#include "app/prompt.h"
#include "app/workers.h"
#include "cloud/offline_session.h"

namespace vexo {

Text DeletionProgressText(std::size_t done, std::size_t total) {
  return "正在删除 " + std::to_string(done) + "/" + std::to_string(total);
}

void StartDeletions(DeletionQueue& queue, Text url, std::vector<DeletionRequests> rows,
                    std::function<void()> reload) {
  // The queue is captured by reference and must outlive the worker; the rest moves into the job.
  StartWorker([&queue, url = std::move(url), rows = std::move(rows), reload = std::move(reload)] {
    {
      std::lock_guard batch(queue.running);
      MainWindow& form = MainForm();
      for (std::size_t i = 0; i < rows.size(); ++i) {
        ShowPrompt();
        form.提示框提示标签.SetText(DeletionProgressText(i + 1, rows.size()));
        for (const Text& body : rows[i]) PostWithSessionCookies(url, body);
      }
    }
    reload();
  });
}

}  // namespace vexo
