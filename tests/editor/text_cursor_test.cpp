// The cursor: its movement by every key from given places to the places the composition's own lines
// give, across frame ends and linked frames; its place on screen at the glyphs' edges; the edit keys and
// refusals of the key table.
#include <functional>

#include "document/model/document.h"
#include "tests/editor/text_editor_fixture.h"

namespace {

// A narrow frame whose first paragraph wraps, then a short paragraph; a second frame continues it.
constexpr const char* kChain =
    "page\n  frame 1 box=1440,1440,3599,3119\n  frame 2 box=1440,3600,3599,5759\n"
    "story 1 frames=1,2\n"
    "  paragraph \"Alpha beta gamma delta epsilon zeta eta theta iota kappa\"\n"
    "  paragraph \"Hi\"\n"
    "  paragraph \"lambda mu nu xi omicron pi rho sigma tau upsilon phi chi psi\"\n";

TEST_F(TextEditorTest, CursorKeysMoveToThePlacesTheComposedLinesGive) {
  openFrame(kChain);
  const FrameInfo f1 = frameInfo(1);
  ASSERT_GE(f1.lines, 3);
  const auto line = [&](int n) { return static_cast<std::int32_t>(f1.lineStarts[n - 1]); };
  const auto lineEnd = [&](int n) { return line(n) + f1.lineCounts[n - 1] - 1; };  // its last character
  const auto hiLine = [&] {
    for (int n = 1; n <= f1.lines; ++n)
      if (storyText().substr(f1.lineStarts[n - 1], 3) == "Hi\r") return n;
    return 0;
  };
  ASSERT_GT(hiLine(), 1);
  const std::int32_t frameLast = lineEnd(f1.lines);
  struct Case {
    const char* what;
    std::function<std::int32_t()> from;
    int key;
    std::function<std::int32_t()> to;
    int beeps;
  } cases[] = {
      {"Home", [&] { return line(2) + 3; }, 0x4700, [&] { return line(2); }, 0},
      {"End on a wrapped line stands before the next line's first character", [&] { return line(1); }, 0x4F00,
       [&] { return line(2); }, 0},
      {"End on a line ending with a CR stands on the CR", [&] { return line(hiLine()); }, 0x4F00,
       [&] { return line(hiLine()) + 2; }, 0},
      {"Up keeps the column", [&] { return line(2) + 1; }, 0x4800, [&] { return line(1) + 1; }, 0},
      {"Up onto a shorter line stops on its last character", [&] { return line(hiLine() + 1) + 6; }, 0x4800,
       [&] { return line(hiLine()) + 2; }, 0},
      {"Up on line 1 beeps", [&] { return line(1) + 2; }, 0x4800, [&] { return line(1) + 2; }, 1},
      {"Down", [&] { return line(1) + 2; }, 0x5000, [&] { return line(2) + 2; }, 0},
      {"Down on the last line beeps", [&] { return line(f1.lines); }, 0x5000, [&] { return line(f1.lines); }, 1},
      {"Left", [&] { return line(2); }, 0x4B00, [&] { return line(2) - 1; }, 0},
      {"Left at the story's start beeps", [&] { return 0; }, 0x4B00, [&] { return 0; }, 1},
      {"Right", [&] { return line(1); }, 0x4D00, [&] { return line(1) + 1; }, 0},
      {"Right at the frame's last character neither moves nor beeps", [&] { return frameLast; }, 0x4D00,
       [&] { return frameLast; }, 0},
      {"Ctrl+PgUp", [&] { return line(3) + 1; }, 0x8400, [&] { return 0; }, 0},
      {"Ctrl+PgDn", [&] { return line(1); }, 0x7600, [&] { return frameLast; }, 0},
      {"Ctrl+Right goes to the next word", [&] { return 0; }, 0x7400, [&] { return 6; }, 0},
      {"Ctrl+Left goes to the word's start", [&] { return 8; }, 0x7300, [&] { return 6; }, 0},
      {"Ctrl+Left from a word's start goes to the word before", [&] { return 6; }, 0x7300, [&] { return 0; }, 0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(placeCursor(c.from()), 1) << c.what;
    beeps = 0;
    key(c.key);
    EXPECT_EQ(textCursor().offset, c.to()) << c.what;
    EXPECT_EQ(beeps, c.beeps) << c.what;
  }
}

TEST_F(TextEditorTest, CursorMovesAcrossLinkedFramesAndRefusesPastTheChain) {
  openFrame(kChain);
  const FrameInfo f1 = frameInfo(1), f2 = frameInfo(2);
  ASSERT_GT(f2.start, 0u);
  key(0x4000);  // F6: the next frame's first character
  EXPECT_EQ(editedFrameId(), 2);
  EXPECT_EQ(textCursor().offset, static_cast<std::int32_t>(f2.start));
  beeps = 0;
  key(0x4B00);  // Left at a continuation frame's first character
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(textCursor().offset, static_cast<std::int32_t>(f2.start));
  key(0x4000);  // F6 with no next frame
  EXPECT_EQ(beeps, 2);
  key(0x5900);  // Shift+F6: back to the first frame
  EXPECT_EQ(editedFrameId(), 1);
  EXPECT_EQ(textCursor().offset, 0);
  key(0x7500);  // Ctrl+End: the story's last character, in the frame that holds it
  EXPECT_EQ(textCursor().offset, static_cast<std::int32_t>(storyText().size()) - 1);
  (void)f1;
}

// The cursor stands at the left edge of the glyph it is before: the x the walk gives is the x the
// composition gave the line (start x plus the widths before), in every alignment, and a fully justified
// line without spaces gives no share and no fault.
TEST_F(TextEditorTest, CursorPlacesFollowTheComposedLinesInEveryAlignment) {
  for (const char* align : {"L", "C", "R", "F"}) {
    const std::string description = std::string("page\n  frame 1 box=1440,1440,3599,4319\nstory 1 frames=1\n") +
                                    "  paragraph \"Abcdefghijklmnopqrstuvwxyzabcdefghij klm\"\n"
                                    "  paragraph \"Nospacesatallinthislinewhichisverylongindeedsoitwraps\"\n" +
                                    "  frame 1 align='" + align + "'\n";
    openFrame(description);
    const FrameInfo f = frameInfo(1);
    for (int n = 1; n <= f.lines; ++n) {
      ASSERT_EQ(placeCursor(static_cast<std::int32_t>(f.lineStarts[n - 1])), 1) << align << n;
      EXPECT_EQ(textCursor().line, n) << align;
      const Handle h = getFrameRecord(1);
      const auto* fr = static_cast<const std::uint8_t*>(globalLock(h));
      const int lineX = doc::i16At(fr + frameLineOffset(n), kLineX);
      globalUnlock(h);
      EXPECT_EQ(textCursor().xTwips, lineX) << align << " line " << n;
      // A click at the cursor's own place puts it there again.
      EXPECT_EQ(offsetFromPoint(textCursor().screenX + 1, textCursor().screenY + 1), textCursor().offset)
          << align << " line " << n;
    }
    endTextEditing();
  }
}

// The edit keys: Ins switches the mode with its message, Esc keeps the cursor, keys without a meaning
// beep, Ctrl+hyphen twice types one, overtype never types over a paragraph end, and movement alone
// leaves the document unmodified.
TEST_F(TextEditorTest, EditKeysAndRefusals) {
  openFrame("page\n  frame 1 box=1440,1440,6479,4319\nstory 1 frames=1\n  paragraph \"abc\"\n");
  clearModified();
  for (const int k : {0x4D00, 0x4D00, 0x4B00, 0x4700, 0x4F00, 0x7400, 0x8400}) key(k);
  EXPECT_FALSE(isModified()) << "cursor motion changes nothing";
  key(0x5200);  // Ins
  EXPECT_EQ(editState().insertMode, 0);
  EXPECT_EQ(statusMessages, std::vector<int>{954});
  placeCursor(1);
  type("XY");  // overtypes b and c, then the CR is not typed over
  EXPECT_EQ(storyText(), "aXY\r");
  type("Z");
  EXPECT_EQ(storyText(), "aXYZ\r");
  EXPECT_EQ(editState().insertMode, 0) << "the mode stays overtype";
  key(0x5200);
  EXPECT_EQ(statusMessages.back(), 955);
  key(31);
  key(31);
  EXPECT_EQ(storyText(), "aXYZ\x1F\r") << "a second discretionary hyphen is ignored";
  beeps = 0;
  for (const int k : {0x1E00, 0x3000, 0x1F00}) key(k);  // Alt-free scan codes the table does not name
  EXPECT_EQ(beeps, 3);
  key(0x4200);  // F8 then Esc: back to the cursor at the selection's start
  key(27);
  EXPECT_EQ(editState().editMode, kModeCursor);
  EXPECT_TRUE(isEditingText());
  placeCursor(4);
  key(0x5300);  // Del on the story's final CR keeps it
  key(0x5300);
  EXPECT_EQ(storyText(), "aXYZ\r");
}

TEST_F(TextEditorTest, AContinuationFrameThatNoTextReachesIsRefused) {
  open("page\n  frame 1 box=1440,1440,6479,4319\n  frame 2 box=1440,5000,6479,6000\n"
       "story 1 frames=1,2\n  paragraph \"short\"\n");
  drawPage();
  EXPECT_FALSE(startTextEntry(getPageObject(1), objectBox(1)[0] + 2, objectBox(1)[1] + 2));
  EXPECT_EQ(messages, std::vector<int>{1851});
  EXPECT_EQ(beeps, 1);
  EXPECT_FALSE(isEditingText());
}

TEST_F(TextEditorTest, ANewStoryIsRefusedWhenTheTableHoldsSixtyFour) {
  std::string description = "page\n  rectangle box=1440,1440,6479,4319\n";
  for (int n = 1; n <= 64; ++n) description += "story " + std::to_string(n) + "\n  paragraph \"s\"\n";
  open(description);
  drawPage();
  EXPECT_FALSE(startTextEntry(getPageObject(0), objectBox(0)[0] + 2, objectBox(0)[1] + 2));
  EXPECT_EQ(messages, std::vector<int>{667});
}

TEST_F(TextEditorTest, APlainRectangleGetsAStoryOfTwoParagraphEnds) {
  open("page\n  rectangle box=1440,1440,6479,4319\n");
  drawPage();
  ASSERT_TRUE(startTextEntry(getPageObject(0), objectBox(0)[0] + 2, objectBox(0)[1] + 2));
  EXPECT_EQ(storyText(editState().editStory), "\r\r");
  EXPECT_EQ(textCursor().offset, 0);
}

}  // namespace
