// Text selection: by F8 and the movement keys, by a double click within the tick window, by Shift+click;
// its highlight drawn by exclusive-or; Cut, Copy and Paste moving the expected characters; deleting a
// selection and the whole story.
#include "document/model/document.h"
#include "tests/editor/text_editor_fixture.h"

namespace {

constexpr const char* kFrame =
    "page\n  frame 1 box=1440,1440,6479,4319\nstory 1 frames=1\n"
    "  paragraph \"alpha beta gamma\"\n  paragraph \"delta\"\n";

EventRecord clickAt(int x, int y, std::uint32_t ticks, std::uint16_t shift = 0) {
  EventRecord event;
  event.type = kEventButtonDown;
  event.x = static_cast<std::int16_t>(x);
  event.y = static_cast<std::int16_t>(y);
  event.time = ticks;
  event.shift = shift;
  return event;
}

TEST_F(TextEditorTest, F8AndArrowsSelectFromTheAnchorAndCutAndPasteMoveTheCharacters) {
  openFrame(kFrame);
  placeCursor(6);  // "beta"
  key(0x4200);     // F8: extending, the cursor one to the right
  key(0x4D00);
  key(0x4D00);
  key(0x4200);  // F8: fixed
  EXPECT_EQ(editState().editMode, kModeSelection);
  EXPECT_EQ(editState().selStart, 6);
  EXPECT_EQ(editState().selEnd, 9);
  ASSERT_EQ(cutTextCommand(), 0);
  EXPECT_EQ(storyText(), "alpha  gamma\rdelta\r");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(textClipboardBytes()), textClipboardLength()), "beta");
  key(0x7600);  // Ctrl+PgDn: the frame's last character
  pasteTextCommand();
  EXPECT_EQ(storyText(), "alpha  gamma\rdeltabeta\r");
  EXPECT_EQ(textCursor().offset, 18) << "the cursor stays in front of the pasted text";
  const auto r = runs();
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r.front().first, 0u);
  for (std::size_t n = 1; n < r.size(); ++n) EXPECT_LE(r[n - 1].first, r[n].first);
}

TEST_F(TextEditorTest, ADoubleClickSelectsTheWordOnlyWithinTwoToNineTicks) {
  openFrame(kFrame);
  placeCursor(7);
  const int x = textCursor().screenX + 1, y = textCursor().screenY + 2;
  for (const auto& [gap, selects] : {std::pair{1u, false}, {2u, true}, {9u, true}, {10u, false}}) {
    editState().lastMouseEvent = kEventButtonUp;
    ASSERT_TRUE(startTextEntry(getPageObject(0), clickAt(x, y, 1000)));
    editState().lastMouseEvent = kEventButtonUp;
    ASSERT_TRUE(startTextEntry(getPageObject(0), clickAt(x, y, 1000 + gap)));
    EXPECT_EQ(editState().editMode == kModeSelection, selects) << gap << " ticks";
    if (selects) {
      EXPECT_EQ(editState().selStart, 6);
      EXPECT_EQ(editState().selEnd, 9);
    }
    key(27);
  }
}

// A frame opened without a click (the start document's) takes the next click as a placement, not as
// the drag of a held button.
TEST_F(TextEditorTest, AFrameOpenedWithoutAClickTakesTheNextClickAsAPlacement) {
  openFrame(kFrame);
  placeCursor(11);
  const int x = textCursor().screenX + 1, y = textCursor().screenY + 2;
  placeCursor(0);
  ASSERT_TRUE(startTextEntry(getPageObject(0), clickAt(x, y, 700)));
  EXPECT_EQ(editState().editMode, kModeCursor);
  EXPECT_EQ(textCursor().offset, 11);
}

// Button-down events while the button is held drag the selection from the press to the character
// under the pointer; held still, nothing is selected.
TEST_F(TextEditorTest, ADragSelectsFromThePressToThePointer) {
  openFrame(kFrame);
  placeCursor(2);
  const int x2 = textCursor().screenX + 1, y = textCursor().screenY + 2;
  placeCursor(8);
  const int x8 = textCursor().screenX + 1;
  editState().lastMouseEvent = kEventButtonUp;
  ASSERT_TRUE(startTextEntry(getPageObject(0), clickAt(x2, y, 800)));
  startTextEntry(getPageObject(0), clickAt(x2, y, 801));  // held still
  EXPECT_EQ(editState().editMode, kModeCursor);
  startTextEntry(getPageObject(0), clickAt(x8, y, 802));
  startTextEntry(getPageObject(0), clickAt(x8, y, 803));
  EXPECT_EQ(editState().editMode, kModeSelection);
  EXPECT_EQ(editState().selStart, 2);
  EXPECT_EQ(editState().selEnd, 8);
  editState().lastMouseEvent = kEventButtonUp;
}

// A click at 11 places the anchor. Shift+clicks after it move the end; one before it makes the old start
// the end, so the end that an earlier Shift+click set is dropped; a second one before the anchor, past
// the old start, ends at the anchor rather than inverting the selection.
TEST_F(TextEditorTest, AShiftClickBeforeTheAnchorMakesTheOldStartTheEnd) {
  openFrame(kFrame);
  struct Step {
    int offset, start, end;
    int x = 0;
  } steps[] = {{14, 11, 14}, {2, 2, 11}, {5, 5, 11}, {13, 5, 13}};
  for (Step& step : steps) {
    placeCursor(step.offset);
    step.x = textCursor().screenX + 1;
  }
  placeCursor(11);
  const int atEleven = textCursor().screenX + 1, y = textCursor().screenY + 2;
  editState().lastMouseEvent = kEventButtonUp;
  ASSERT_TRUE(startTextEntry(getPageObject(0), clickAt(atEleven, y, 500)));
  std::uint32_t ticks = 500;
  for (const Step& step : steps) {
    editState().lastMouseEvent = kEventButtonUp;
    startTextEntry(getPageObject(0), clickAt(step.x, y, ticks += 100, 0x02));
    EXPECT_EQ(editState().editMode, kModeSelection) << step.offset;
    EXPECT_EQ(editState().selStart, step.start) << "Shift+click at " << step.offset;
    EXPECT_EQ(editState().selEnd, step.end) << "Shift+click at " << step.offset;
  }
}

// The highlight is an inversion: shown it changes the frame, and after Esc the screen is as before;
// deleting the selection leaves what a full redraw shows.
TEST_F(TextEditorTest, TheHighlightIsAnInversionAndDeletingASelectionRedrawsAsAFullRedraw) {
  openFrame(kFrame);
  hideTextCursor();
  const auto before = framebuffer();
  placeCursor(0);
  key(0x4200);
  for (int n = 0; n < 8; ++n) key(0x4D00);
  EXPECT_NE(framebuffer(), before);
  key(27);
  hideTextCursor();
  EXPECT_EQ(framebuffer(), before);
  placeCursor(3);
  key(0x4200);
  for (int n = 0; n < 5; ++n) key(0x4D00);
  key(0x5300);  // Del removes the selection
  EXPECT_EQ(storyText(), "alp gamma\rdelta\r");
  hideTextCursor();
  const auto shown = framebuffer();
  drawPage();
  EXPECT_EQ(shown, framebuffer());
}

TEST_F(TextEditorTest, DeletingTheWholeStoryAsksAndLeavesTwoParagraphEnds) {
  openFrame("page\n  frame 1 box=1440,1440,3599,1919\n  frame 2 box=1440,2880,6479,4319\nstory 1 frames=1,2\n"
            "  paragraph \"alpha beta gamma\"\n  paragraph \"delta\"\n");
  selectEntireStoryCommand();
  EXPECT_EQ(editState().editMode, kModeWholeStory);
  deleteStoryAnswer = 27;
  key(0x5300);
  EXPECT_EQ(storyText(), "alpha beta gamma\rdelta\r") << "Esc in the question keeps the story";
  deleteStoryAnswer = 13;
  key(0x5300);
  EXPECT_EQ(storyText(), "\r\r");
  hideTextCursor();
  const auto shown = framebuffer();
  drawPage();
  EXPECT_EQ(shown, framebuffer()) << "every frame of the story shows the deletion";
  EXPECT_TRUE(isEditingText());
  selectEntireStoryCommand();
  key(27);  // Esc after Select Entire Story ends editing altogether
  EXPECT_FALSE(isEditingText());
}

TEST_F(TextEditorTest, TypingReplacesTheSelectionAndPendingAttributesStartARun) {
  openFrame(kFrame);
  placeCursor(6);
  key(0x4200);
  for (int n = 0; n < 3; ++n) key(0x4D00);
  type("B");
  EXPECT_EQ(storyText(), "alpha Bgamma\rdelta\r");
  editState().pendingSize = 24;
  editState().pendingFont = editState().defaultFont;
  type("ig");
  EXPECT_EQ(storyText(), "alpha Biggamma\rdelta\r");
  const auto r = runs();
  bool big = false, after = false;
  for (const auto& [start, size] : r) {
    big = big || (start == 7 && size == 24);
    after = after || (start >= 8 && size != 24);
  }
  EXPECT_TRUE(big) << "the first pending character starts a run";
  EXPECT_TRUE(after) << "the text after the typing keeps its own size";
}

}  // namespace

namespace {

// Choose Font's path: the selected text takes the new look (with the paragraph end right after it), the
// text after it keeps its own, and the frame redrawn from the cursor's line shows what a full redraw
// shows.
TEST_F(TextEditorTest, ANewLookForTheSelectionAndTheRedrawFromTheCursorsLine) {
  openFrame(kFrame);
  placeCursor(6);
  key(0x4200);
  for (int n = 0; n < 2; ++n) key(0x4D00);  // "beta": the anchor to the cursor's character
  const auto wholeAfterRefresh = [&](const char* what) {
    key(27);  // the cursor back at the selection's start
    EXPECT_EQ(refreshCursorLine(), 0);
    hideTextCursor();
    const auto shown = framebuffer();
    drawPage();
    EXPECT_EQ(shown, framebuffer()) << what;
  };
  applyRunToSelection(editState().defaultFont, 24, 0);
  auto r = runs();
  ASSERT_GE(r.size(), 3u);
  EXPECT_EQ(r[1], (std::pair<std::uint32_t, int>{6, 24}));
  EXPECT_EQ(r[2].first, 10u);
  EXPECT_EQ(r[2].second, 12) << "the text after the selection keeps its size";
  wholeAfterRefresh("24 points on line 1");
  placeCursor(17);  // "delta", ending just before the story's closing CR
  key(0x4200);
  for (int n = 0; n < 3; ++n) key(0x4D00);
  applyRunToSelection(editState().defaultFont, 18, 0);
  r = runs();
  EXPECT_EQ(r.back(), (std::pair<std::uint32_t, int>{17, 18})) << "the closing paragraph end goes with it";
  wholeAfterRefresh("18 points on the last line");
}

}  // namespace
