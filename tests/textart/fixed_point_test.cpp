// Fixed-point arithmetic, transforms and view units against worked values and brute-force references.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "textart/math/fixed_point.h"
#include "textart/math/program_hooks.h"
#include "textart/math/view_geometry.h"

namespace {

PointXY turned(int x, int y, int angle, int cx = 0, int cy = 0) {
  PackedPoint p = rotatePointAbout(x, y, angle, cx, cy, lockSineTable());
  return {pointX(p), pointY(p)};
}

TEST(FixedPoint, AnglesNormaliseIntoZeroTo360AndReadTheTable) {
  struct Case { int angle, normalised; Fixed sine; } cases[] = {
      {-90, 270, -65536}, {450, 90, 65536}, {360, 360, 0}, {720, 360, 0}, {0, 0, 0}, {-720, 0, 0}, {30, 30, 32768}};
  for (const Case& c : cases) {
    EXPECT_EQ(normalizeAngle(c.angle), c.normalised) << c.angle;
    EXPECT_EQ(sinDegrees(c.angle), c.sine) << c.angle;
  }
  EXPECT_EQ(cosDegrees(0), 65536);
  EXPECT_EQ(cosDegrees(180), -65536);
  // The table that the resource carries reads back as the table in use.
  std::vector<std::uint8_t> body = trigTableBody(false);
  ASSERT_EQ(body.size(), 2u + 4 * 361);
  EXPECT_EQ(body[2 + 4 * 90] | body[3 + 4 * 90] << 8 | body[4 + 4 * 90] << 16, 65536);
}

TEST(FixedPoint, RotationTurnsClockwiseOnThePageAndTruncates) {
  struct Case { int x, y, angle; PointXY expected; } cases[] = {
      {100, 0, 90, {0, 100}},    // clockwise: +x turns to +y (down the page)
      {-3, 0, 180, {3, 0}},
      {1, 0, 45, {0, 0}},        // 0.707 truncates to 0
      {7, -5, 0, {7, -5}},       // angle 0 leaves every point
      {100, 0, 270, {0, -100}},
      {100, 0, -90, {0, -100}},  // -90 is 270
      {1000, 0, 30, {866, 500}},
  };
  for (const Case& c : cases) EXPECT_EQ(turned(c.x, c.y, c.angle), c.expected) << c.x << "," << c.y << " by " << c.angle;
  // Wide intermediates: a point far out with a large translation gives the exact truncated value.
  FixedMatrix m = rotationMatrix(45, lockSineTable());
  m.m20 = 30000 * 65536;
  PointXY out;
  transformPoint(m, 32767, -32767, out);
  EXPECT_EQ(out.x, static_cast<std::int16_t>((46341LL * 32767 * 2 + 30000LL * 65536) / 65536));
}

TEST(FixedPoint, PointListsRotateAboutTheTruncatedCentreAndMapBetweenBoxes) {
  std::vector<PointXY> box = {{0, 0}, {5, 0}, {5, 5}, {0, 5}};
  rotatePointList(box, 180, box, lockSineTable());  // centre (2, 2), not (2.5, 2.5)
  EXPECT_EQ(box, (std::vector<PointXY>{{4, 4}, {-1, 4}, {-1, -1}, {4, -1}}));

  BoxRect bounds;
  pointListBounds({}, bounds);
  EXPECT_EQ(bounds, (BoxRect{32767, 32767, -32768, -32768}));

  std::vector<PointXY> points = {{0, 0}, {50, 99}, {99, 50}};
  mapPointList(points, points, {0, 0, 99, 99}, {0, 0, 199, 199});
  EXPECT_EQ(points, (std::vector<PointXY>{{0, 0}, {100, 198}, {198, 100}}));
  EXPECT_EQ(mapPoint(packPoint(50, 50), {0, 0, 99, 99}, {10, 20, 59, 69}), packPoint(35, 45));

  boundsReset();
  boundsAdd(packPoint(5, -3));
  EXPECT_EQ(*boundsGet(), (BoxRect{5, -3, 5, -3}));
  boundsAdd(packPoint(-2, 7));
  EXPECT_EQ(*boundsGet(), (BoxRect{-2, -3, 5, 7}));
}

TEST(FixedPoint, VectorAngleRoundsUpAndCoversEveryDirection) {
  struct Case { int dx, dy, angle; } cases[] = {{10, 10, 46}, {-10, 10, 134}, {-10, -10, 226}, {10, -10, 314},
                                                {4, 3, 37},   {3, 4, 54},     {10, 0, 0},      {0, 10, 90},
                                                {1000, 1, 1}, {-10, 0, 180},  {0, -10, 270},   {0, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(vectorAngle(c.dx, c.dy, lockSineTable()), c.angle) << c.dx << "," << c.dy;
  // Brute force: every integer direction at radius 1000 comes back rounded up, by at most a degree and a
  // little (the truncated length makes the sine slightly large), and by two next to 90 degrees, where
  // the table's entries lie closer together than that error.
  for (int d = 0; d < 360; ++d) {
    double radians = d * M_PI / 180.0;
    int dx = static_cast<int>(std::lround(1000 * std::cos(radians)));
    int dy = static_cast<int>(std::lround(1000 * std::sin(radians)));
    double exact = std::atan2(dy, dx) * 180.0 / M_PI;
    if (exact < 0) exact += 360;
    int angle = vectorAngle(dx, dy, lockSineTable());
    EXPECT_LE(std::abs(angle - exact), std::abs(std::sin(radians)) > 0.99 ? 2.01 : 1.1) << d;
  }
}

TEST(FixedPoint, IntegerSquareRootIsTheFloorOfTheRoot) {
  struct Case { std::uint32_t n; std::uint16_t root; } cases[] = {
      {0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {99, 9}, {100, 10}, {0xFFFFFFFFu, 65535}, {0xFFFE0001u, 65535}, {0xFFFE0000u, 65534}};
  for (const Case& c : cases) EXPECT_EQ(intSqrt(c.n), c.root) << c.n;
  std::mt19937 random(7);
  for (int i = 0; i < 20000; ++i) {
    std::uint32_t n = random();
    EXPECT_EQ(intSqrt(n), static_cast<std::uint16_t>(std::floor(std::sqrt(static_cast<double>(n))))) << n;
  }
}

TEST(FixedPoint, SixtyFourBitProductDividesBack) {
  const std::uint16_t* p = mulLong64(0xFFFFFFFFu, 0xFFFFFFFFu);
  EXPECT_EQ(p[0], 0xFFFF);
  EXPECT_EQ(p[1], 0xFFFE);
  EXPECT_EQ(p[2], 0x0000);
  EXPECT_EQ(p[3], 0x0001);
  std::mt19937 random(3);
  for (int i = 0; i < 5000; ++i) {
    std::uint32_t a = random();
    std::uint32_t b = random() | 1;
    std::uint16_t copy[4];
    std::copy_n(mulLong64(a, b), 4, copy);
    EXPECT_EQ(divLong64(copy, b), a);
  }
}

TEST(FixedPoint, DistancesAndProjectionsAlongABaseline) {
  EXPECT_EQ(pointDistance(0, 0, 3, 4), 5);
  EXPECT_EQ(pointDistance(-9000, 0, 21000, 12000), 32310);
  const DirectionVector v = *directionVector(packPoint(0, 0), packPoint(300, 400));
  EXPECT_EQ(v.length, 500);
  EXPECT_EQ(alongDx(100, v), 60);
  EXPECT_EQ(alongDy(100, v), 80);
  EXPECT_EQ(alongDx(-7, v), -4);  // truncation toward zero
  const DirectionVector still = *directionVector(packPoint(5, 5), packPoint(5, 5));
  EXPECT_EQ(alongDx(100, still), 0);
}

TEST(ViewGeometry, UnitConversionsInBothModes) {
  viewState() = ViewState{};
  EXPECT_EQ(lfViewToTwipsX(100), 1800);
  EXPECT_EQ(lfTwipsToViewX(1799), 99);
  lfSetPageHeight(900);
  EXPECT_EQ(lfGetPageHeight(), 760);

  viewState().renderMode = kRenderModeDevice;
  EXPECT_EQ(lfViewToTwipsX(1), 4);
  EXPECT_EQ(lfTwipsToViewX(4), 1);
  EXPECT_EQ(lfTwipsToViewX(5), 2);
  // Twips to dots gives the smallest v whose twips reach t, at several resolutions (for t >= 0; below 0
  // the truncating divisions make it the first reaching value of the search instead).
  for (int dpi : {300, 600, 203, 1440}) {
    viewState().resolutionX = static_cast<std::int16_t>(dpi);
    for (int t = 0; t <= 3000; ++t) {
      int v = lfTwipsToViewX(t);
      ASSERT_GE(lfViewToTwipsX(v), t) << dpi << " " << t;
      ASSERT_LT(lfViewToTwipsX(v - 1), t) << dpi << " " << t;
    }
  }
  viewState().resolutionX = 0;  // no resolution: the view scale serves instead of a division by zero
  EXPECT_EQ(lfViewToTwipsX(10), 180);
  viewState() = ViewState{};
}

struct ScrollRecord {
  static inline int redraws = 0;
  static inline int scrolls = 0;
  static inline int direction = 0;
  static inline int amount = 0;
};

TEST(ViewGeometry, ScrollingStepsStopAtThePageAndSnapToItsEdges) {
  TextArtHooks hooks;
  hooks.redrawView = [] { ++ScrollRecord::redraws; };
  hooks.scrollRect = [](int, int, int, int, int direction, int amount) {
    ++ScrollRecord::scrolls;
    ScrollRecord::direction = direction;
    ScrollRecord::amount = amount;
  };
  setTextArtHooks(hooks);
  ViewState& v = viewState();
  v = ViewState{};
  v.pageWidth = 680;
  v.pageHeight = 760;
  v.viewTop = 17;
  v.viewLeft = 0;
  v.viewBottom = 447;
  v.viewRight = 624;
  lfResetViewOrigin();

  lfScrollView(2, 16);  // up at origin 0: nothing
  EXPECT_EQ(ScrollRecord::scrolls, 0);

  // Down with 100 twips left below the visible area moves 100 twips.
  v.originY = static_cast<std::int16_t>(760 * 18 - 100 - (v.visibleBottom - v.originY));
  lfUpdateVisibleArea();
  ASSERT_EQ(v.visibleBottom, 760 * 18 - 100);
  int originY = v.originY;
  lfScrollView(1, 16);
  EXPECT_EQ(v.originY, originY + 100);
  EXPECT_EQ(v.visibleBottom, 760 * 18);
  EXPECT_EQ(ScrollRecord::amount, lfTwipsToViewY(100));
  EXPECT_EQ(ScrollRecord::direction, 2);
  EXPECT_EQ(v.damage.top, v.viewBottom - lfTwipsToViewY(100));

  // Left from origin 100 with a step of 288 twips snaps to the page's left edge and redraws.
  v.originX = 100;
  lfUpdateVisibleArea();
  int width = v.visibleRight - v.originX;
  lfScrollView(4, 16);
  EXPECT_EQ(v.originX, 0);
  EXPECT_EQ(v.visibleRight, width);
  EXPECT_EQ(ScrollRecord::redraws, 1);

  // Right by a step, then to the edge.
  lfScrollView(5, 16);
  EXPECT_EQ(v.originX, 288);
  EXPECT_EQ(ScrollRecord::direction, 4);
  lfScrollView(5, 1000);
  EXPECT_EQ(v.visibleRight, 680 * 18);
  EXPECT_EQ(ScrollRecord::redraws, 2);
  setTextArtHooks(TextArtHooks{});
  v = ViewState{};
}

}  // namespace
