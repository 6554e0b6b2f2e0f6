// Drawing cases of the raster primitives: a small target, the calls, and the picture they must leave.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "print/raster/raster.h"
#include "tests/raster/canvas.h"

namespace {

void setPattern(std::uint16_t period, std::uint16_t width, std::uint16_t rowRepeat,
                const std::vector<std::vector<std::uint8_t>>& rows) {
  RasterPattern* p = rasterPattern();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t i = 0; i < rows[r].size(); ++i) p->bytes[r * kPatternRowBytes + i] = rows[r][i];
  }
  p->period = period;
  p->width = width;
  p->rowRepeat = rowRepeat;
}

struct DrawingCase {
  const char* name;
  int width;
  std::uint8_t fill;
  std::function<void()> draw;
  std::vector<std::string> expected;
};

const std::vector<std::uint8_t> kSmallGlyph = makeBitmap({
    "#...#",
    ".#.#.",
    "..#..",
});

const std::vector<DrawingCase> kCases = {
    {"pixels inside the clip only", 24, 0x00,
     [] {
       rasterSetPixel(0, 0);
       rasterSetPixel(23, 2);
       rasterSetClip({2, 0, 21, 2});
       rasterSetPixel(1, 1);
       rasterSetPixel(2, 1);
       rasterSetPixel(22, 2);
     },
     {"#.......................",
      "..#.....................",
      ".......................#"}},
    {"line steps diagonally where the error is 0", 8, 0x00, [] { rasterLine(0, 0, 4, 2); },
     {"#.......",
      ".##.....",
      "...##..."}},
    {"the same line drawn from its other end", 8, 0x00, [] { rasterLine(4, 2, 0, 0); },
     {"##......",
      "..##....",
      "....#..."}},
    {"steep line along y", 4, 0x00, [] { rasterLine(1, 0, 2, 4); },
     {".#..",
      ".#..",
      "..#.",
      "..#.",
      "..#."}},
    {"pen 3 x 3 is centred on the point", 8, 0x00,
     [] {
       rasterSetPen(3, 3);
       rasterLine(3, 2, 3, 3);
     },
     {"........",
      "..###...",
      "..###...",
      "..###...",
      "..###...",
      "........"}},
    {"pen 2 x 2 grows right and down", 8, 0x00,
     [] {
       rasterSetPen(2, 2);
       rasterLine(3, 2, 3, 3);
     },
     {"........",
      "........",
      "...##...",
      "...##...",
      "...##...",
      "........"}},
    {"pen block clipped at the target corner", 4, 0x00,
     [] {
       rasterSetPen(3, 3);
       rasterLine(0, 0, 0, 1);
     },
     {"##..",
      "##..",
      "##..",
      "...."}},
    {"horizontal line is a span and ignores the pen", 12, 0x00,
     [] {
       rasterSetPen(3, 3);
       rasterLine(9, 1, 2, 1);
     },
     {"............",
      "..########..",
      "............"}},
    {"span from far left is cut at the clip", 24, 0x00,
     [] {
       rasterSetClip({3, 0, 23, 0});
       rasterLine(-10, 0, 13, 0);
     },
     {"...###########.........."}},
    {"pattern of one byte keeps to the target's byte grid", 40, 0x00,
     [] {
       setPattern(1, 1, 1, {{0xC3}});
       rasterSetColour(0);
       rasterLine(5, 0, 34, 0);  // 30 pixels
       rasterLine(5, 1, 24, 1);  // 20 pixels
       rasterSetColour(1);       // colour 1 inverts the pattern
       rasterLine(0, 2, 15, 2);
     },
     {"......####....####....####....####......",
      "......####....####....###...............",
      "..####....####.........................."}},
    {"pattern of period 0 draws solid spans", 16, 0x00,
     [] {
       setPattern(0, 1, 1, {{0xC3}});
       rasterLine(2, 0, 12, 0);
     },
     {"..###########..."}},
    {"pattern columns stay put when a span is clipped or starts elsewhere", 48, 0x00,
     [] {
       setPattern(1, 3, 1, {{0x80, 0x40, 0x20}});
       rasterSetColour(0);
       rasterSetPatternPhase(-13, 0);
       rasterLine(-13, 0, 40, 0);
       rasterSetPatternPhase(3, 1);
       rasterLine(3, 1, 40, 1);
       rasterSetPatternPhase(17, 2);
       rasterLine(17, 2, 47, 2);
     },
     {"..#.....#........#........#.....#...............",
      "........#........#........#.....#...............",
      ".................#........#.....#........#......"}},
    {"filled rectangle: columns restart on each row, rows advance", 24, 0x00,
     [] {
       setPattern(2, 2, 1, {{0xF0, 0x0F}, {0xAA, 0x55}});
       rasterSetColour(0);
       rasterSetPatternPhase(0, 0);
       rasterRect(0, 0, 23, 3, kRasterFill);
     },
     {"####........########....",
      "#.#.#.#..#.#.#.##.#.#.#.",
      "####........########....",
      "#.#.#.#..#.#.#.##.#.#.#."}},
    {"filled rectangle whose rows are reversed draws its first row", 8, 0x00,
     [] { rasterRect(1, 5, 6, 3, kRasterFill); },
     {"........",
      "........",
      "........",
      "........",
      "........",
      ".######.",
      "........"}},
    {"rectangle outline: spans at top and bottom, pen lines at the sides", 12, 0x00,
     [] {
       rasterSetPen(3, 1);
       rasterRect(2, 1, 9, 4, 0);
     },
     {"............",
      ".##########.",
      ".###....###.",
      ".###....###.",
      ".##########.",
      "............"}},
    {"a clip larger than the target is cut to it", 12, 0x00,
     [] {
       rasterSetClip({-5, -5, 100, 100});
       rasterRect(-10, -10, 50, 50, kRasterFill);
       rasterSetPen(5, 5);
       rasterLine(-3, -3, 20, 20);
     },
     {"############",
      "############",
      "############"}},
    {"colour 0 clears bits", 4, 0xFF,
     [] {
       rasterSetColour(0);
       rasterLine(0, 0, 3, 3);
     },
     {".###",
      "#.##",
      "##.#",
      "###."}},
    {"blit at x = -3 drops three columns", 16, 0x00,
     [] {
       const auto bitmap = makeBitmap({"#.##..##", "....####"});
       blitBitmapClipped(-3, 0, bitmap.data(), kBlitReplace);
     },
     {"#..##...........",
      ".####..........."}},
    {"blit of 20 columns clipped to 8", 24, 0x00,
     [] {
       const auto bitmap = makeBitmap({"####################", "#.#.#.#.#.#.#.#.#.#."});
       rasterSetClip({0, 0, 7, 1});
       blitBitmapClipped(0, 0, bitmap.data(), kBlitReplace);
     },
     {"########................",
      "#.#.#.#................."}},
    {"blit AND with inversion puts a glyph's ink on a white band", 16, 0xFF,
     [] { blitBitmapClipped(6, 0, kSmallGlyph.data(), kBlitAnd | kBlitInvert, 0); },
     {"######.###.#####",
      "#######.#.######",
      "########.#######"}},
    {"blit replace with inversion at an odd column, across the bottom edge", 16, 0x00,
     [] { blitBitmapClipped(5, 1, kSmallGlyph.data(), kBlitInvert, 0); },
     {"................",
      "......###.......",
      ".....#.#.#......"}},
};

void PrintTo(const DrawingCase& c, std::ostream* out) { *out << c.name; }

class DrawingCases : public ::testing::TestWithParam<DrawingCase> {};

TEST_P(DrawingCases, LeavesThePicture) {
  const DrawingCase& c = GetParam();
  Canvas canvas(c.width, static_cast<int>(c.expected.size()), c.fill);
  c.draw();
  EXPECT_EQ(joinRows(canvas.art()), joinRows(c.expected));
  EXPECT_TRUE(canvas.untouchedOutside());
}

INSTANTIATE_TEST_SUITE_P(Raster, DrawingCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DrawingCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p != 0; ++p) {
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

TEST(RasterState, InitResetsClipColourPenAndPattern) {
  Canvas canvas(20, 10);
  rasterSetClip({2, 3, 4, 5});
  rasterSetColour(0);
  rasterSetPen(4, 4);
  rasterPattern()->period = 8;
  rasterPattern()->width = 1;
  rasterInit(20, 10, canvas.bits());
  const RasterClip clip = rasterGetClip();
  EXPECT_EQ(clip.x1, 0);
  EXPECT_EQ(clip.y1, 0);
  EXPECT_EQ(clip.x2, 19);
  EXPECT_EQ(clip.y2, 9);
  EXPECT_EQ(rasterGetColour(), 1);
  EXPECT_EQ(rasterPattern()->period, 0);
  EXPECT_EQ(rasterPattern()->width, 0);
  rasterLine(3, 0, 3, 1);  // pen back to 1 x 1
  EXPECT_EQ(joinRows(canvas.art()).substr(0, 21), "...#................\n");
}

TEST(RasterState, ColourIsTheLowByte) {
  Canvas canvas(8, 1);
  rasterSetColour(0x100);
  EXPECT_EQ(rasterGetColour(), 0);
  rasterSetColour(0x22);
  EXPECT_EQ(rasterGetColour(), 1);
}

TEST(RasterState, PatternPhaseWithoutPatternIsZero) {
  Canvas canvas(8, 1);
  rasterSetPatternPhase(37, 11);  // no pattern: no division
  EXPECT_EQ(rasterPattern()->columnPhase, 0);
  EXPECT_EQ(rasterPattern()->rowPhase, 0);
  setPattern(24, 3, 3, {});
  rasterSetPatternPhase(37, 50);
  EXPECT_EQ(rasterPattern()->columnPhase, (37 + 8) / 8 % 3);
  EXPECT_EQ(rasterPattern()->rowPhase, 50 % 24);
  rasterSetPatternPhase(-1, -1);  // negative positions continue the grid
  EXPECT_EQ(rasterPattern()->columnPhase, 0);
  EXPECT_EQ(rasterPattern()->rowPhase, 23);
}

// Whatever a caller leaves in the pattern block, a span reads only the block's own bytes.
TEST(RasterState, OutOfRangePatternWordsStayInsideTheBlock) {
  Canvas canvas(64, 4);
  setPattern(500, 200, 0, {});
  RasterPattern* p = rasterPattern();
  p->rowPhase = 60000;
  p->columnPhase = 999;
  for (int y = 0; y < 4; ++y) rasterRect(0, y, 63, y, kRasterFill);
  EXPECT_LT(p->columnPhase, kPatternRowBytes);
  EXPECT_LT(p->rowPhase, 500);
  EXPECT_TRUE(canvas.untouchedOutside());
}

// A clip that lies outside the target, or whose corners are reversed, leaves nothing to draw on.
TEST(RasterState, EmptyClipDrawsNothing) {
  const auto bitmap = makeBitmap({"#####"}, true);
  const RasterClip clips[] = {{10, 0, 5, 3}, {0, 3, 15, 1}, {20, 0, 30, 3}, {0, -9, 15, -2}};
  for (const RasterClip& clip : clips) {
    Canvas canvas(16, 4);
    rasterSetClip(clip);
    rasterLine(-5, 1, 30, 1);
    rasterLine(0, 0, 15, 3);
    rasterRect(0, 0, 15, 3, kRasterFill);
    rasterRect(0, 0, 15, 3, 0);
    rasterSetPen(3, 3);
    rasterLine(7, 0, 7, 3);
    blitBitmapClipped(6, 1, bitmap.data(), kBlitReplace);
    for (int i = 0; i < canvas.rowBytes * canvas.height; ++i) ASSERT_EQ(canvas.bits()[i], 0) << i;
    EXPECT_TRUE(canvas.untouchedOutside());
  }
}

TEST(RasterState, EmptyTargetDrawsNothing) {
  std::uint8_t byte = 0x5A;
  rasterInit(0, 0, &byte);
  rasterLine(-5, -5, 5, 5);
  rasterRect(-5, -5, 5, 5, kRasterFill);
  rasterSetPixel(0, 0);
  blitBitmapClipped(0, 0, kSmallGlyph.data(), kBlitReplace);
  EXPECT_EQ(byte, 0x5A);
}

}  // namespace
