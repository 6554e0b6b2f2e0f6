// Run-around: a frame's lines beside an obstacle get exactly the indents that keep their text clear of
// it (of a box, of the black pixels of a picture's rows), composition narrows just those lines, and the
// tool's clicks and the page-wide rewrap.
#include "document/model/document.h"
#include "document/pictures/bitmap.h"
#include "document/composition/composition.h"
#include "editor/commands/runaround/runaround.h"
#include "tests/editor/text_editor_fixture.h"

namespace {

constexpr const char* kText =
    "  paragraph \"Text runs around the obstacle here, line after line after line after line, and on and on "
    "until the frame is full of words that wrap and wrap and wrap again and again, and then some more words "
    "follow, and more, so that many lines of the frame hold text beside the obstacle and below it too.\"\n";

class RunaroundTest : public TextEditorTest {
 protected:
  // Sets page object n's box in view units; a picture's screen copy of the old size is dropped, as a
  // resize drops it.
  static void setBox(int n, int left, int top, int right, int bottom) {
    auto* r = static_cast<std::uint8_t*>(globalLock(getPageObject(n)));
    if ((r[kObjType] == 9 || r[kObjType] == 11) && doc::u16At(r, kObjScreenCopy) != 0) {
      globalFree(doc::u16At(r, kObjScreenCopy));
      doc::putU16(r, kObjScreenCopy, 0);
    }
    doc::putU16(r, kObjBox, static_cast<std::uint16_t>(left));
    doc::putU16(r, kObjBox + 2, static_cast<std::uint16_t>(top));
    doc::putU16(r, kObjBox + 4, static_cast<std::uint16_t>(right));
    doc::putU16(r, kObjBox + 6, static_cast<std::uint16_t>(bottom));
    globalUnlock(getPageObject(n));
  }
  struct Line {
    int top, bottom, left, right, width;
  };
  // The frame's lines: band top and bottom in view units, indents and widths in twips.
  static std::vector<Line> lines() {
    const Handle h = getFrameRecord(1);
    const auto* f = static_cast<const std::uint8_t*>(globalLock(h));
    std::vector<Line> out;
    const int top = doc::i16At(f, kFrameBox + 2);
    for (int n = 1; n <= doc::i16At(f, kFrameLineCount); ++n) {
      const std::uint8_t* l = f + frameLineOffset(n);
      out.push_back({twipsToViewY(top + doc::i16At(l, kLineTop)),
                     twipsToViewY(top + doc::i16At(l, kLineTop) + doc::i16At(l, kLineHeight)),
                     doc::i16At(l, kLineLeftIndent), doc::i16At(l, kLineRightIndent), doc::i16At(l, kLineWidth)});
    }
    globalUnlock(h);
    return out;
  }
};

TEST_F(RunaroundTest, ABoxCoveringTheRightEndIndentsExactlyTheLinesBesideIt) {
  open(std::string("page\n  frame 1 box=1440,1440,7199,5759\n  rectangle box=0,0,10,10\nstory 1 frames=1\n") + kText);
  drawPage();
  const auto frame = objectBox(0);
  const std::vector<Line> before = lines();
  ASSERT_GE(before.size(), 6u);
  const int oLeft = frame[0] + (frame[2] - frame[0]) / 2, oTop = before[1].top + 1, oBottom = before[3].bottom - 1;
  setBox(1, oLeft, oTop, frame[2] + 20, oBottom);
  wrapFrameAroundObject(getPageObject(0), getPageObject(1), 0, 0);
  const std::vector<Line> after = lines();
  const int frameRight = twipsToViewX(viewToTwipsX(frame[2]));
  for (std::size_t n = 0; n < after.size(); ++n) {
    const bool beside = !(oTop > after[n].bottom || oBottom < after[n].top);
    EXPECT_EQ(after[n].left, 0) << n;
    if (beside) {
      EXPECT_EQ(after[n].right, viewToTwipsX(frameRight - oLeft)) << "line " << n;
      EXPECT_LT(after[n].width, before[n].width) << "line " << n << " is composed narrower";
    } else {
      EXPECT_EQ(after[n].right, 0) << "line " << n;
    }
  }
  auto* r = static_cast<const std::uint8_t*>(globalLock(getPageObject(1)));
  EXPECT_EQ(r[kObjFlagsByte] & 0x02, 0x02) << "the obstacle is marked";
  globalUnlock(getPageObject(1));
}

// A picture whose rows are white for their first 8 pixels: the text stops at its first black column.
TEST_F(RunaroundTest, APictureIndentsByItsBlackPixelsAndItsWhiteRowsChangeNothing) {
  constexpr int kW = 32, kH = 60;
  std::string hex = "2000" "3C00";  // 32 x 60
  for (int y = 0; y < kH; ++y) hex += y < 30 ? "FF000000" : "FFFFFFFF";  // the lower half all white
  open(std::string("page\n  frame 1 box=1440,1440,7199,5759\n  bitmap box=0,0,10,10 data=") + hex +
       "\nstory 1 frames=1\n" + kText);
  drawPage();
  const auto frame = objectBox(0);
  const int oLeft = frame[2] - 20, oTop = lines()[1].top;
  setBox(1, oLeft, oTop, oLeft + kW - 1, oTop + kH - 1);
  wrapFrameAroundObject(getPageObject(0), getPageObject(1), 0, 0);
  const int frameRight = twipsToViewX(viewToTwipsX(frame[2]));
  for (const Line& l : lines()) {
    const bool blackBeside = !(oTop > l.bottom || oTop + 29 < l.top);
    if (blackBeside) {
      EXPECT_EQ(l.right, viewToTwipsX(frameRight - oLeft - 8 + 1)) << l.top;
    } else {
      EXPECT_EQ(l.right, 0) << l.top;
    }
  }
}

TEST_F(RunaroundTest, CountWhiteBitsFromEitherEnd) {
  EXPECT_EQ(countWhiteBits(0xF0, 1), 4);
  EXPECT_EQ(countWhiteBits(0x7F, 1), 0);
  EXPECT_EQ(countWhiteBits(0x0F, 0), 4);
  EXPECT_EQ(countWhiteBits(0xFE, 0), 0);
}

// The tool: a frame, then an obstacle; the page-wide rewrap clears and builds the same indents again.
TEST_F(RunaroundTest, TheToolsTwoClicksAndTheRewrap) {
  open(std::string("page\n  frame 1 box=1440,1440,7199,5759\n  rectangle box=0,0,10,10\n  ellipse box=0,0,5,5\n"
                   "  frame 2 box=8000,1440,9000,2000\nstory 1 frames=1\n") + kText + "story 2 frames=2\n  paragraph \"x\"\n");
  drawPage();
  const auto frame = objectBox(0);
  setBox(1, frame[0] - 10, lines()[0].top, frame[0] + 30, lines()[2].bottom);
  runaroundClick(getPageObject(1), 0);  // not a text frame first
  EXPECT_EQ(messages.back(), 953);
  runaroundClick(getPageObject(0), 0);
  EXPECT_EQ(statusMessages.back(), 952);
  runaroundClick(getPageObject(1), 0);
  const std::vector<Line> wrapped = lines();
  EXPECT_GT(wrapped[0].left, 0);
  EXPECT_EQ(wrapped[0].right, 0);
  rewrapAllFrames();
  const std::vector<Line> again = lines();
  ASSERT_EQ(again.size(), wrapped.size());
  for (std::size_t n = 0; n < again.size(); ++n) EXPECT_EQ(again[n].left, wrapped[n].left) << n;
  const int rect[4] = {0, 0, 32000, 32000};
  clearRunaroundInRect(rect);
  for (const Line& l : lines()) EXPECT_EQ(l.left + l.right, 0);
}

}  // namespace

namespace {

// Settings that move lines clear the indents only when they change; character spacing never does;
// kerning 0 turns kerning off and keeps the threshold.
TEST_F(RunaroundTest, FrameAttributesClearTheIndentsOnlyWhenLinesMove) {
  open(std::string("page\n  frame 1 box=1440,1440,7199,5759\n  rectangle box=0,0,10,10\nstory 1 frames=1\n") + kText +
       "  frame 1 kern-above=14\n");
  drawPage();
  const auto frame = objectBox(0);
  const auto wrap = [&] {
    setBox(1, frame[0] - 10, lines()[0].top, frame[0] + 30, lines()[1].bottom);
    wrapFrameAroundObject(getPageObject(0), getPageObject(1), 0, 0);
    ASSERT_GT(lines()[0].left, 0);
  };
  const auto indented = [&] { return lines()[0].left > 0; };
  const Handle h = getFrameRecord(1);
  auto* f = static_cast<std::uint8_t*>(globalLock(h));
  const std::uint16_t spacing = doc::u16At(f, kFrameAttrs + kAttrLineSpacing);
  globalUnlock(h);
  wrap();
  setFrameAttribute(1, FrameAttribute::LineSpacing, spacing);
  EXPECT_TRUE(indented()) << "the same line spacing keeps the indents";
  setFrameAttribute(1, FrameAttribute::CharSpacing, 40);
  EXPECT_TRUE(indented()) << "character spacing never clears them";
  setFrameAttribute(1, FrameAttribute::LineSpacing, static_cast<std::uint16_t>(spacing + 60));
  EXPECT_FALSE(indented());
  wrap();
  setStoryAttribute(1, FrameAttribute::TopInset, 300);
  EXPECT_FALSE(indented());
  setAttributeAllStories(FrameAttribute::Kerning, 0);
  f = static_cast<std::uint8_t*>(globalLock(h));
  EXPECT_EQ(doc::u16At(f, kFrameAttrs + kAttrKerning), 0);
  EXPECT_EQ(doc::u16At(f, kFrameAttrs + kAttrKernThreshold), 14);
  EXPECT_EQ(doc::u16At(f, kFrameTopInset), 300);
  globalUnlock(h);
}

}  // namespace

namespace {

// Line obstacles: a horizontal line changes nothing; a vertical one inside the band moves the text to
// the side with more room (equal room: to its right). A Shift click defers composition; an object that
// text cannot run around gives 951.
TEST_F(RunaroundTest, LinesShiftDeferAndRefusedObstacles) {
  open(std::string("page\n  frame 1 box=1440,1440,7199,5759\n  line box=0,0,10,0\n  page-number box=100,100,400,300\n"
                   "story 1 frames=1\n") + kText);
  drawPage();
  const auto frame = objectBox(0);
  const std::vector<Line> before = lines();
  setBox(1, frame[0] + 10, before[0].top + 2, frame[2] - 10, before[0].top + 2);  // horizontal
  wrapFrameAroundObject(getPageObject(0), getPageObject(1), 0, 0);
  EXPECT_EQ(lines()[0].left + lines()[0].right, 0);
  const int x = frame[0] + (frame[2] - frame[0]) / 4;  // more room on its right
  setBox(1, x, before[0].top, x, before[1].bottom);
  runaroundClick(getPageObject(0), 0);
  resetComposedLineCount();
  runaroundClick(getPageObject(1), 1);  // Shift: the indents first, one composition when drawn
  const std::uint32_t deferredLines = composedLineCount();
  const std::vector<Line> deferred = lines();
  EXPECT_EQ(deferred[0].left, viewToTwipsX(x - twipsToViewX(viewToTwipsX(frame[0]))));
  EXPECT_EQ(toolEnds, 1);
  clearObjectRunaround(getPageObject(0));
  resetComposedLineCount();
  wrapFrameAroundObject(getPageObject(0), getPageObject(1), 0, 1);
  EXPECT_LT(deferredLines, composedLineCount()) << "without Shift the frame is composed after every line";
  EXPECT_EQ(lines()[0].left, deferred[0].left);
  runaroundClick(getPageObject(0), 0);
  runaroundClick(getPageObject(2), 0);
  EXPECT_EQ(messages.back(), 951);
}

}  // namespace
