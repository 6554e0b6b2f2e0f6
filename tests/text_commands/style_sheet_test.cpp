// The style sheet on stories: markers at paragraph bounds, older styles split around a newly styled
// range, the look after the paragraphs kept, an empty paragraph given character 31, removal, and the
// table kept in name order with the markers renumbered.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "editor/commands/styles/style_sheet.h"
#include "tests/composition/story_fixture.h"

namespace {

using comptest::StoryDocument;

class StyleSheet : public StoryDocument {
 protected:
  void SetUp() override {
    StoryDocument::SetUp();
    story = makeStory("one\rtwo\rthree");
    frame = makeFrame(story, 4000, 4000);
    addRun(story, 0, 2500, 12, 0);
  }
  // The markers as text: "+i@offset" for a start, "-i@offset" for an end.
  std::string markers() {
    std::string out;
    for (const StyleRun& r : readStoryRuns(story))
      if (r.isMarker()) out += (r.isStart() ? "+" : "-") + std::to_string(r.word2) + "@" + std::to_string(r.start) + " ";
    return out;
  }
  int sizeAt(std::int32_t offset) {
    int size = 0;
    withStory(story, [&](std::uint8_t* s, std::uint8_t*) {
      withFrame(frame, [&](std::uint8_t* f) {
        std::uint8_t attrs[kWorkingAttrsSize];
        getAttrsAtOffset(s, f, attrs, offset);
        size = doc::u16At(attrs, kAttrSize);
      });
    });
    return size;
  }
  std::uint16_t story = 0, frame = 0;
  ParagraphRange range;
};

TEST_F(StyleSheet, AStyleCoversItsParagraphsAndTheTextAfterKeepsItsLook) {
  ASSERT_TRUE(applyParagraphStyle(story, frame, 0, 5, 5, &range));  // the cursor inside "two"
  EXPECT_EQ(range.first, 4u);
  EXPECT_EQ(range.last, 7u);
  EXPECT_EQ(markers(), "+0@4 -0@7 ");
  EXPECT_EQ(sizeAt(3), 12);
  EXPECT_EQ(sizeAt(5), 18);
  EXPECT_EQ(sizeAt(9), 12);
  EXPECT_FALSE(isFrameComposed(frame));
}

TEST_F(StyleSheet, AnOlderStyleIsSplitAroundTheNewRange) {
  ASSERT_TRUE(applyParagraphStyle(story, frame, 1, 0, 12, &range));
  EXPECT_EQ(markers(), "+1@0 -1@13 ");
  ASSERT_TRUE(applyParagraphStyle(story, frame, 0, 4, 6, &range));
  EXPECT_EQ(markers(), "+1@0 -1@3 +0@4 -0@7 +1@8 -1@13 ");
  EXPECT_EQ(sizeAt(5), 18);
}

TEST_F(StyleSheet, AnEmptyParagraphGetsCharacterThirtyOneAndAStorylessOneEndsAtTheMarkerOffset) {
  const std::uint16_t empty = makeStory("one\r\rthree");
  const std::uint16_t f = makeFrame(empty, 4000, 4000);
  ASSERT_TRUE(applyParagraphStyle(empty, f, 0, 4, 4, &range));
  EXPECT_TRUE(range.insertedMarker);
  std::string text;
  withStory(empty, [&](std::uint8_t* s, std::uint8_t* t) { text.assign(reinterpret_cast<char*>(t), doc::u32At(s, kStoryLength)); });
  EXPECT_EQ(text, std::string("one\r\x1f\rthree\r"));
  EXPECT_EQ(range.first, 4u);
  EXPECT_EQ(range.last, 5u);

  const std::uint16_t bare = createStory(4, 0, 0);
  const std::uint16_t g = makeFrame(bare, 4000, 4000);
  ASSERT_TRUE(applyParagraphStyle(bare, g, 1, 0, 0, &range));
  const auto runs = readStoryRuns(bare);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].start, kNoTextStyleEnd);
}

TEST_F(StyleSheet, NoStyleRemovesItOnceThenReportsNothingToRemove) {
  ASSERT_TRUE(applyParagraphStyle(story, frame, 0, 0, 0, &range));
  ASSERT_TRUE(removeParagraphStyle(story, frame, 1, 1, &range));
  EXPECT_EQ(markers(), "");
  EXPECT_EQ(sizeAt(1), 12);
  EXPECT_FALSE(removeParagraphStyle(story, frame, 1, 1, &range));
}

TEST_F(StyleSheet, TheTableStaysInNameOrderAndMarkersFollowTheirRecords) {
  ASSERT_TRUE(applyParagraphStyle(story, frame, 1, 9, 9, &range));  // "Wide" over "three"
  EXPECT_EQ(findStyleByName("wIDE"), 2);
  EXPECT_EQ(findStyleByName("Narrow"), 0);
  std::uint8_t record[kStyleRecordSize];
  std::memset(record, 0xFF, sizeof record);
  std::memset(record + kStyleName, 0, kStyleNameSize);
  std::strcpy(reinterpret_cast<char*>(record + kStyleName), "body");
  ASSERT_TRUE(addStyle(record));
  EXPECT_EQ(countStyles(), 3);
  EXPECT_EQ(findStyleByName("Body"), 1);
  EXPECT_EQ(findStyleByName("Wide"), 3);
  EXPECT_EQ(markers(), "+2@8 -2@13 ");
  withFrame(frame, [](std::uint8_t* f) { f[kFrameParagraphStyle] = 3; });
  deleteStyle(0);  // "body"
  EXPECT_EQ(markers(), "+1@8 -1@13 ");
  deleteStyle(1);  // "Wide": its markers and the frame's paragraph style go
  EXPECT_EQ(markers(), "");
  withFrame(frame, [](std::uint8_t* f) { EXPECT_EQ(f[kFrameParagraphStyle], 0); });
  EXPECT_EQ(countStyles(), 1);
}

TEST_F(StyleSheet, MarkersOutsideTheTableAndBeyondTwoHundredFiftySixAreIgnored) {
  std::vector<StyleRun> runs = {{0, 2500, 12, 0}, {1, 0xFFFF, 300, 2}, {1, 0xFFFF, 1, 4}};
  const std::vector<bool> open = openStylesAt(runs, 5, 400);
  EXPECT_EQ(open.size(), 256u);
  EXPECT_TRUE(open[1]);
}

}  // namespace
