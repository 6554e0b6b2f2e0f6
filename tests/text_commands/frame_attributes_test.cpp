// The frame-attribute setters: each scope changes exactly the frames it names, and the composed lines
// follow the new setting.
#include <gtest/gtest.h>

#include "editor/commands/type/frame_attributes.h"
#include "tests/composition/story_fixture.h"

namespace {

using comptest::StoryDocument;

class FrameAttributes : public StoryDocument {
 protected:
  // Two stories: story 1 over frames a and b (chained), story 2 in frame c; each frame 2000 twips wide.
  void SetUp() override {
    StoryDocument::SetUp();
    s1 = makeStory("one two three four five six seven eight nine ten eleven twelve\rsecond paragraph here");
    a = makeFrame(s1, 2000, 1200);
    b = makeFrame(s1, 2000, 1200, a);
    s2 = makeStory("another story");
    c = makeFrame(s2, 2000, 1200);
    for (std::uint16_t f : {a, b, c}) composeThroughFrame(f);
    clearModified();
  }
  std::int16_t word(std::uint16_t frame, std::size_t at) {
    std::int16_t v = 0;
    withFrame(frame, [&](std::uint8_t* f) { v = doc::i16At(f, at); });
    return v;
  }
  bool composed(std::uint16_t frame) { return (word(frame, kFrameFlags) & kFrameComposed) != 0; }
  std::uint16_t s1 = 0, s2 = 0, a = 0, b = 0, c = 0;
};

TEST_F(FrameAttributes, EachScopeReachesItsFramesOnly) {
  struct Case {
    int scope;
    bool a, b, c;
  } cases[] = {{kScopeFrame, true, false, false}, {kScopeStory, true, true, false}, {kScopeAllStories, true, true, true}};
  for (const Case& k : cases) {
    for (std::uint16_t f : {a, b, c}) setFrameAttribute(f, FrameAttribute::CharSpacing, 0), composeThroughFrame(f);
    clearModified();
    applyAttributeInScope(k.scope, a, FrameAttribute::CharSpacing, 60);
    EXPECT_EQ(word(a, kFrameAttrs + kAttrCharSpacing) == 60, k.a) << k.scope;
    EXPECT_EQ(word(b, kFrameAttrs + kAttrCharSpacing) == 60, k.b) << k.scope;
    EXPECT_EQ(word(c, kFrameAttrs + kAttrCharSpacing) == 60, k.c) << k.scope;
    EXPECT_EQ(composed(b), !k.b) << k.scope;
    EXPECT_TRUE(isModified());
  }
}

TEST_F(FrameAttributes, LineSpacingAndSizeOfTheLinesFollowTheSetting) {
  const auto before = linesOf(a);
  setStoryAttribute(s1, FrameAttribute::LineSpacing, 120);
  composeThroughFrame(b);
  const auto after = linesOf(a);
  ASSERT_GE(before.size(), 2u);
  ASSERT_GE(after.size(), 2u);
  EXPECT_EQ(after[1].top - after[0].top, before[1].top - before[0].top + 120);
  EXPECT_LT(after.size(), before.size()) << "wider spacing holds fewer lines in the same frame";
  EXPECT_GT(textStartOf(b), 0u);
  EXPECT_LT(textStartOf(b), linesOf(a).back().start + 100);
}

TEST_F(FrameAttributes, MarginsAndCharacterSpacingNarrowTheLines) {
  const auto before = linesOf(a);
  setFrameAttribute(a, FrameAttribute::CharSpacing, 20);
  composeThroughFrame(a);
  const auto spaced = linesOf(a);
  EXPECT_LT(spaced[0].count, before[0].count) << "each character takes 20 twips more";
  setFrameAttribute(a, FrameAttribute::CharSpacing, 0);
  setFrameAttribute(a, FrameAttribute::LeftMargin, 500);
  composeThroughFrame(a);
  const auto margined = linesOf(a);
  EXPECT_LT(margined[0].count, before[0].count);
  EXPECT_EQ(margined[0].x, before[0].x + 500);
}

TEST_F(FrameAttributes, KerningOffKeepsTheThresholdAndUnknownIdsOrFramesChangeNothing) {
  setFrameAttribute(a, FrameAttribute::Kerning, 14);
  EXPECT_EQ(word(a, kFrameAttrs + kAttrKerning), 1);
  EXPECT_EQ(word(a, kFrameAttrs + kAttrKernThreshold), 14);
  setFrameAttribute(a, FrameAttribute::Kerning, 0);
  EXPECT_EQ(word(a, kFrameAttrs + kAttrKerning), 0);
  EXPECT_EQ(word(a, kFrameAttrs + kAttrKernThreshold), 14);

  composeThroughFrame(a);
  clearModified();
  setFrameAttribute(a, static_cast<FrameAttribute>(14), 5);
  setFrameAttribute(99, FrameAttribute::LineSpacing, 5);
  setStoryAttribute(99, FrameAttribute::LineSpacing, 5);
  EXPECT_TRUE(composed(a));
  EXPECT_FALSE(isModified());
}

TEST_F(FrameAttributes, AChainLinkedBackOntoItselfIsVisitedOnce) {
  withFrame(b, [&](std::uint8_t* f) { doc::putU16(f, kFrameNext, a); });
  setStoryAttribute(s1, FrameAttribute::Hyphenation, 0);
  EXPECT_EQ(word(a, kFrameAttrs + kAttrHyphenation) & 0xFF, 0);
  EXPECT_EQ(word(b, kFrameAttrs + kAttrHyphenation) & 0xFF, 0);
}

TEST_F(FrameAttributes, TabsComeFromTheirBlocksAndLineMovingSettingsClearTheRunaround) {
  const Handle positions = globalAlloc(0, 32), letters = globalAlloc(0, 16);
  auto* p = static_cast<std::uint8_t*>(globalLock(positions));
  auto* l = static_cast<std::uint8_t*>(globalLock(letters));
  for (int n = 0; n < 16; ++n) {
    doc::putU16(p, 2 * n, static_cast<std::uint16_t>(n == 0 ? 720 : 2001));
    l[n] = n == 0 ? 'D' : 'L';
  }
  globalUnlock(positions);
  globalUnlock(letters);
  setStoryAttribute(s1, FrameAttribute::TabPositions, positions);
  setStoryAttribute(s1, FrameAttribute::TabTypes, letters);
  EXPECT_EQ(word(b, kFrameAttrs + kAttrTabPositions), 720);
  EXPECT_EQ(word(b, kFrameAttrs + kAttrTabTypes) & 0xFF, 'D');
  globalUnlockFree(positions);
  globalUnlockFree(letters);

  withFrame(a, [&](std::uint8_t* f) { doc::putU16(f + frameLineOffset(1), kLineLeftIndent, 300); });
  setFrameAttribute(a, FrameAttribute::BottomInset, 10);
  EXPECT_EQ(word(a, frameLineOffset(1) + kLineLeftIndent), 300) << "the bottom inset moves no line";
  setFrameAttribute(a, FrameAttribute::TopInset, 40);
  EXPECT_EQ(word(a, frameLineOffset(1) + kLineLeftIndent), 0);
}


TEST_F(FrameAttributes, TabbedTextMovesWithItsStop) {
  const std::uint16_t story = makeStory("a\tb");
  const std::uint16_t frame = makeFrame(story, 4000, 1200);
  std::vector<int> widths;
  for (int stop : {1440, 2880}) {
    const Handle positions = globalAlloc(0, 32);
    auto* p = static_cast<std::uint8_t*>(globalLock(positions));
    for (int n = 0; n < 16; ++n) doc::putU16(p, 2 * n, static_cast<std::uint16_t>(n == 0 ? stop : 4001));
    globalUnlock(positions);
    setFrameAttribute(frame, FrameAttribute::TabPositions, positions);
    globalUnlockFree(positions);
    composeThroughFrame(frame);
    widths.push_back(linesOf(frame).at(0).width);
  }
  EXPECT_EQ(widths[1] - widths[0], 1440) << "the text after the tab starts at the stop";
}

}  // namespace
