// The search page's test fixture: the headless main window with the search
// handlers bound, the sandbox's providers, and the jobs a test started.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/main_window.h"
#include "platform/thread.h"
#include "sandbox/sandbox.h"
#include "search/search_actions.h"
#include "search/search_hooks.h"
#include "search/search_job.h"
#include "search/search_seams.h"
#include "ui/headless/headless.h"
#include "ui/window_thread.h"

namespace vexo {

namespace hl = ui::headless;

// "流浪 地球-1.x" percent-encoded in UTF-8: letters, digits, "-" and "." stay.
inline constexpr const char* kKeyword = "流浪 地球-1.x";
// Each Chinese character is three UTF-8 bytes, so 流 becomes %E6%B5%81; the space becomes %20, not
// "+". It must change together with kKeyword.
inline constexpr const char* kEncoded = "%E6%B5%81%E6%B5%AA%20%E5%9C%B0%E7%90%83-1.x";

// One window and one sandbox serve the whole suite, so SetUp puts back state a test may have
// changed and TearDown waits for its jobs. A test starts a job with Search, or with its own click
// followed by Remember, then calls WaitForJobs before it checks the form.
class SearchPage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(ui::InitWindowThread());
    InitGlobals();
    BindSearchHandlers(MainForm());
    ASSERT_TRUE(MainForm().Load());
    sandbox = new sandbox::Sandbox(sandbox::SandboxOptions{});
    ASSERT_TRUE(sandbox->Start());
  }
  static void TearDownTestSuite() {
    sandbox->Stop();
    delete sandbox;
  }
  void SetUp() override {
    sandbox->Reset();
    PinSearchProvider("");
    SearchProvider.Clear();
    CurrentLink.Clear();
    StartAddTaskHook = nullptr;
    form.超级列表框1.Clear();
    form.搜索内容框.SetText("");
    form.搜索状态提示.SetText("");
    form.页数.SetText("1");
    form.加载更多BN.Hide();
    form.提示框.Hide();
    form.A高级选择夹.SetCurrentPage(1);
    // Drops the shorter deadlines a test may have set, which would otherwise last into the next
    // test.
    SetSearchDeadlines({});
  }
  void TearDown() override { WaitForJobs(); }

  // Starts a search with the provider pinned, as a click on 搜索BN.
  void Search(const char* provider, const char* keyword = kKeyword) {
    form.搜索内容框.SetText(keyword);
    PinSearchProvider(provider);
    ASSERT_TRUE(hl::Click(form.搜索BN));
    Remember();
  }
  // WorkerThread is one shared variable, so each start needs its own Remember before the next one;
  // the lock covers the copy.
  void Remember() {
    std::lock_guard lock(WorkerThreadMutex);
    jobs.push_back(WorkerThread);
  }
  void WaitForJobs() {
    // If a job is still running at the limit, the assertion returns before jobs is cleared, so
    // TearDown waits for it again.
    ASSERT_TRUE(hl::RunUntil(
        [this] {
          for (const auto& job : jobs)
            if (job.Running()) return false;
          return true;
        },
        20000));
    jobs.clear();
  }
  std::vector<std::string> Targets(const std::string& service) {
    std::vector<std::string> targets;
    for (const auto& r : sandbox->Log().All())
      if (r.service == service) targets.push_back(r.target);
    return targets;
  }
  std::string Row(int row) {
    const ui::ListView& l = form.超级列表框1;
    return l.Cell(row, 0) + "|" + l.Cell(row, 1) + "|" + l.Cell(row, 2) + "|" + l.Cell(row, 3);
  }

  static inline sandbox::Sandbox* sandbox = nullptr;
  MainWindow& form = MainForm();
  std::vector<platform::ThreadRef> jobs;
};

}  // namespace vexo
