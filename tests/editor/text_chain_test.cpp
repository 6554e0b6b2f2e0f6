// Story and frame chains: the Link Frames tool's actions, unlinking, joining stories, typing flowing
// through linked frames; a chain-invariant check after every step.
#include <set>

#include "document/model/document.h"
#include "editor/chaining/chains.h"
#include "editor/commands/split/split_frame.h"
#include "document/stories/text_attrs.h"
#include "foundation/tables/id_table.h"
#include "tests/editor/text_editor_fixture.h"

namespace {

// Next and previous agree, every frame of the frame table that names a story is reachable from that
// story's first frame, every frame of a chain names its story, and text starts never decrease.
::testing::AssertionResult chainsHold() {
  // One set serves the walks of all stories, so a frame met twice fails whether its own chain
  // loops back or two stories share it. This also ends a looping walk, since an id can be inserted
  // just once.
  std::set<std::uint16_t> reached;
  const Handle stories = documentState().storyTable;
  for (Handle h = firstIdEntry(stories); h != 0; h = nextIdEntry(stories)) {
    const auto* s = static_cast<const std::uint8_t*>(globalLock(h));
    const std::uint16_t storyId = doc::u16At(s, kStoryId);
    std::uint16_t id = doc::u16At(s, kStoryFirstFrame), previous = 0;
    // The fields are copied out and the record unlocked before any test below, so an early failure
    // return leaves no lock behind.
    globalUnlock(h);
    std::uint32_t lastStart = 0;
    // previous starts at 0, so the first frame of a chain must have no predecessor, and each later
    // one must name the frame the walk has just left.
    while (id != 0) {
      if (!reached.insert(id).second) return ::testing::AssertionFailure() << "frame " << id << " twice";
      const Handle fh = getFrameRecord(id);
      if (fh == 0) return ::testing::AssertionFailure() << "story " << storyId << " names missing frame " << id;
      const auto* f = static_cast<const std::uint8_t*>(globalLock(fh));
      const std::uint16_t prev = doc::u16At(f, kFramePrevious), next = doc::u16At(f, kFrameNext);
      const std::uint16_t story = doc::u16At(f, kFrameStory);
      const std::uint32_t start = doc::u32At(f, kFrameTextStart);
      const bool composed = (doc::u16At(f, kFrameFlags) & kFrameComposed) != 0;
      globalUnlock(fh);
      if (prev != previous) return ::testing::AssertionFailure() << "frame " << id << " previous " << prev;
      if (story != storyId) return ::testing::AssertionFailure() << "frame " << id << " names story " << story;
      // Starts are compared between composed frames alone; an uncomposed one neither fails nor
      // moves lastStart. Composed starts 0, 40, 35 fail at 35, even with an uncomposed frame
      // between the last two.
      if (composed && start < lastStart) return ::testing::AssertionFailure() << "frame " << id << " starts earlier";
      if (composed) lastStart = start;
      previous = id;
      id = next;
    }
  }
  // The first pass sees only what the stories lead to. This one comes from the frame table and
  // finds frames that name an existing story but were left out of its chain.
  const Handle frames = documentState().frameTable;
  for (Handle h = firstIdEntry(frames); h != 0; h = nextIdEntry(frames)) {
    const auto* f = static_cast<const std::uint8_t*>(globalLock(h));
    const std::uint16_t id = doc::u16At(f, kFrameId), story = doc::u16At(f, kFrameStory);
    globalUnlock(h);
    // A frame with story 0, or one whose story has no record, passes here: there is no chain it
    // could be missing from.
    if (story != 0 && getStoryRecord(story) != 0 && !reached.count(id))
      return ::testing::AssertionFailure() << "frame " << id << " of story " << story << " is unreachable";
  }
  const int count = countofKARDOObject();
  for (int n = 0; n < count; ++n) {
    const auto* r = static_cast<const std::uint8_t*>(globalLock(getPageObject(n)));
    // The frame id is read for objects of type 3 alone; others count as 0 and are skipped, as is a
    // type 3 object without a frame.
    const std::uint16_t id = r[kObjType] == 3 ? doc::u16At(r, kObjFrameId) : 0;
    globalUnlock(getPageObject(n));
    if (id != 0 && getFrameRecord(id) == 0) return ::testing::AssertionFailure() << "object " << n << " names freed frame";
  }
  return ::testing::AssertionSuccess();
}

// The clicked object is handed to the tools separately, so the event needs no position. The tests
// pass 0x01 or 0x02 for a held Shift.
EventRecord click(std::uint16_t shift = 0) {
  EventRecord e;
  e.type = kEventButtonDown;
  e.shift = shift;
  return e;
}

// Gives 0 for a rectangle that has no frame. The object's type is not checked here, unlike in
// chainsHold, so pass a rectangle or a text frame.
std::uint16_t frameOf(int object) {
  const auto* r = static_cast<const std::uint8_t*>(globalLock(getPageObject(object)));
  const std::uint16_t id = doc::u16At(r, kObjFrameId);
  globalUnlock(getPageObject(object));
  return id;
}

class ChainTest : public TextEditorTest {};

TEST_F(ChainTest, LinkingTwoRectanglesMakesOneStoryAndTypingFlowsIntoTheSecond) {
  // The first box is 720 twips tall, half an inch, so that the 12 words of 8 characters typed
  // below overflow it; the second is four times as tall. Neither has a frame until the tool links
  // them.
  open("page\n  rectangle box=1440,1440,4319,2159\n  rectangle box=1440,2880,4319,5759\n");
  drawPage();
  resetFrameLink();
  linkFramesClick(getPageObject(0), click());
  EXPECT_TRUE(chainsHold());
  linkFramesClick(getPageObject(1), click());
  ASSERT_TRUE(chainsHold());
  const std::uint16_t first = frameOf(0), second = frameOf(1);
  ASSERT_NE(first, 0);
  ASSERT_NE(second, 0);
  EXPECT_EQ(frameInfo(first).next, second);
  EXPECT_EQ(frameInfo(second).story, frameInfo(first).story);
  ASSERT_TRUE(startTextEntry(getPageObject(0), objectBox(0)[0] + 2, objectBox(0)[1] + 2));
  // The chain is checked after each word, so a failure names the word whose typing broke it.
  for (int n = 0; n < 12; ++n) {
    type("flowing ");
    ASSERT_TRUE(chainsHold()) << n;
  }
  EXPECT_EQ(editedFrameId(), second) << "typing went on in the linked frame";
  EXPECT_GT(frameInfo(second).start, 0u);
  EXPECT_EQ(storyText(frameInfo(first).story).substr(0, 16), "flowing flowing ");
}

TEST_F(ChainTest, LinkToolRefusalsAndShiftChaining) {
  // Objects are numbered in the order of these lines: 0 and 1 are the frames, 2 the ellipse, 3 and
  // 4 the rectangles.
  open("page\n  frame 1 box=1440,1440,4319,2159\n  frame 2 box=1440,2880,4319,3599\n  ellipse box=5000,1440,6000,2000\n"
       "  rectangle box=1440,4000,4319,4999\n  rectangle box=1440,5400,4319,6399\n"
       "story 1 frames=1\n  paragraph \"one\"\nstory 2 frames=2\n  paragraph \"other text\"\n");
  drawPage();
  resetFrameLink();
  linkFramesClick(getPageObject(2), click());  // an ellipse cannot be a link source
  EXPECT_EQ(messages.back(), 1153);
  linkFramesClick(getPageObject(0), click());
  // A refused target leaves the source in force: after this click and the next, frame 1 is still
  // the source that object 3 gets linked to.
  linkFramesClick(getPageObject(0), click());  // the source itself
  EXPECT_EQ(messages.back(), 462);
  linkFramesClick(getPageObject(1), click());  // a frame holding text of another story
  EXPECT_EQ(messages.back(), 463);
  EXPECT_TRUE(chainsHold());
  linkFramesClick(getPageObject(3), click(0x01));  // Shift: the target becomes the next source
  linkFramesClick(getPageObject(4), click());
  ASSERT_TRUE(chainsHold());
  EXPECT_EQ(frameInfo(1).next, frameOf(3));
  EXPECT_EQ(frameInfo(frameOf(3)).next, frameOf(4));
}

// A story of two characters or fewer in the target is freed; the source's own later frames are kept
// after the target's chain instead of being cut off.
TEST_F(ChainTest, ATargetsTinyStoryIsFreedAndTheSourcesChainIsKept) {
  open("page\n  frame 1 box=1440,1440,4319,2159\n  frame 2 box=1440,2880,4319,3599\n  frame 3 box=1440,4000,4319,4999\n"
       "story 1 frames=1,2\n  paragraph \"some text\"\nstory 2 frames=3\n  paragraph \"\"\n");
  drawPage();
  resetFrameLink();
  linkFramesClick(getPageObject(0), click());
  // The chain 1, 2 and the lone frame 3 become 1, 3, 2: the target goes in directly after the
  // source.
  linkFramesClick(getPageObject(2), click());
  ASSERT_TRUE(chainsHold());
  EXPECT_EQ(getStoryRecord(2), 0u) << "the empty story is freed";
  EXPECT_EQ(frameInfo(1).next, 3);
  EXPECT_EQ(frameInfo(3).next, 2) << "frame 2 still follows in the chain";
  EXPECT_EQ(frameInfo(2).story, 1);
}

TEST_F(ChainTest, UnlinkingTheMiddleFrameHandsOnItsStartAndTheOnlyFrameTakesTheStory) {
  open("page\n  frame 1 box=1440,1440,4319,1919\n  frame 2 box=1440,2880,4319,3359\n  frame 3 box=1440,4000,4319,6999\n"
       "story 1 frames=1,2,3\n  paragraph \"a long enough paragraph of text to reach the third frame of the chain\"\n");
  drawPage();
  // Read before the unlinking, because frame 2's record is gone afterwards and frame 3 must take
  // over this very value.
  const std::uint32_t secondStart = frameInfo(2).start;
  unlinkFrameClick(getPageObject(1), click());
  ASSERT_TRUE(chainsHold());
  EXPECT_EQ(getFrameRecord(2), 0u);
  EXPECT_EQ(frameInfo(1).next, 3);
  EXPECT_EQ(frameInfo(3).start, secondStart);
  EXPECT_EQ(frameOf(1), 0) << "the object is a plain rectangle now";
  EXPECT_EQ(toolEnds, 1) << "without Shift the tool ends";
  // This leaves frame 1 as the story's only frame, which the question below depends on.
  unlinkFrameClick(getPageObject(2), click(0x02));
  EXPECT_EQ(toolEnds, 1) << "Shift keeps the tool";
  deleteStoryAnswer = 27;
  beeps = 0;
  unlinkFrameClick(getPageObject(0), click());  // the story's only frame: asked, and kept on Esc
  EXPECT_EQ(beeps, 1);
  EXPECT_NE(getStoryRecord(1), 0u);
  deleteStoryAnswer = 13;
  unlinkFrameClick(getPageObject(0), click());  // asked again: the story goes with its frame
  ASSERT_TRUE(chainsHold());
  EXPECT_EQ(getStoryRecord(1), 0u);
}

TEST_F(ChainTest, JoiningStoriesAppendsTextAndRunsPastThirtyTwoKilobytes) {
  // 40000 characters exceed 32767, the largest signed 16-bit value, and so does the run at 39000.
  std::string big(40000, 'x');
  // The texts are given as text, not paragraph, so no paragraph end comes between them when they
  // are joined.
  open("page\n  frame 1 box=1440,1440,4319,2159\n  frame 2 box=1440,2880,4319,3599\n"
       "story 1 frames=1\n  text \"" + big + "\"\n  run at=39000 size=20\n" +
       "story 2 frames=2\n  text \"tail\"\n  run at=2 size=30\n");
  // The source comes first and the destination second: story 2 is emptied into story 1 and freed.
  ASSERT_TRUE(joinStories(2, 1));
  EXPECT_EQ(getStoryRecord(2), 0u);
  EXPECT_EQ(storyText(1), big + "tail");
  const auto r = runs(1);
  bool twenty = false, thirty = false;
  for (const auto& [start, size] : r) {
    twenty = twenty || (start == 39000 && size == 20);
    // The tail's run at 2 moves by the 40000 characters before it, to 40002.
    thirty = thirty || (start == 40002 && size == 30);
  }
  EXPECT_TRUE(twenty);
  EXPECT_TRUE(thirty) << "the source's runs move by the destination's length, in 32 bits";
  // Story 7 does not exist, so the join is refused.
  EXPECT_FALSE(joinStories(7, 1));
}

}  // namespace

namespace {

// Split Text Frame: the two boxes of each cut, the new frame linked after the selected one with its
// attributes, and the same text running through both.
TEST_F(ChainTest, SplittingAFrameGivesTwoLinkedFramesHoldingTheSameText) {
  for (const int choice : {kSplitTopBottom, kSplitSideBySide}) {
    open("page\n  frame 1 box=1440,1440,6479,7199\nstory 1 frames=1\n"
         "  paragraph \"Some words that run on for a while and then a little more so that they fill lines.\"\n"
         "  frame 1 align='C'\n");
    drawPage();
    const std::string before = storyText();
    // Taken before the split, which shrinks object 0; both expected boxes are worked out from the
    // old one.
    const auto box = objectBox(0);
    const int w = box[2] - box[0] + 1, h = box[3] - box[1] + 1;
    const Handle made = splitFrameObject(getPageObject(0), choice);
    ASSERT_NE(made, 0u);
    ASSERT_TRUE(chainsHold());
    const auto kept = objectBox(0), added = objectBox(1);
    if (choice == kSplitTopBottom) {
      // About a third of the height stays empty between the boxes. At 18 twips a unit the box
      // spans rows 80 to 399, so h is 320 and s is (320 - 106 + 1) / 2 = 107: the boxes take rows
      // 80 to 187 and 292 to 399.
      const int s = (h - h / 3 + 1) / 2;
      EXPECT_EQ(kept[3], box[1] + s);
      EXPECT_EQ(added[1], box[3] - s);
      EXPECT_EQ(added[3], box[3]);
    } else {
      // Here the new box is one unit narrower than the kept one. With w 280, s is (280 - 93 + 1) /
      // 2 = 94: columns 80 to 174 are kept and 266 to 359 added.
      const int s = (w - w / 3 + 1) / 2;
      EXPECT_EQ(kept[2], box[0] + s);
      EXPECT_EQ(added[0], box[2] - s + 1);
    }
    const std::uint16_t second = frameOf(1);
    EXPECT_EQ(frameInfo(1).next, second);
    EXPECT_EQ(frameInfo(second).story, 1);
    drawPage();
    EXPECT_GT(frameInfo(second).start, 0u) << "text flows into the new frame at once";
    EXPECT_EQ(storyText(), before);
    const Handle h2 = getFrameRecord(second);
    const auto* f = static_cast<const std::uint8_t*>(globalLock(h2));
    // The alignment was set on frame 1 alone, so finding it in the new frame's record shows that
    // the split carried it over.
    EXPECT_EQ(f[kFrameAttrs + kAttrAlignment], 'C');
    globalUnlock(h2);
  }
}

TEST_F(ChainTest, SplittingOnAFullPageChangesNothing) {
  std::string description = "page\n  frame 1 box=1440,1440,6479,7199\n";
  // With the frame, these 399 lines bring the page to 400 objects, and the one more that a split
  // needs is refused.
  for (int n = 1; n < 400; ++n) description += "  line box=100,100,200,100\n";
  description += "story 1 frames=1\n  paragraph \"text\"\n";
  open(description);
  EXPECT_EQ(splitFrameObject(getPageObject(0), kSplitTopBottom), 0u);
  EXPECT_EQ(messages.back(), 1363);
  EXPECT_EQ(frameInfo(1).next, 0);
  EXPECT_TRUE(chainsHold());
}

}  // namespace
