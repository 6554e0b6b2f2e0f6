// The converter's drawing engine in memory: angles and the picture transform, arcs, grey levels and
// dither, spans, the scanline fill and its clipping, dashes, markers, PackBits rows, the TIFF header and
// the character translation.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>

#include "cgmconv/converter/config.h"
#include "cgmconv/converter/geometry.h"
#include "cgmconv/converter/grey.h"
#include "cgmconv/converter/interpreter.h"
#include "cgmconv/converter/rasteriser.h"
#include "cgmconv/converter/state.h"
#include "cgmconv/converter/stroked_fonts.h"
#include "cgmconv/converter/stroked_text.h"
#include "cgmconv/converter/tiff_writer.h"

namespace mfconv {
namespace {

TEST(Geometry, AnglesAndSines) {
  struct Case {
    int y, x, angle;
  };
  for (const Case c : {Case{0, 5, 0}, Case{5, 0, 900}, Case{-5, 0, 2700}, Case{3, 3, 450}, Case{0, -5, 1800},
                       Case{-3, -3, 2250}, Case{-3, 3, 3150}, Case{1, 2, 266}})
    EXPECT_NEAR(angleOfVector(c.y, c.x), c.angle, c.angle == 266 ? 1 : 0) << c.y << "," << c.x;
  EXPECT_EQ(sinTenths(900), 32767);
  EXPECT_EQ(sinTenths(2700), -32767);
  EXPECT_EQ(cosTenths(0), 32767);
  EXPECT_NEAR(sinTenths(300), 16384, 30);
  EXPECT_NEAR(cosTenths(1800), -32767, 1);
}

TEST(Geometry, PictureIsFittedAndCentred) {
  gTransform = DeviceTransform{};
  ASSERT_TRUE(setupPictureScaling(0, 0, 1000, 1000));
  EXPECT_EQ(gTransform.xScaleAbs, 2248 * 65536 / 1000);
  EXPECT_GT(gTransform.xScale, 0);
  EXPECT_LT(gTransform.yScale, 0);
  const Point topLeft = vdcToDevice(0, 1000);
  EXPECT_LE(std::abs(topLeft.x), 1);
  EXPECT_LE(std::abs(topLeft.y), 1);
  const Point bottomRight = vdcToDevice(1000, 0);
  EXPECT_NEAR(bottomRight.x, 2248, 1);
  EXPECT_NEAR(bottomRight.y, 2248, 1);
  // A wide extent on the square image is centred vertically, proportions kept.
  ASSERT_TRUE(setupPictureScaling(0, 0, 2000, 1000));
  EXPECT_EQ(gTransform.xScaleAbs, gTransform.yScaleAbs);
  EXPECT_NEAR(vdcToDevice(0, 1000).y, 2249 / 4, 2);
  EXPECT_FALSE(setupPictureScaling(0, 0, 0, 1000));
}

TEST(Geometry, ArcsAndEllipses) {
  std::vector<Point> out(200);
  const int n = arcToPolyline({0, 0}, 1000, 1000, 0, 0, 0, kCloseFull, 50, out);
  EXPECT_EQ(n, 73);  // 0, 5, ... 360 degrees
  EXPECT_EQ(out[0], out[static_cast<std::size_t>(n - 1)]);
  Point centre;
  std::int32_t radius = 0;
  EXPECT_FALSE(arcCentreFromThreePoints({0, 0}, {10, 10}, {20, 20}, centre, radius));
  ASSERT_TRUE(arcCentreFromThreePoints({100, 0}, {0, 100}, {-100, 0}, centre, radius));
  EXPECT_NEAR(centre.x, 0, 1);
  EXPECT_NEAR(centre.y, 0, 1);
  EXPECT_NEAR(radius, 100, 1);
  // Conjugate semi-diameters of the ellipse with semi-axes 200 and 100 at 45 degrees of its parameter.
  std::int32_t rx = 0, ry = 0;
  int rotation = 0;
  ASSERT_TRUE(ellipseAxesFromConjugates({141, 71}, {-141, 71}, rx, ry, rotation));
  EXPECT_NEAR(std::max(rx, ry), 200, 2);
  EXPECT_NEAR(std::min(rx, ry), 100, 2);
  EXPECT_FALSE(ellipseAxesFromConjugates({100, 0}, {200, 0}, rx, ry, rotation));
}

TEST(Grey, ColoursAndLightness) {
  resetConfig();
  gMetafile = MetafileDescriptor{};
  EXPECT_EQ(rgbToGrey(0, 0, 0), 0);
  EXPECT_EQ(rgbToGrey(255, 255, 255), 64);
  EXPECT_EQ(rgbToGrey(255, 0, 0), 19);
  EXPECT_EQ(rgbToGrey(400, 400, 400), 64);  // above the extent counts as its maximum
  buildLightenTable(0);
  for (int l = 0; l <= 64; ++l) EXPECT_EQ(gConfig.lightness[l], l);
  buildLightenTable(100);
  EXPECT_EQ(gConfig.lightness[1], 18);
  EXPECT_EQ(gConfig.lightness[0], 0);
  EXPECT_EQ(gConfig.lightness[64], 64);
  resetConfig();
}

TEST(Grey, DitherAndHatchTables) {
  for (int g = 0; g <= 64; ++g) {
    int white = 0;
    for (std::uint8_t row : kDitherTable[g]) white += std::popcount(row);
    EXPECT_EQ(white, g) << g;
  }
  EXPECT_EQ(kDitherTable[32], (std::array<std::uint8_t, 8>{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}));
  EXPECT_EQ(kHatchTable[9][1], (std::array<std::uint8_t, 4>{0xE0, 0x01, 0xF8, 0x01}));
  EXPECT_EQ(kHatchTable[10][12], (std::array<std::uint8_t, 4>{0xFF, 0x00, 0x00, 0x0F}));
  EXPECT_EQ(kHatchTable[0][3], (std::array<std::uint8_t, 4>{0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(kHatchTable[0][4], (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(kHatchTable[1][0], (std::array<std::uint8_t, 4>{0xF0, 0x00, 0xF0, 0x00}));
}

// A band raster of `width` x `rows`, white, with the whole band as window.
void newBand(int width, int rows) {
  gBand = BandLayout{};
  gBand.bytesPerRow = (width + 7) / 8;
  gImage.assign(static_cast<std::size_t>(gBand.bytesPerRow) * static_cast<std::size_t>(rows), 0xFF);
  gWindow = BandWindow{0, width, 0, rows};
  resetConfig();
  ASSERT_TRUE(allocScanBuffer());
  gPaint = RasterPaint{0, 64, -1, false};
}

bool ink(int x, int y) { return !((gImage[static_cast<std::size_t>(y * gBand.bytesPerRow + x / 8)] >> (7 - x % 8)) & 1); }

int inkIn(int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) n += ink(x, y);
  return n;
}

TEST(Raster, SpansOverByteEdges) {
  struct Case {
    int x1, x2;
    std::uint8_t first, second;
  };
  for (const Case c : {Case{2, 5, 0xC3, 0xFF}, Case{6, 9, 0xFC, 0x3F}, Case{0, 15, 0x00, 0x00}, Case{7, 8, 0xFE, 0x7F}}) {
    newBand(16, 1);
    fillSpanSolid(c.x1, 0, c.x2, 0x00);
    EXPECT_EQ(gImage[0], c.first) << c.x1 << ".." << c.x2;
    EXPECT_EQ(gImage[1], c.second) << c.x1 << ".." << c.x2;
  }
  newBand(8, 8);
  for (int y = 0; y < 8; ++y) fillSpanSolid(0, y, 7, kDitherTable[32][static_cast<std::size_t>(y)]);
  EXPECT_EQ(gImage, (std::vector<std::uint8_t>{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}));
}

TEST(Raster, FillKeepsToRowsAndWindow) {
  // A triangle whose vertices sit on row boundaries: rows 2..9 only.
  newBand(32, 16);
  const Point triangle[3] = {{4, 2}, {20, 10}, {4, 10}};
  fillPolygon(triangle);
  EXPECT_EQ(inkIn(0, 0, 31, 2), 0);  // the apex row has no width
  EXPECT_GT(inkIn(0, 3, 31, 3), 0);
  EXPECT_EQ(inkIn(0, 9, 31, 9), 14);  // x 4 up to the edge's x at the row's top, 18
  EXPECT_EQ(inkIn(0, 10, 31, 15), 0);
  // A polygon beyond both sides of the window fills from column 0 to the last column.
  newBand(32, 4);
  const Point wide[4] = {{-50, 1}, {90, 1}, {90, 3}, {-50, 3}};
  fillPolygon(wide);
  EXPECT_EQ(inkIn(0, 1, 31, 2), 64);
  EXPECT_EQ(inkIn(0, 0, 31, 0) + inkIn(0, 3, 31, 3), 0);
  // Concentric squares: the inner one is a hole by the even-odd rule.
  newBand(32, 32);
  const FlaggedPoint set[8] = {{{2, 2}, 1}, {{30, 2}, 1}, {{30, 30}, 1}, {{2, 30}, 3},
                               {{10, 10}, 1}, {{20, 10}, 1}, {{20, 20}, 1}, {{10, 20}, 3}};
  fillPolygonSet(set);
  EXPECT_EQ(inkIn(11, 11, 19, 19), 0);
  EXPECT_EQ(inkIn(3, 3, 8, 8), 36);
}

TEST(Raster, EqualCrossingsCancel) {
  newBand(32, 1);
  clearCrossingLists();
  for (int x : {4, 10, 10, 20}) insertCrossing(0, x);
  paintCrossingsSolid(0);
  EXPECT_EQ(inkIn(0, 0, 31, 0), 16);  // 4..19
  EXPECT_TRUE(ink(4, 0));
  EXPECT_TRUE(ink(19, 0));
  EXPECT_FALSE(ink(20, 0));
}

TEST(Raster, DashesAndMarkers) {
  newBand(200, 16);
  gTransform = DeviceTransform{};
  gTransform.xScaleAbs = gTransform.yScaleAbs = 65536;
  gConfig.imageWidth = gConfig.imageLength = 100;
  gAttr = AttributeState{};
  gAttr.transparent = true;
  // Width 0: pen 2, and the cycle raised to MINLINESCALE, 32 pixels; style 1 draws pieces of 8.
  gConfig.minLineScale = 32;
  beginDashing(1, 0);
  drawDashedSegment({0, 8}, {128, 8});
  std::vector<int> runs;
  int run = 0;
  bool inRun = false;
  for (int x = 0; x < 200; ++x) {
    if (ink(x, 8)) {
      ++run;
      inRun = true;
    } else if (inRun) {
      runs.push_back(run);
      run = 0;
      inRun = false;
    }
  }
  ASSERT_GE(runs.size(), 4u);
  for (std::size_t i = 1; i + 1 < runs.size(); ++i) EXPECT_NEAR(runs[i], 8 + 2, 2) << i;  // 8 pixels plus round caps

  // Marker style 8 (filled square) of size 10 covers a 10 x 10 square centred on its point.
  newBand(64, 64);
  gTransform = DeviceTransform{};
  gTransform.xScale = gTransform.xScaleAbs = gTransform.yScaleAbs = 65536;
  gTransform.yScale = 65536;
  gAttr = AttributeState{};
  gAttr.markerType = 8;
  gAttr.markerSize = 10;
  gAttr.markerColour = 0;
  Point at[1] = {{30, 30}};
  drawMarkers(at);
  EXPECT_EQ(inkIn(25, 25, 34, 34), 100);
  EXPECT_EQ(inkIn(0, 0, 63, 63), 100);
}

// A thick segment fills the pixels its outline fills through the crossing lists, for every pen,
// slope and clip, including windows that cut the segment and outlines with dented rows; and so does
// a segment of a pen and step drawn before, moved elsewhere and cut by another window.
TEST(Raster, ThickSegmentsFillAsTheirOutlines) {
  std::uint32_t seed = 2026;
  const auto next = [&](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
  };
  std::int32_t pen = 1;
  Point step;
  for (int n = 0; n < 3000; ++n) {
    const Point a{next(120) - 10, next(90) - 10};
    if (n % 3 != 2) {
      pen = 1 + next(n % 3 == 0 ? 40 : 6);
      step = n % 4 == 0 ? Point{next(3) - 1, next(60)} : Point{next(120) - 10 - a.x, next(90) - 10 - a.y};
    }
    const Point b{a.x + step.x, a.y + step.y};
    const BandWindow window{next(20), 80 + next(20), next(30), 40 + next(40)};
    const int grey = next(65);

    newBand(100, 80);
    gWindow = window;
    gPaint.foreground = grey;
    drawThickSegment(pen, a, b);
    const std::vector<std::uint8_t> drawn = gImage;

    newBand(100, 80);
    gWindow = window;
    gPaint.foreground = grey;
    const std::int32_t grow = pen / 2 + 1;
    gWindow.top = std::max(gWindow.top, std::min(a.y, b.y) - grow);
    gWindow.bottom = std::min(gWindow.bottom, std::max(a.y, b.y) + grow + 1);
    fillPolygon(thickSegmentOutline(pen, a, b));
    ASSERT_EQ(drawn, gImage) << "pen " << pen << " from " << a.x << "," << a.y << " to " << b.x << "," << b.y;
  }
}

TEST(Tiff, PackBitsRows) {
  using B = std::vector<std::uint8_t>;
  struct Case {
    B row, packed;
  };
  B equal130(130, 7);
  const Case cases[] = {
      {{5, 5}, {0xFF, 5}},
      {{1, 2, 3}, {0x02, 1, 2, 3}},
      {{9}, {0x00, 9}},
      {equal130, {0x81, 7, 0xFF, 7}},
      {{1, 1, 2, 2, 2}, {0xFF, 1, 0xFE, 2}},
      {{1, 2, 2, 3}, {0x03, 1, 2, 2, 3}},  // a pair inside a literal stays in it
      {{1, 2, 2, 2}, {0x00, 1, 0xFE, 2}},  // three equal bytes start a run
      {{}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(packBitsRow(c.row), c.packed);
  // Round trip of random rows through a plain decoder.
  std::mt19937 random(7);
  for (int trial = 0; trial < 200; ++trial) {
    B row(random() % 400);
    for (auto& b : row) b = static_cast<std::uint8_t>(random() % 3 == 0 ? random() : 0xFF);
    const B packed = packBitsRow(row);
    B decoded;
    for (std::size_t i = 0; i < packed.size();) {
      const int n = static_cast<std::int8_t>(packed[i++]);
      if (n >= 0) {
        decoded.insert(decoded.end(), packed.begin() + static_cast<std::ptrdiff_t>(i), packed.begin() + static_cast<std::ptrdiff_t>(i) + n + 1);
        i += static_cast<std::size_t>(n) + 1;
      } else {
        decoded.insert(decoded.end(), static_cast<std::size_t>(1 - n), packed[i++]);
      }
    }
    ASSERT_EQ(decoded, row);
  }
}

TEST(Tiff, HeaderBytes) {
  ConverterTiff tiff;
  tiff.imageWidth = 2250;
  tiff.imageLength = 1500;
  tiff.rowsPerStrip = 1500;
  tiff.xResolution = 300;
  tiff.yResolution = 200;
  tiff.resolutionUnit = 2;
  tiff.stripCount = 1;
  tiff.stripOffsetsValue = 186;
  tiff.stripCountsValue = 4321;
  const auto b = tiffHeaderBytes(tiff);
  auto u16 = [&](std::size_t o) { return b[o] | b[o + 1] << 8; };
  auto u32 = [&](std::size_t o) { return static_cast<std::uint32_t>(u16(o) | u16(o + 2) << 16); };
  EXPECT_EQ(b[0], 'I');
  EXPECT_EQ(u16(2), 42);
  EXPECT_EQ(u32(4), 8u);
  EXPECT_EQ(u16(8), 13);
  const std::uint16_t tags[13] = {255, 256, 257, 258, 259, 262, 273, 277, 278, 279, 282, 283, 296};
  for (std::size_t i = 0; i < 13; ++i) EXPECT_EQ(u16(10 + 12 * i), tags[i]);
  EXPECT_EQ(u32(10 + 12 * 6 + 8), 186u);  // the one strip's offset in the entry
  EXPECT_EQ(u32(10 + 12 * 9 + 8), 4321u);
  EXPECT_EQ(u32(10 + 12 * 4 + 8), 32773u);
  EXPECT_EQ(u32(166), 0u);
  EXPECT_EQ(u32(170), 300u);
  EXPECT_EQ(u32(174), 1u);
  EXPECT_EQ(u32(178), 200u);
}

TEST(StrokedText, FontsRegisterAndTranslate) {
  clearRegisteredFonts();
  EXPECT_EQ(registerStrokedFont(strokeFontTriplex(), 30), 0);
  EXPECT_EQ(registerStrokedFont(strokeFontTriplexScript(), 30), 0);
  EXPECT_EQ(registerStrokedFont(strokeFontSimplex(), 28), 0);
  EXPECT_EQ(registerStrokedFont(strokeFontSimplex(), 28), -1);  // the table is full
  EXPECT_EQ(registeredFont(0).charCount, 223);
  EXPECT_EQ(registeredFont(2).charCount, 224);
  EXPECT_EQ(registeredFont(2).top, 28);
  clearRegisteredFonts();
  std::vector<std::uint8_t> damaged(strokeFontSimplex().begin(), strokeFontSimplex().end());
  damaged[0] = 'X';
  EXPECT_EQ(registerStrokedFont(damaged, 28), -3);
  EXPECT_EQ(registerStrokedFont(strokeFontSimplex(), 0), -1);

  resetConfig();
  gConfig.charset = CharsetChoice::Iso;
  initCharTranslation();
  EXPECT_EQ(translateChar(0xE9), 0x65);
  EXPECT_EQ(translateChar(0xE8), 0x8A);
  EXPECT_EQ(translateChar('A'), 'A');
  gConfig.charset = CharsetChoice::Gem;
  initCharTranslation();
  EXPECT_EQ(translateChar(0x9B), 0xED);
  EXPECT_EQ(translateChar(0xB2), 0x9D);
  EXPECT_EQ(translateChar(0xFF), 0x20);
  resetConfig();
}

}  // namespace
}  // namespace mfconv
