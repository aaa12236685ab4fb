// A play clears the web cache before it navigates, without holding the
// window: other handlers run while the cache is cleared, and a play begun
// meanwhile is the one the browser shows.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/globals.h"
#include "app/main_window.h"
#include "app/pages.h"
#include "play/play_routing.h"
#include "play/web_cache_clearing.h"
#include "ui/window_thread.h"

namespace vexo {
namespace {

class PlayWhileClearing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(ui::InitWindowThread());
    InitGlobals();
    ASSERT_TRUE(MainForm().Load());
  }
  void TearDown() override {
    SetWebCacheClearing(nullptr);
    if (helper.joinable()) helper.join();
  }
  std::thread helper;
};

TEST_F(PlayWhileClearing, TheWindowAnswersWhileTheCacheIsCleared) {
  std::atomic<bool> cleared{false};
  std::atomic<bool> answered{false};
  SetWebCacheClearing([&] {
    // Another thread needs the window meanwhile, as a worker setting a control does.
    helper = std::thread([&] { ui::RunOnWindowThread([&] { answered = true; }); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    cleared = true;
  });
  CurrentLink.Set("magnet%3A%3Fxt%3Durn%3Abtih%3AAB12");
  PlayMode.Set(kPlayModeExternal);
  PlayCurrentLink();
  EXPECT_TRUE(cleared);
  EXPECT_TRUE(answered) << "the window did not answer while the cache was cleared";
  EXPECT_EQ(MainForm().A高级选择夹.CurrentPage(), kPageNowPlaying);
  EXPECT_EQ(MainForm().正在播放浏览器.Address(), PlayApiUrl() + "magnet%3A%3Fxt%3Durn%3Abtih%3AAB12");
}

TEST_F(PlayWhileClearing, APlayBegunMeanwhileIsTheOneShown) {
  std::atomic<int> clearings{0};
  SetWebCacheClearing([&] {
    if (++clearings > 1) return;
    // The user plays a cloud file while the first play still waits.
    helper = std::thread([] {
      ui::RunOnWindowThread([] {
        CurrentLink.Set("http://second/player");
        PlayMode.Set(kPlayModeCloud);
        PlayCurrentLink();
      });
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  });
  CurrentLink.Set("first");
  PlayMode.Set(kPlayModeExternal);
  PlayCurrentLink();
  EXPECT_EQ(clearings, 2);
  EXPECT_EQ(MainForm().正在播放浏览器.Address(), "http://second/player");
  EXPECT_TRUE(MainForm().正在播放浏览器.Visible());
}

}  // namespace
}  // namespace vexo
