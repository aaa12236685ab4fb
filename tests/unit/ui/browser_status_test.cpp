// The engine's status texts as the client hears them: on a Chinese display
// language exactly as reported; elsewhere the end-of-load text, learned from
// the engine, becomes "完成" and every other text passes unchanged.
#include "ui/browser_status.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexo::ui {
namespace {

// One step of a scripted engine session, which Feed plays into an EngineStatusTexts so that a test
// can compare what the sink heard. text and idle count only for kText.
struct Event {
  enum Kind { kText, kTopDone, kFrameDone, kNavigate } kind;
  std::string text;
  bool idle = false;
};

Event Text(std::string text, bool idle = false) {
  return {Event::kText, std::move(text), idle};
}
const Event kTopDone{Event::kTopDone, {}, false};
const Event kFrameDone{Event::kFrameDone, {}, false};
const Event kNavigate{Event::kNavigate, {}, false};

// Returns what the sink received, in order. DocumentComplete is given no sink, so texts held back
// come out with a later StatusText or NavigationStarted, and those still held when the events end
// are missing from the result.
std::vector<std::string> Feed(EngineStatusTexts& texts, const std::vector<Event>& events) {
  std::vector<std::string> heard;
  const EngineStatusTexts::Sink sink = [&](const std::string& t) { heard.push_back(t); };
  for (const Event& e : events) {
    switch (e.kind) {
      case Event::kText:
        texts.StatusText(e.text, e.idle, sink);
        break;
      case Event::kTopDone:
        texts.DocumentComplete(true);
        break;
      case Event::kFrameDone:
        texts.DocumentComplete(false);
        break;
      case Event::kNavigate:
        texts.NavigationStarted(sink);
        break;
    }
  }
  return heard;
}

// Nothing waits or is mapped here: the idle "Done" after kTopDone passes as it is, and no end text
// is learned although the page completed.
TEST(EngineStatusTexts, ChineseTextsPassExactlyIdleOrNot) {
  EngineStatusTexts texts(true);
  const std::vector<std::string> heard =
      Feed(texts, {Text("正在打开网页 http://a/"), Text("完成"), kTopDone, Text("完成", true),
                   Text("http://a/link", true), Text("完成", true), Text("Done", true)});
  EXPECT_EQ(heard, (std::vector<std::string>{"正在打开网页 http://a/", "完成", "完成", "http://a/link",
                                             "完成", "Done"}));
  EXPECT_EQ(texts.EndOfLoadText(), "");
}

// The end text is the first non-empty one that comes idle after kTopDone. In the English case
// "Opening page" and the busy "Done" wait; the idle "Done" is learned and releases all three, both
// "Done" as "完成", and the fourth text is mapped directly. What was learned outlasts a navigation,
// so a later busy "Done" is mapped without waiting.
TEST(EngineStatusTexts, OtherLanguagesLearnTheEndTextFromTheEngine) {
  struct Case {
    const char* name;
    std::vector<Event> events;
    std::vector<std::string> heard;
    std::string learned;
  };
  const std::vector<Case> cases = {
      {"English: the texts wait for the end text, then go on mapped",
       {Text("Opening page http://a/..."), Text("Done"), kTopDone, Text("Done", true), Text("Done", true)},
       {"Opening page http://a/...", "完成", "完成", "完成"},
       "Done"},
      {"German with frames: a frame's end is not the page's",
       {Text("Seite wird geöffnet..."), kFrameDone, Text("Fertig"), kFrameDone, Text("Fertig"), kTopDone,
        Text("Fertig", true)},
       {"Seite wird geöffnet...", "完成", "完成", "完成"},
       "Fertig"},
      {"a text while idle before the page completed is not the end text",
       {Text("http://a/old-link", true), kTopDone, Text("Done", true), Text("http://a/link", true)},
       {"http://a/old-link", "完成", "http://a/link"},
       "Done"},
      {"learned: a hover text between end texts passes unchanged",
       {kTopDone, Text("Done", true), Text("http://a/link", true), Text("Done", true), kNavigate,
        Text("Opening page http://b/..."), Text("Done")},
       {"完成", "http://a/link", "完成", "Opening page http://b/...", "完成"},
       "Done"},
      {"a new navigation hands on what waits, unchanged",
       {Text("Opening page http://a/..."), kNavigate, Text("Opening page http://b/...")},
       {"Opening page http://a/..."},
       ""},
      {"a page that never finishes: nothing is learned",
       {Text("Opening page http://a/..."), Text("Downloading picture http://a/p.jpg...")},
       {},
       ""},
      {"an empty text is not the end text",
       {kTopDone, Text("", true), Text("Done", true)},
       {"", "完成"},
       "Done"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each case, since a learned text would carry over to the next.
    EngineStatusTexts texts(false);
    EXPECT_EQ(Feed(texts, c.events), c.heard);
    EXPECT_EQ(texts.EndOfLoadText(), c.learned);
  }
}

// All 1000 texts come busy and no page completes, so without a limit all would wait and heard
// would be empty. Hearing 501 to 999 of them, oldest first, means some still wait at the end.
TEST(EngineStatusTexts, WaitingTextsAreBounded) {
  EngineStatusTexts texts(false);
  std::vector<Event> events;
  for (int i = 0; i < 1000; ++i) events.push_back(Text("text " + std::to_string(i)));
  const std::vector<std::string> heard = Feed(texts, events);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front(), "text 0");
  EXPECT_LT(heard.size(), 1000u);
  EXPECT_GT(heard.size(), 500u);
}

TEST(EngineReadiness, IdleFromTheTopLevelDocumentWhileNoDownloadRuns) {
  EngineReadiness engine;
  EXPECT_FALSE(engine.Idle());
  engine.NavigationStarted();
  engine.DownloadBegin();
  engine.DownloadBegin();
  engine.DocumentComplete(false);
  EXPECT_FALSE(engine.Idle());
  engine.DownloadComplete();
  engine.DocumentComplete(true);
  EXPECT_FALSE(engine.Idle()) << "a download still runs";
  engine.DownloadComplete();
  EXPECT_TRUE(engine.Idle());
  // No download is running now. If this call took a count to -1, the DownloadBegin below would
  // bring it back to 0 and the engine would look idle.
  engine.DownloadComplete();
  engine.DownloadBegin();
  EXPECT_FALSE(engine.Idle()) << "an unmatched DownloadComplete does not count";
  engine.DownloadComplete();
  // The downloads are finished here, so the new navigation alone ends the idle state.
  engine.NavigationStarted();
  EXPECT_FALSE(engine.Idle());
}

}  // namespace
}  // namespace vexo::ui
