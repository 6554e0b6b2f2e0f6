// Fill patterns, rays, ellipses and arcs on the raster target.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "print/raster/raster.h"
#include "print/raster/shapes.h"
#include "tests/raster/canvas.h"

namespace {

constexpr std::uint8_t kDiagonalPattern[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

struct ShapeCase {
  const char* name;
  int width;
  std::function<void()> draw;
  std::vector<std::string> expected;
};

const std::vector<ShapeCase> kCases = {
    {"circle outline", 7, [] { rasterEllipse(2, 0, 0, 6, 6, 0); },
     {"...#...",
      ".##.##.",
      ".#...#.",
      "#.....#",
      ".#...#.",
      ".##.##.",
      "...#..."}},
    {"circle fill", 7, [] { rasterEllipse(kRasterFill, 0, 0, 6, 6, 0); },
     {"...#...",
      ".#####.",
      ".#####.",
      "#######",
      ".#####.",
      ".#####.",
      "...#..."}},
    {"ellipse of box 0,0 to 9,5: centre 4,2, widest row 0 to 8", 10, [] { rasterEllipse(kRasterFill, 0, 0, 9, 5, 0); },
     {"....#.....",
      ".#######..",
      "#########.",
      ".#######..",
      "....#.....",
      ".........."}},
    {"ellipse outline of box 0,0 to 9,5", 10, [] { rasterEllipse(0, 0, 0, 9, 5, 0); },
     {"....#.....",
      ".###.###..",
      "#.......#.",
      ".###.###..",
      "....#.....",
      ".........."}},
    {"box of zero width is a vertical run", 5, [] { rasterEllipse(kRasterFill, 2, 0, 2, 4, 0); },
     {"..#..",
      "..#..",
      "..#..",
      "..#..",
      "..#.."}},
    {"box of zero height is a horizontal run", 9, [] { rasterEllipse(0, 0, 1, 8, 1, 0); },
     {".........",
      "#.......#",
      "........."}},
    {"top-left corner outline: from the top point to the left point only", 7,
     [] { rasterArc(2, 0, 0, 6, 6, 3, 0, 0, 3, 0); },
     {"...#...",
      ".##....",
      ".#.....",
      "#......",
      ".......",
      ".......",
      "......."}},
    {"top-left corner fill: the quarter and the centre column above the centre", 7,
     [] { rasterArc(kRasterFill, 0, 0, 6, 6, 3, 0, 0, 3, 0); },
     {"...#...",
      ".###...",
      ".###...",
      "####...",
      ".......",
      ".......",
      "......."}},
    {"pattern 0x80 stretched 3 x 3: one 3 x 3 block per pattern cell", 48,
     [] {
       const std::uint8_t source[8] = {0x80, 0, 0, 0, 0, 0, 0, 0};
       expandFillPattern(source, 3, 3);
       rasterSetColour(0);
       rasterSetPatternPhase(0, 0);
       rasterRect(0, 0, 47, 5, kRasterFill);
     },
     {"........###.....................###.............",
      "........###.....................###.............",
      "........###.....................###.............",
      "................................................",
      "................................................",
      "................................................"}},
    {"no pattern with factor 0 switches the pattern off", 16,
     [] {
       expandFillPattern(kDiagonalPattern, 1, 1);
       expandFillPattern(nullptr, 0, 0);
       rasterLine(0, 0, 15, 0);
     },
     {"################"}},
};

void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }

class ShapeCases : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeCases, LeavesThePicture) {
  const ShapeCase& c = GetParam();
  Canvas canvas(c.width, static_cast<int>(c.expected.size()));
  c.draw();
  EXPECT_EQ(joinRows(canvas.art()), joinRows(c.expected));
  EXPECT_TRUE(canvas.untouchedOutside());
}

INSTANTIATE_TEST_SUITE_P(Raster, ShapeCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p != 0; ++p) {
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

TEST(RasterFillPattern, StretchesBitsAndRows) {
  const std::uint8_t source[8] = {0x80, 0x01, 0, 0, 0, 0, 0, 0xFF};
  const RasterPattern* p = expandFillPattern(source, 3, 3);
  EXPECT_EQ(p, rasterPattern());
  EXPECT_EQ(p->period, 24);
  EXPECT_EQ(p->width, 3);
  EXPECT_EQ(p->rowRepeat, 3);
  auto rowStart = [&](int row) { return std::vector<std::uint8_t>(&p->bytes[row * kPatternRowBytes],
                                                                    &p->bytes[row * kPatternRowBytes] + 3); };
  EXPECT_EQ(rowStart(0), (std::vector<std::uint8_t>{0xE0, 0x00, 0x00}));
  EXPECT_EQ(rowStart(1), (std::vector<std::uint8_t>{0x00, 0x00, 0x07}));
  EXPECT_EQ(rowStart(7), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF}));
}

// Factors beyond the block's rows (1280 dots per inch and more) are taken as the largest that fits.
TEST(RasterFillPattern, LargeFactorsStayInsideTheBlock) {
  const std::uint8_t source[8] = {0x80, 0, 0, 0, 0, 0, 0, 0};
  const RasterPattern* p = expandFillPattern(source, 40, 40);
  EXPECT_EQ(p->width, kPatternRowBytes);
  EXPECT_EQ(p->rowRepeat, kPatternRowBytes);
  EXPECT_EQ(p->bytes[0], 0xFF);
  EXPECT_EQ(p->bytes[1], 0xFF);
  EXPECT_EQ(p->bytes[2], 0x00);
}

TEST(RasterFillPattern, NullSourceSwitchesOffWhateverTheFactor) {
  expandFillPattern(kDiagonalPattern, 3, 3);
  const RasterPattern* p = expandFillPattern(nullptr, 3, 3);
  EXPECT_EQ(p->period, 0);
  EXPECT_EQ(p->width, 0);
  EXPECT_EQ(p->rowRepeat, 0);
}

TEST(RasterRays, SlopeInterceptAndCrossing) {
  EXPECT_EQ(raySlope(10, 10, 10, 20, 1), kVerticalSlope);   // straight below
  EXPECT_EQ(raySlope(10, 10, 10, 0, 3), -kVerticalSlope);   // straight above
  EXPECT_DOUBLE_EQ(raySlope(10, 10, 14, 16, 1), 1.5);
  EXPECT_DOUBLE_EQ(raySlope(10, 10, 6, 16, 2), -1.5);
  EXPECT_EQ(rayIntercept(10, 10, kVerticalSlope), kVerticalIntercept);
  EXPECT_EQ(rayIntercept(10, 10, 1.5), -5);
  EXPECT_EQ(rayIntercept(10, 10, -0.25), 12);  // 12.5 truncated
  EXPECT_EQ(rayCrossX(static_cast<float>(kVerticalSlope), 5, 0), kVerticalIntercept);
  EXPECT_EQ(rayCrossX(-static_cast<float>(kVerticalSlope), 5, 0), kVerticalIntercept);
  EXPECT_EQ(rayCrossX(0.0f, 5, 0), kHorizontalCrossing);
  EXPECT_EQ(rayCrossX(2.0f, 9, 1), 4);
  EXPECT_EQ(rayCrossX(2.0f, 0, 3), -1);  // -1.5 truncated toward zero
  EXPECT_EQ(rayCrossX(1e-30f, 5, 0), INT_MAX);  // far away, but defined
}

using PixelSet = std::vector<bool>;

PixelSet render(int width, int height, const std::function<void()>& draw) {
  Canvas canvas(width, height);
  draw();
  EXPECT_TRUE(canvas.untouchedOutside());
  PixelSet pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels.push_back(canvas.pixel(x, y));
  }
  return pixels;
}

PixelSet unite(const PixelSet& a, const PixelSet& b) {
  PixelSet out(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) out[i] = a[i] || b[i];
  return out;
}

// True when every pixel of `set` lies in the closed quadrant (x on the side sx of cx, y on sy of cy).
bool insideQuadrant(const PixelSet& set, int width, int cx, int cy, int sideX, int sideY) {
  for (std::size_t i = 0; i < set.size(); ++i) {
    if (!set[i]) continue;
    const int x = static_cast<int>(i) % width;
    const int y = static_cast<int>(i) / width;
    if ((x - cx) * sideX < 0 || (y - cy) * sideY < 0) return false;
  }
  return true;
}

struct Corner {
  const char* name;
  int sideX;
  int sideY;
};

// The four corners of a rounded rectangle, each one arc with the corner's box, as the back ends call
// them: top-left from the top point to the left point, top-right from the right to the top, bottom-right
// from the bottom to the right, bottom-left from the left to the bottom.
void drawCorner(int corner, int mode, int rx, int ry, int ox, int oy) {
  const int x1 = ox, y1 = oy, x2 = ox + 2 * rx, y2 = oy + 2 * ry;
  const int cx = ox + rx, cy = oy + ry;
  switch (corner) {
    case 0: rasterArc(mode, x1, y1, x2, y2, cx, y1, x1, cy, 0); break;
    case 1: rasterArc(mode, x1, y1, x2, y2, x2, cy, cx, y1, 0); break;
    case 2: rasterArc(mode, x1, y1, x2, y2, cx, y2, x2, cy, 0); break;
    default: rasterArc(mode, x1, y1, x2, y2, x1, cy, cx, y2, 0); break;
  }
}

// The four corner arcs of one box together give the whole ellipse, each within its own quarter; the
// top-left outline is exactly the ellipse's upper-left quarter.
TEST(RasterCorners, FourCornersMakeTheEllipse) {
  const Corner corners[4] = {
      {"top-left", -1, -1}, {"top-right", 1, -1}, {"bottom-right", 1, 1}, {"bottom-left", -1, 1}};
  const int radii[][2] = {{1, 1}, {2, 2}, {3, 3}, {7, 7}, {15, 15}, {31, 31}, {10, 5}, {5, 10}, {20, 9}, {25, 50}};
  for (const auto& r : radii) {
    const int rx = r[0], ry = r[1];
    const int width = 2 * rx + 5, height = 2 * ry + 5;
    const int cx = 2 + rx, cy = 2 + ry;
    for (int mode : {kRasterFill, 2}) {
      const PixelSet whole = render(width, height, [&] { rasterEllipse(mode, 2, 2, 2 + 2 * rx, 2 + 2 * ry, 0); });
      PixelSet together(whole.size());
      for (int c = 0; c < 4; ++c) {
        const PixelSet part = render(width, height, [&] { drawCorner(c, mode, rx, ry, 2, 2); });
        EXPECT_TRUE(insideQuadrant(part, width, cx, cy, corners[c].sideX, corners[c].sideY))
            << corners[c].name << " mode " << mode << " radius " << rx << "x" << ry;
        together = unite(together, part);
        if (c == 0 && mode == 2) {
          PixelSet quarter = whole;
          for (std::size_t i = 0; i < quarter.size(); ++i) {
            quarter[i] = quarter[i] && static_cast<int>(i) % width <= cx && static_cast<int>(i) / width <= cy;
          }
          EXPECT_EQ(part, quarter) << "radius " << rx << "x" << ry;
        }
      }
      EXPECT_EQ(together, whole) << "mode " << mode << " radius " << rx << "x" << ry;
    }
  }
}

// A start or end coordinate 1 to 4 dots from the centre line is taken 5 dots from it.
int awayFromCentre(int value, int centre) {
  const int offset = value - centre;
  return offset != 0 && std::abs(offset) <= 4 ? centre + (offset > 0 ? 5 : -5) : value;
}

// An arc from one ray to another and the arc back from the second to the first together fill the whole
// ellipse, and the arc runs counter-clockwise on the page: the point halfway between its rays, inside
// the ellipse, is drawn by it and not by the arc back.
TEST(RasterArcs, ComplementaryArcsFillTheEllipse) {
  const double pi = std::acos(-1.0);
  std::mt19937 random(7);
  for (int trial = 0; trial < 300; ++trial) {
    const int a = 8 + static_cast<int>(random() % 30);
    const int b = 8 + static_cast<int>(random() % 30);
    const int width = 2 * a + 3, height = 2 * b + 3;
    const int cx = 1 + a, cy = 1 + b;
    auto randomPoint = [&](int& x, int& y) {
      x = cx - 2 * a + static_cast<int>(random() % static_cast<unsigned>(4 * a + 1));
      y = cy - 2 * b + static_cast<int>(random() % static_cast<unsigned>(4 * b + 1));
    };
    int sx, sy, ex, ey;
    randomPoint(sx, sy);
    randomPoint(ex, ey);
    const double startAngle = std::atan2(cy - awayFromCentre(sy, cy), awayFromCentre(sx, cx) - cx);
    const double endAngle = std::atan2(cy - awayFromCentre(ey, cy), awayFromCentre(ex, cx) - cx);
    const double sweep = std::fmod(endAngle - startAngle + 4 * pi, 2 * pi);
    if (sweep < pi / 6 || sweep > 2 * pi - pi / 6) continue;  // rays too close for a clear middle
    const int x2 = 1 + 2 * a, y2 = 1 + 2 * b;
    const PixelSet whole = render(width, height, [&] { rasterEllipse(kRasterFill, 1, 1, x2, y2, 0); });
    const PixelSet there = render(width, height, [&] { rasterArc(kRasterFill, 1, 1, x2, y2, sx, sy, ex, ey, 0); });
    const PixelSet back = render(width, height, [&] { rasterArc(kRasterFill, 1, 1, x2, y2, ex, ey, sx, sy, 0); });
    const std::string where = "ellipse " + std::to_string(a) + "x" + std::to_string(b) + " from " + std::to_string(sx) +
                              "," + std::to_string(sy) + " to " + std::to_string(ex) + "," + std::to_string(ey);
    ASSERT_EQ(unite(there, back), whole) << where;
    const double middle = startAngle + sweep / 2;
    const double reach = 0.6 / std::hypot(std::cos(middle) / a, std::sin(middle) / b);
    const int mx = cx + static_cast<int>(std::lround(reach * std::cos(middle)));
    const int my = cy - static_cast<int>(std::lround(reach * std::sin(middle)));
    const std::size_t i = static_cast<std::size_t>(my * width + mx);
    ASSERT_TRUE(there[i] && !back[i]) << where << " middle " << mx << "," << my;
  }
}

// A shape drawn band by band, each band with its own rows and its first page row, gives the same page
// as the shape drawn whole: the pattern stays on the page's grid and parts above a band are cut off.
TEST(RasterBands, ShapesSplitIntoBandsMatchTheWholePage) {
  const int width = 120, height = 90, bandRows = 17;
  const std::function<void(int)> shapes = [](int offset) {
    expandFillPattern(kDiagonalPattern, 3, 2);
    rasterSetColour(0);
    rasterEllipse(kRasterFill, 5, 3 - offset, 70, 80 - offset, offset);
    rasterSetPatternPhase(60, 20);
    rasterRect(60, 20 - offset, 110, 60 - offset, kRasterFill);
    for (int c = 0; c < 4; ++c) {
      const int ox = 20, oy = 40 - offset;
      const int x1 = ox, y1 = oy, x2 = ox + 30, y2 = oy + 30;
      const int cx = ox + 15, cy = oy + 15;
      const int starts[4][4] = {{cx, y1, x1, cy}, {x2, cy, cx, y1}, {cx, y2, x2, cy}, {x1, cy, cx, y2}};
      rasterArc(kRasterFill, x1, y1, x2, y2, starts[c][0], starts[c][1], starts[c][2], starts[c][3], offset);
    }
    expandFillPattern(nullptr, 0, 0);
    rasterSetColour(1);
    rasterEllipse(2, 5, 3 - offset, 70, 80 - offset, offset);
  };
  Canvas page(width, height, 0xFF);
  shapes(0);
  for (int top = 0; top < height; top += bandRows) {
    const int rows = std::min(bandRows, height - top);
    Canvas band(width, rows, 0xFF);
    shapes(top);
    ASSERT_TRUE(band.untouchedOutside());
    const std::vector<std::string> pageRows = page.art();
    const std::vector<std::string> bandArt = band.art();
    for (int y = 0; y < rows; ++y) ASSERT_EQ(bandArt[y], pageRows[top + y]) << "page row " << top + y;
  }
}

}  // namespace
