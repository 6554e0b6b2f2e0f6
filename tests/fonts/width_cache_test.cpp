// The width cache and font selection: slot reuse, width adjustments, substitutions, and the same
// widths for scalable fonts on screen and in print.
#include <gtest/gtest.h>

#include <vector>

#include "document/fonts/font_layer.h"
#include "tests/fonts/font_session.h"

namespace {

using fonttest::FontSession;

struct Request {
  int id;
  int size;
  std::uint16_t flags;
};

// The default font stays typeface 2500 at 12 points with no style.
void expectDefaultFontIs2500At12Plain() {
  int id = 0, size = 0;
  std::uint16_t flags = 1;
  getDefaultFont(id, size, flags);
  EXPECT_EQ(id, 2500);
  EXPECT_EQ(size, 12);
  EXPECT_EQ(flags, 0);
}

std::vector<std::uint16_t> widthsOf(const Request& r) {
  FontMetrics metrics;
  fontSelect(r.id, r.size, r.flags, &metrics);
  std::vector<std::uint16_t> widths(256);
  fontGetWidths(widths.data());
  return widths;
}

TEST_F(FontSession, FifthFontRefillsTheSlotFilledFirst) {
  startPrint(300);
  FontMetrics m;
  const Request fonts[] = {{2500, 10, 0}, {2500, 12, 0}, {2244, 12, 0}, {4021, 9, 0}, {2244, 30, 0}};
  for (int i = 0; i < 4; ++i) fontSelect(fonts[i].id, fonts[i].size, fonts[i].flags, &m);
  ASSERT_EQ(widthCacheSlots().size(), 4u);
  fontSelect(2500, 10, 0, &m);  // selected again: not made younger
  EXPECT_EQ(widthCacheCurrent(), 0);
  const Handle firstTable = widthCacheSlots()[0].widths;
  fontSelect(fonts[4].id, fonts[4].size, 0, &m);
  const auto slots = widthCacheSlots();
  ASSERT_EQ(slots.size(), 4u);
  EXPECT_EQ(widthCacheCurrent(), 0);
  EXPECT_EQ(slots[0].fontId, 2244);
  EXPECT_EQ(slots[0].size, 30);
  EXPECT_EQ(slots[1].size, 12);  // the others stay
  EXPECT_EQ(slots[3].fontId, 4021);
  EXPECT_EQ(globalEntry(firstTable)->state, kEntryFree);  // the old table is given back
  // The next one refills the second slot filled.
  fontSelect(2500, 14, 0, &m);
  EXPECT_EQ(widthCacheCurrent(), 1);
  EXPECT_EQ(widthCacheSlots()[1].size, 14);
}

TEST_F(FontSession, SelectingTheCurrentFontOnlyFillsTheMetrics) {
  startPrint(300);
  FontMetrics m{};
  fontSelect(2500, 12, 0, &m);
  EXPECT_EQ(m.lineHeight, 240);
  EXPECT_EQ(m.ascent, 180);
  EXPECT_EQ(m.last, 255);
  EXPECT_EQ(m.emWidth, fontCharWidth('M'));
  EXPECT_GT(m.emWidth, 0);
  const std::uint32_t fills = widthCacheSlots()[0].loadTick;
  fontSelect(2500, 12, 0, &m);
  EXPECT_EQ(widthCacheSlots().size(), 1u);
  EXPECT_EQ(widthCacheSlots()[0].loadTick, fills);
}

// The text-art editor's build: no cache look-up, so the same font is filled again; the default font is
// 2500 at 12 points.
TEST_F(FontSession, TextArtBuildFillsEverySelectionAfresh) {
  startPrint(300);
  fontSetTextArtBuild(true);
  FontMetrics m{};
  fontSelect(2500, 12, 0, &m);
  const std::uint32_t fills = widthCacheSlots()[0].loadTick;
  const int width = fontCharWidth('M');
  fontSelect(2500, 12, 0, &m);
  EXPECT_EQ(widthCacheSlots().size(), 1u);
  EXPECT_NE(widthCacheSlots()[0].loadTick, fills);
  EXPECT_EQ(fontCharWidth('M'), width);
  EXPECT_EQ(m.lineHeight, 240);
  expectDefaultFontIs2500At12Plain();
  fontSetTextArtBuild(false);
}

TEST_F(FontSession, WidthAdjustments) {
  startPrint(300);
  const auto plain = widthsOf({2500, 12, 0});
  const auto mono = widthsOf({2500, 12, kStyleMonospaced});
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(mono[c], plain[c] ? plain['M'] : 0) << c;
  }
  const auto caps = widthsOf({2500, 12, kStyleSmallCapitals});
  EXPECT_EQ(caps['a'], plain['A'] * 2 / 3);
  EXPECT_EQ(caps['z'], plain['Z'] * 2 / 3);
  EXPECT_EQ(caps['A'], plain['A']);
  EXPECT_EQ(caps['1'], plain['1']);
  EXPECT_EQ(fontCharWidth('q'), plain['Q'] * 2 / 3);
  const auto sub = widthsOf({2500, 12, kStyleSubscript});
  EXPECT_EQ(sub['M'], plain['M'] * 2 / 3);
}

TEST_F(FontSession, ScreenAndPrintMeasureScalableFontsAlike) {
  const std::vector<Request> requests{{2500, 12, 0}, {2244, 9, kStyleBoldFace}, {4021, 11, kStyleItalicFace},
                                      {2500, 72, kStyleSmallCapitals}};
  fontSelect(0, 0, 0, nullptr);
  ASSERT_FALSE(fontPrintMode());
  EXPECT_EQ(fontResolution().x, 80);
  std::vector<std::vector<std::uint16_t>> screen;
  for (const Request& r : requests) screen.push_back(widthsOf(r));
  for (int dpi : {300, 600}) {
    startPrint(dpi);
    ASSERT_TRUE(fontPrintMode());
    for (std::size_t i = 0; i < requests.size(); ++i) EXPECT_EQ(widthsOf(requests[i]), screen[i]) << dpi;
  }
}

TEST_F(FontSession, SubstitutionsCarryTheSubstitutedFlag) {
  startPrint(300);
  FontMetrics m;
  fontSelect(3000, 12, 0, &m);  // not listed: the first typeface
  EXPECT_EQ(fontCurrentId(), 2500);
  EXPECT_EQ(fontCurrentFlags(), kStyleSubstituted);
  fontSelect(2244, 12, kStyleBoldFace | kStyleUnderline, &m);  // the bold face, bold itself cleared
  EXPECT_EQ(fontCurrentId(), 2246);
  EXPECT_EQ(fontCurrentFlags(), kStyleUnderline | kStyleSubstituted);
  EXPECT_EQ(ifFontContext().font_id, 92246u);
  EXPECT_EQ(ifFontContext().xbold, 0);
  // Without a driver, driver fonts are unavailable and shown in the scalable substitutes.
  fontSelect(20, 10, 0, &m);
  EXPECT_EQ(fontCurrentId(), 2500);
  fontSelect(5, 4, 0, &m);
  EXPECT_EQ(fontCurrentId(), 2244);
  EXPECT_EQ(fontCurrentSize(), 6);
  expectDefaultFontIs2500At12Plain();
}

TEST_F(FontSession, ClearForgetsAndReselectBringsBack) {
  startPrint(300);
  FontMetrics m;
  fontSelect(2244, 12, 0, &m);
  fontSelect(4021, 14, kStyleMonospaced, &m);
  const Handle table = widthCacheSlots()[1].widths;
  const int width = fontCharWidth('i');
  fontClear();
  EXPECT_TRUE(widthCacheSlots().empty());
  EXPECT_EQ(globalEntry(table)->state, kEntryFree);
  fontReselect();
  EXPECT_EQ(fontCurrentId(), 4021);
  EXPECT_EQ(fontCurrentSize(), 14);
  EXPECT_EQ(fontCharWidth('i'), width);
  EXPECT_EQ(debugText().find("zero handle"), std::string::npos);
}

TEST_F(FontSession, DrawingSmallCapitalsAndShiftedBaselines) {
  startPrint(300);
  FontMetrics m;
  fontSelect(2500, 12, kStyleSmallCapitals, &m);
  fontDrawChar(10, 100, 'A');
  fontDrawChar(60, 100, 'a');
  ASSERT_EQ(fonttest::gImages.size(), 2u);
  const int fullHeight = fonttest::gImages[0].image[2];
  const int smallHeight = fonttest::gImages[1].image[2];
  EXPECT_NEAR(smallHeight, fullHeight * 2 / 3, 2);
  EXPECT_EQ(ifFontContext().point_size, 64);  // left at the reduced size until a capital comes

  fontSelect(2500, 12, kStyleSuperscript, &m);
  fonttest::gImages.clear();
  fontDrawChar(10, 100, 'H');
  fontSelect(2500, 12, 0, &m);
  fontDrawChar(10, 100, 'H');
  // 12 x 300 x 3 / 72 / 8 = 18 pixels up; the raised glyph is two thirds high.
  const auto& raised = fonttest::gImages[0];
  const auto& plain = fonttest::gImages[1];
  const int raisedFoot = raised.y + raised.image[2];
  const int plainFoot = plain.y + plain.image[2];
  EXPECT_NEAR(plainFoot - raisedFoot, 18, 1);
}

}  // namespace
