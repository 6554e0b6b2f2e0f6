// The story store, style runs, and the attributes in effect at an offset, checked against a direct
// reading of the style rules over random run tables.
#include <random>

#include "tests/composition/story_fixture.h"

namespace comptest {
namespace {

using Stories = StoryDocument;

std::uint8_t* lockStory(std::uint16_t id) { return static_cast<std::uint8_t*>(globalLock(getStoryRecord(id))); }

TEST_F(Stories, StoreLimitsAndFreeing) {
  for (int n = 0; n < kMaxStories; ++n) ASSERT_NE(createStory(4, 16, 0), 0);
  EXPECT_EQ(createStory(4, 16, 0), 0);
  freeStories();
  const std::uint16_t bare = createStory(4, 0, 0);
  ASSERT_NE(bare, 0);
  EXPECT_EQ(doc::u16At(lockStory(bare), kStoryText), 0);
  globalUnlock(getStoryRecord(bare));
  // A story's chain is freed with it, even when the chain loops back on itself.
  const std::uint16_t story = makeStory("abc");
  const std::uint16_t a = makeFrame(story, 1000, 1000);
  const std::uint16_t b = makeFrame(story, 1000, 1000, a);
  withFrame(b, [&](std::uint8_t* f) { doc::putU16(f, kFrameNext, a); });
  freeStory(story);
  EXPECT_EQ(getStoryRecord(story), kNoHandle);
  EXPECT_EQ(getFrameRecord(a), kNoHandle);
  EXPECT_EQ(getFrameRecord(b), kNoHandle);
}

TEST_F(Stories, RunInsertionOrderReplacementAndGrowth) {
  const std::uint16_t story = makeStory("0123456789");
  for (std::uint32_t at = 0; at < 8; ++at) addRun(story, 0, 256, 10, at);
  addRun(story, 0, 256, 14, 3);  // replaces the character run at 3
  std::uint8_t* s = lockStory(story);
  EXPECT_EQ(doc::u16At(s, kStoryRunCount), 8);
  EXPECT_EQ(doc::u16At(s + storyRunOffset(3), kRunWord2), 14);
  globalUnlock(getStoryRecord(story));
  addRun(story, 0, 256, 12, 9);  // the 9th run grows the table by 8
  addRun(story, 1, 0xFFFF, 0, 5);  // a style start goes after the runs at its offset
  addRun(story, 0, 0xFFFF, 0, 5);  // a style end before them
  addRun(story, 0, 256, 9, 5);     // a character run replaces the one at 5, before the style start
  s = lockStory(story);
  EXPECT_EQ(doc::u16At(s, kStoryRunCapacity), 16);
  EXPECT_EQ(doc::u16At(s, kStoryRunCount), 11);
  const std::uint8_t* at5 = s + storyRunOffset(5);
  EXPECT_EQ(doc::u16At(at5, kRunWord0), 0);  // the end
  EXPECT_EQ(doc::u16At(at5 + kRunSize, kRunWord2), 9);  // the character run
  EXPECT_EQ(doc::u16At(at5 + 2 * kRunSize, kRunWord0), 1);  // the start
  globalUnlock(getStoryRecord(story));
}

TEST_F(Stories, NamedStylesAndUnsetFields) {
  const std::uint16_t story = makeStory(std::string(40, 'a'));
  addRun(story, 1, 0xFFFF, 0, 10);  // "Heading" from 10
  addRun(story, 0, 0xFFFF, 0, 20);  // to 20
  addRun(story, 1, 0xFFFF, 1, 30);  // "Wide" from 30: its size (255) is not set
  addRun(story, 1, 0xFFFF, 7, 32);  // a style beyond the table is ignored
  const std::uint16_t frame = makeFrame(story, 1000, 1000);
  const Handle fh = getFrameRecord(frame);
  const std::uint8_t* f = static_cast<std::uint8_t*>(globalLock(fh));
  const std::uint8_t* s = lockStory(story);
  std::uint8_t at9[kWorkingAttrsSize], at15[kWorkingAttrsSize], at25[kWorkingAttrsSize], at35[kWorkingAttrsSize];
  EXPECT_EQ(getAttrsAtOffset(s, f, at15, 15), 20u);
  EXPECT_EQ(getCurrentStyle(), 1);
  EXPECT_EQ(doc::u16At(at15, kAttrSize), 18);
  EXPECT_EQ(at15[kAttrAlignment], 'C');
  getAttrsAtOffset(s, f, at9, 9);
  EXPECT_EQ(getAttrsAtOffset(s, f, at25, 25), 30u);
  EXPECT_EQ(getCurrentStyle(), 0);
  EXPECT_EQ(std::memcmp(at9, at25, kWorkingAttrsSize), 0);
  EXPECT_EQ(getAttrsAtOffset(s, f, at35, 35), kNoNextRun);
  EXPECT_EQ(getCurrentStyle(), 2);
  EXPECT_EQ(doc::u16At(at35, kAttrSize), doc::u16At(at25, kAttrSize));
  EXPECT_EQ(doc::i16At(at35, kAttrCharSpacing), 20);
  globalUnlock(fh);
  globalUnlock(getStoryRecord(story));
}

// The rules read directly: walk the runs up to the offset; a style end recomputes the attributes as
// they are just before the nearest earlier start of the same style.
int referenceAttrs(const std::uint8_t* story, const std::uint8_t* frame, std::span<const std::uint8_t> styles,
                   std::uint8_t* attrs, std::int32_t offset) {
  RunCursor fresh(story, frame, styles);
  std::memcpy(attrs, fresh.attrs(), kWorkingAttrsSize);
  int style = 0;
  if (offset < 0) return 0;
  const int count = doc::u16At(story, kStoryRunCount);
  for (int n = 0; n < count; ++n) {
    const std::uint8_t* run = story + storyRunOffset(n);
    if (doc::u32At(run, kRunStart) > static_cast<std::uint32_t>(offset)) break;
    if (doc::u16At(run, kRunWord1) != 0xFFFF) {
      std::memcpy(attrs, run, 6);
      continue;
    }
    const int index = doc::u16At(run, kRunWord2);
    if (!styleRecord(styles, index)) continue;
    if (doc::u16At(run, kRunWord0)) {
      style = index + 1;
      applyStyle(attrs, styleRecord(styles, index));
      continue;
    }
    for (int back = n - 1; back >= 0; --back) {
      const std::uint8_t* start = story + storyRunOffset(back);
      if (doc::u16At(start, kRunWord1) == 0xFFFF && doc::u16At(start, kRunWord0) &&
          doc::u16At(start, kRunWord2) == index) {
        style = referenceAttrs(story, frame, styles, attrs, static_cast<std::int32_t>(doc::u32At(start, kRunStart)) - 1);
        break;
      }
    }
  }
  return style;
}

TEST_F(Stories, RunCursorAgreesWithTheRulesAtEveryOffset) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    const std::uint16_t story = makeStory(std::string(60, 'x'));
    const int runs = rng() % 14;
    for (int n = 0; n < runs; ++n) {
      const std::uint32_t at = rng() % 60;
      switch (rng() % 3) {
        case 0: addRun(story, static_cast<std::uint16_t>(rng() % 0x200), 256 + rng() % 4, 6 + rng() % 30, at); break;
        case 1: addRun(story, 1, 0xFFFF, rng() % 3, at); break;
        default: addRun(story, 0, 0xFFFF, rng() % 3, at); break;
      }
    }
    const std::uint16_t frame = makeFrame(story, 1000, 1000);
    withFrame(frame, [&](std::uint8_t* f) { f[kFrameParagraphStyle] = rng() % 3; });
    const Handle fh = getFrameRecord(frame);
    const std::uint8_t* f = static_cast<std::uint8_t*>(globalLock(fh));
    const std::uint8_t* s = lockStory(story);
    const std::uint8_t* table = static_cast<std::uint8_t*>(globalLock(documentState().styleTable));
    const auto styles = styleTableBytes(table, globalSize(documentState().styleTable));
    RunCursor cursor(s, f, styles);
    for (std::uint32_t offset = 0; offset < 60; ++offset) {
      std::uint8_t want[kWorkingAttrsSize], got[kWorkingAttrsSize];
      const int style = referenceAttrs(s, f, styles, want, static_cast<std::int32_t>(offset));
      cursor.advanceTo(offset);
      getAttrsAtOffset(s, f, got, static_cast<std::int32_t>(offset));
      ASSERT_EQ(std::memcmp(cursor.attrs(), want, kWorkingAttrsSize), 0) << "round " << round << " at " << offset;
      ASSERT_EQ(std::memcmp(got, want, kWorkingAttrsSize), 0) << "round " << round << " at " << offset;
      ASSERT_EQ(cursor.currentStyle(), style) << "round " << round << " at " << offset;
      ASSERT_EQ(getCurrentStyle(), style) << "round " << round << " at " << offset;
    }
    globalUnlock(documentState().styleTable);
    globalUnlock(fh);
    globalUnlock(getStoryRecord(story));
    freeStory(story);
  }
}

}  // namespace
}  // namespace comptest
