// Typing, deletion and redisplay: the story bytes and runs after each edit, the lines recomposed, and
// the screen after every keystroke equal to a fresh full redraw of the same document.
#include <stdlib.h>

#include "foundation/input/events.h"
#include "platform/bios/bios.h"
#include "tests/editor/text_editor_fixture.h"

namespace {

constexpr const char* kOneFrame =
    "page\n  frame 1 box=1440,1440,6479,4319\nstory 1 frames=1\n  paragraph \"\"\n";
// Two small linked frames on one page: a few lines each.
constexpr const char* kTwoFrames =
    "page\n  frame 1 box=1440,1440,4319,2159\n  frame 2 box=1440,2880,4319,3599\n"
    "story 1 frames=1,2\n  paragraph \"The quick brown fox jumps over the lazy dog and on.\"\n";

TEST_F(TextEditorTest, TypedCharactersGoIntoTheStoryAtTheCursor) {
  openFrame(kOneFrame);
  type("ab");
  key(0x5D00);  // Shift+F10: the next character gets the high bit
  type("a");
  type("b");
  EXPECT_EQ(storyText(), "ab\xE1" "b\r");
  EXPECT_TRUE(isModified());
}

// After every key the screen shows what a full redraw shows (the cursor hidden in both).
TEST_F(TextEditorTest, IncrementalRedisplayEqualsAFullRedrawAfterEveryKey) {
  openFrame(kTwoFrames);
  const auto check = [&](const std::string& what) {
    hideTextCursor();
    const std::vector<std::uint8_t> shown = framebuffer();
    drawPage();
    EXPECT_EQ(shown, framebuffer()) << what;
    showTextCursor();
  };
  const std::vector<int> keys = {'A', 'b', ' ', 'c', 13, 'd', 8, 8, 0x5300, 'W', 'o', 'r', 'd', 'y', ' ', 9, 'x'};
  int n = 0;
  for (const int k : keys) {
    key(k);
    check("key " + std::to_string(n++));
  }
  // Words pushed on to the next line and into the next frame.
  for (int k = 0; k < 40; ++k) {
    key(k % 6 == 5 ? ' ' : 'm');
    check("long word " + std::to_string(k));
  }
  EXPECT_GT(frameInfo(2).start, frameInfo(1).lineStarts.back());
  // A key pending while the lines are drawn cuts the redraw short; once resumed, the screen is whole.
  int cut = 0;
  for (int k = 0; k < 6; ++k) {
    ASSERT_TRUE(bios::stuffKey('q'));
    key(k == 3 ? 13 : 'z');
    pollInput(0);  // the pending key taken, as the main loop would
    clearEventQueue();
    if (renderOwed()) {
      ++cut;
      rerenderEditedFrame();
    }
    check("after a cut-short redraw " + std::to_string(k));
  }
  EXPECT_GT(cut, 0) << "a pending key cut a redraw short";
}

// The later frames keep their lines when the text ahead of them only moved: after every key they hold
// exactly what composing the chain afresh gives, and the screen is a full redraw's.
TEST_F(TextEditorTest, LaterFramesHoldWhatAFreshCompositionGivesAfterEveryKey) {
  openFrame("page\n  frame 1 box=1440,1440,4319,2159\n  frame 2 box=1440,2880,4319,3599\n"
            "  frame 3 box=1440,4320,4319,5039\nstory 1 frames=1,2,3\n"
            "  paragraph \"The quick brown fox jumps over the lazy dog and on and on past the fence.\"\n"
            "  paragraph \"A second paragraph runs into the third frame with a few more words.\"\n");
  const auto records = [] {
    std::vector<std::uint8_t> bytes;
    for (std::uint16_t id = 2; id <= 3; ++id) {
      composeThroughFrame(id);
      const Handle h = getFrameRecord(id);
      const auto* f = static_cast<const std::uint8_t*>(globalLock(h));
      bytes.insert(bytes.end(), f + kFrameTextStart, f + kFrameTextStart + 4);
      bytes.insert(bytes.end(), f + frameLineOffset(1), f + frameLineOffset(1 + doc::i16At(f, kFrameLineCount)));
      globalUnlock(h);
    }
    return bytes;
  };
  const std::vector<int> keys = {'x', 'y', ' ', 'z', 8, 8, 13, 'w', 8, 0x5300, 'q', ' ', 'r', 9, 's', 8, 8, 8};
  for (int n = 0; n < static_cast<int>(keys.size()) * 2; ++n) {
    key(keys[n % keys.size()]);
    hideTextCursor();
    const std::vector<std::uint8_t> shown = framebuffer();
    const std::vector<std::uint8_t> kept = records();
    markFramesUncomposed();
    EXPECT_EQ(kept, records()) << "key " << n;
    drawPage();
    EXPECT_EQ(shown, framebuffer()) << "key " << n;
    showTextCursor();
  }
}

// A paragraph that gains or loses a line moves every line after it, in its frame and in the next; where
// nothing else is drawn there, those lines move on screen. After every key the screen is a full redraw's,
// whatever else the frame's inside holds.
TEST_F(TextEditorTest, LinesMovedByAnEditShowWhatAFullRedrawShows) {
  const std::string story =
      "story 1 frames=1,2\n"
      "  paragraph \"The first paragraph grows at its start until it takes another line.\"\n"
      "  paragraph \"Every later line moves down by a line, and back up again.\"\n"
      "  paragraph \"Some more lines run on into the next frame of the chain.\"\n"
      "  paragraph \"And a last paragraph that the second frame holds at its foot.\"\n";
  const std::string second = "  frame 2 box=5040,1440,7919,4319\n";
  struct Case {
    const char* what;
    std::string page;
  };
  const Case cases[] = {
      {"plain frames", "page\n  frame 1 box=1440,1440,4319,4319\n" + second},
      {"a thick solid outline and an even fill",
       "page\n  frame 1 box=1440,1440,4319,4319 width=3 line-style=65535 fill=1 pattern=FFFFFFFFFFFFFFFF\n" + second},
      {"a thick dotted outline", "page\n  frame 1 box=1440,1440,4319,4319 width=2\n" + second},
      {"a striped fill", "page\n  frame 1 box=1440,1440,4319,4319 fill=1 pattern=FF00FF00FF00FF00\n" + second},
      {"a line across the frame", "page\n  frame 1 box=1440,1440,4319,4319\n" + second + "  line box=1000,3000,8000,3000\n"},
      {"the grid shown", "document grid-flags=1 grid-size=360\npage\n  frame 1 box=1440,1440,4319,4319\n" + second},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    openFrame(c.page + story);
    const std::vector<int> keys = {'W', 'o', 'r', 'd', 's', ' ', 'w', 'o', 'r', 'd', 's', ' ', 'm', 'o', 'r', 'e', ' ',
                                   'a', 'n', 'd', ' ', 'm', 'o', 'r', 'e', ' ', 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 13, 8};
    for (std::size_t n = 0; n < keys.size(); ++n) {
      key(keys[n]);
      hideTextCursor();
      const std::vector<std::uint8_t> shown = framebuffer();
      drawPage();
      ASSERT_EQ(shown, framebuffer()) << "key " << n;
      showTextCursor();
    }
    endTextEditing();
  }
}

// Typing moves the cursor below the view: the view scrolls to it and shows what a full redraw shows.
TEST_F(TextEditorTest, TypingBelowTheViewScrollsItAndTheScreenIsWhole) {
  openFrame("page\n  frame 1 box=1440,1440,10799,14399\nstory 1 frames=1\n  paragraph \"\"\n");
  const int top = pageView().visible.top;
  for (int n = 0; n < 30; ++n) key(13);
  EXPECT_GT(pageView().visible.top, top);
  EXPECT_LE(textCursor().screenY + textCursor().lineHeight, pageView().viewBottom);
  hideTextCursor();
  const auto shown = framebuffer();
  drawPage();
  EXPECT_EQ(shown, framebuffer());
}

// A key that comes while lines are drawn cuts the drawing short; when the next key scrolls the view,
// what is still owed is drawn where it now shows.
TEST_F(TextEditorTest, ARedrawCutShortBeforeAScrollIsFinishedWhereItNowShows) {
  openFrame("page\n  frame 1 box=1440,1440,10799,14399\nstory 1 frames=1\n"
            "  paragraph \"Lines of words below the cursor, moved down by each new line typed before them.\"\n");
  const int top = pageView().visible.top;
  for (int n = 0; n < 60; ++n) {
    ASSERT_TRUE(bios::stuffKey('q'));
    key(n % 2 == 0 ? 'w' : 13);
    pollInput(0);  // the pending key taken, as the main loop would
    clearEventQueue();
  }
  EXPECT_GT(pageView().visible.top, top);
  rerenderEditedFrame();
  hideTextCursor();
  const auto shown = framebuffer();
  drawPage();
  EXPECT_EQ(shown, framebuffer());
}

// A story of 400 KB fills a frame; its text block can grow only through a spill file in TMP. With no
// spill file to be had, a keystroke that needs more room is refused with the no-memory report and the
// story keeps every byte; editing, redrawing and typing once the spill file can be made again go on.
TEST_F(TextEditorTest, AKeystrokeTheLongStoryCannotGrowForIsRefusedAndLosesNothing) {
  // Blocks that move after every allocation can bring what a freed block leaves beside the text.
  if (getenv("IK_MOVE_BLOCKS")) GTEST_SKIP() << "conventional memory cannot be kept full while blocks move";
  std::string description = "page\n  frame 1 box=1440,1440,10799,14399\nstory 1 frames=1\n";
  const std::string paragraph = "A paragraph of a long story, set in twelve points, long enough to wrap a few times.";
  for (std::size_t size = 0; size < 400 * 1024; size += paragraph.size() + 1)
    description += "  paragraph \"" + paragraph + "\"\n";
  openFrame(description);
  const std::string before = storyText();
  const char* tmp = getenv("TMP");
  const std::string kept = tmp != nullptr ? tmp : "";
  setenv("TMP", (dir_ + "/missing").c_str(), 1);
  // What conventional memory has left is taken, so the text can grow neither in place nor into a copy.
  std::vector<Handle> rest;
  while (globalLargestFree(kMemCon) > 0) {
    rest.push_back(globalAlloc(kMemCon | kMemLocked, globalLargestFree(kMemCon)));
    ASSERT_NE(rest.back(), kNoHandle);
  }
  type("xy");
  key(0x4D00);  // Right
  key(13);
  EXPECT_EQ(noMemoryReports, 3);
  EXPECT_TRUE(storyText() == before);
  hideTextCursor();
  const auto shown = framebuffer();
  drawPage();
  EXPECT_EQ(shown, framebuffer());
  showTextCursor();
  for (Handle h : rest) globalUnlockFree(h);
  setenv("TMP", dir_.c_str(), 1);
  type("z");
  if (kept.empty()) unsetenv("TMP");
  else setenv("TMP", kept.c_str(), 1);
  EXPECT_EQ(noMemoryReports, 3);
  EXPECT_TRUE(storyText() == "Az" + before.substr(1)) << storyText().size() << " " << before.size();
}

}  // namespace
