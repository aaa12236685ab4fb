// Workers reach the controls through the window thread: their changes take
// effect there while they wait, also while the window thread waits in
// DelayWithEvents; after the message loop has ended their calls are dropped.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>

#include "ui/controls.h"
#include "win32_test_support.h"

namespace vexo {
namespace {

struct SmallWindow {
  ui::Window window;
  ui::Label label;
  SmallWindow() {
    window.Create({"线程", "线程", {0, 0, 200, 100}, false});
    ui::ControlSpec desc;
    desc.name = "标签";
    desc.parent = &window;
    desc.place = {0, 0, 200, 30};
    label.Create(desc);
  }
  ~SmallWindow() { window.Close(); }
};

TEST(Win32WindowThread, WorkerChangesTakeEffectOnTheWindowThreadWhileItWaits) {
  ASSERT_TRUE(ui::InitWindowThread());
  SmallWindow form;
  const DWORD windowThread = GetCurrentThreadId();
  std::atomic<int> ranOnWindowThread{0};
  std::atomic<bool> done{false};
  std::string lastRead;
  std::thread worker([&] {
    for (int i = 0; i < 50; ++i) {
      form.label.SetText("第" + std::to_string(i) + "次");
      ui::RunOnWindowThread([&] {
        if (GetCurrentThreadId() == windowThread) ++ranOnWindowThread;
      });
    }
    lastRead = form.label.Text();  // the worker's own read waits too
    done = true;
  });
  // The window thread only waits; the worker can finish only if the wait processes its calls.
  for (int i = 0; i < 100 && !done; ++i) ui::DelayWithEvents(50);
  worker.join();
  EXPECT_TRUE(done);
  EXPECT_EQ(ranOnWindowThread.load(), 50);
  EXPECT_EQ(lastRead, "第49次");
  wchar_t shown[32] = {};
  GetWindowTextW(test::HwndOf(form.label), shown, 32);
  EXPECT_EQ(std::wstring(shown), L"第49次");
}

TEST(Win32WindowThread, AWorkerEndsTheLoopAndLaterCallsAreDropped) {
  ASSERT_TRUE(ui::InitWindowThread());
  SmallWindow form;
  std::thread quitter([&] {
    form.label.SetText("退出前");
    ui::QuitMessageLoop(7);
  });
  EXPECT_EQ(ui::RunMessageLoop(), 7);
  quitter.join();
  EXPECT_EQ(form.label.Text(), "退出前");
  bool ran = false;
  std::thread late([&] { ui::RunOnWindowThread([&] { ran = true; }); });
  late.join();  // returns although nobody pumps messages any more
  EXPECT_FALSE(ran);
  ASSERT_TRUE(ui::InitWindowThread());  // the next tests get their door back
}

TEST(Win32WindowThread, DelayWithEventsOfZeroReturnsWithoutProcessing) {
  ASSERT_TRUE(ui::InitWindowThread());
  SmallWindow form;
  bool clicked = false;
  form.label.onClick = [&] { clicked = true; };
  HWND label = test::HwndOf(form.label);
  PostMessageW(label, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  PostMessageW(label, WM_LBUTTONUP, 0, 0);
  ui::DelayWithEvents(0);
  EXPECT_FALSE(clicked);
  ui::DelayWithEvents(30);
  EXPECT_TRUE(clicked);
}

}  // namespace
}  // namespace vexo
