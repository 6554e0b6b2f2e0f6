// Polygon outlines stretched and turned over their boxes, their fill and edges on a recording target,
// and the polygon layout's band, checked against the same polygons in floating point.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

#include "tests/textart_layout/layout_session.h"
#include "textart/layout/polygon_shape.h"

namespace {

using tatest::gMessages;
using tatest::LayoutSession;

constexpr double kDegree = M_PI / 180;

std::vector<PointXY> outlineOf(Handle outline) {
  void* block = globalLock(outline);
  const auto points = outlinePoints(block);
  std::vector<PointXY> out(points.begin(), points.end());
  globalUnlock(outline);
  return out;
}

// x of the polygon's leftmost and rightmost boundary on row y, in floating point.
std::pair<double, double> rowExtent(const std::vector<std::pair<double, double>>& poly, double y) {
  double lo = 1e9, hi = -1e9;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const auto [x1, y1] = poly[i];
    const auto [x2, y2] = poly[(i + 1) % poly.size()];
    if ((y < std::min(y1, y2)) || (y > std::max(y1, y2))) continue;
    const double x = y1 == y2 ? std::min(x1, x2) : x1 + (x2 - x1) * (y - y1) / (y2 - y1);
    lo = std::min({lo, x, y1 == y2 ? std::min(x1, x2) : x});
    hi = std::max({hi, x, y1 == y2 ? std::max(x1, x2) : x});
  }
  return {lo, hi};
}

TEST_F(LayoutSession, OutlinesFillTheirBoxForEverySideCount) {
  const BoxRect box{1000, 1000, 4999, 3999};
  for (int sides = 3; sides <= 30; ++sides) {
    SCOPED_TRACE(sides);
    BoxRect bounds;
    const Handle outline = buildPolygonOutline(sides, 0, box, bounds);
    ASSERT_NE(outline, kNoHandle);
    EXPECT_EQ(outlineOf(outline).size(), static_cast<std::size_t>(sides));
    EXPECT_EQ(bounds.left, box.left);
    EXPECT_EQ(bounds.top, box.top);
    EXPECT_NEAR(bounds.right, box.right, 2);
    EXPECT_NEAR(bounds.bottom, box.bottom, 2);
    globalFree(outline);
  }
  BoxRect bounds;
  for (const int sides : {-5, 0, 2, 31, 1000}) EXPECT_EQ(buildPolygonOutline(sides, 0, box, bounds), kNoHandle);
}

TEST_F(LayoutSession, TurnedOutlinesTurnAboutTheirCentre) {
  const BoxRect box{1000, 1000, 5000, 4000};
  BoxRect flatBounds, bounds;
  const Handle flat = buildPolygonOutline(6, 0, box, flatBounds);
  const Handle turned = buildPolygonOutline(6, 30, box, bounds);
  const auto a = outlineOf(flat), b = outlineOf(turned);
  const double cx = (flatBounds.right - flatBounds.left) / 2 + flatBounds.left;
  const double cy = (flatBounds.bottom - flatBounds.top) / 2 + flatBounds.top;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double dx = a[i].x - cx, dy = a[i].y - cy;  // clockwise on the page
    EXPECT_NEAR(b[i].x, cx + dx * std::cos(30 * kDegree) - dy * std::sin(30 * kDegree), 2) << i;
    EXPECT_NEAR(b[i].y, cy + dx * std::sin(30 * kDegree) + dy * std::cos(30 * kDegree), 2) << i;
  }
  globalFree(flat);
  globalFree(turned);
}

struct Span {
  int x1, x2;
};
std::map<int, Span> gSpans;
int gLines = 0;

TEST_F(LayoutSession, FilledPolygonsCoverTheirInsideRowByRow) {
  gSpans.clear();
  gLines = 0;
  TextArtHooks hooks = textArtHooks();
  hooks.fillSpan = [](int x1, int y, int x2, int) {
    Span& s = gSpans.try_emplace(y, Span{x1, x2}).first->second;
    s = {std::min(s.x1, x1), std::max(s.x2, x2)};
  };
  setTextArtHooks(hooks);
  LayoutHooks layout;
  layout.drawThickLine = [](int, int, int, int, int width) {
    EXPECT_EQ(width, 1);
    ++gLines;
  };
  setLayoutHooks(layout);

  const BoxRect box{180, 180, 3780, 2880};  // 10..210 by 10..160 screen pixels
  const std::uint8_t pattern[8] = {};
  ASSERT_EQ(drawPolygonShape(5, 20, box, pattern, 3, 0xFFFF), 0);
  EXPECT_EQ(gLines, 5);

  BoxRect bounds;
  const Handle outline = buildPolygonOutline(5, 20, box, bounds);
  std::vector<std::pair<double, double>> screen;
  for (const PointXY p : outlineOf(outline)) screen.emplace_back(p.x / 18, p.y / 18);  // whole pixels
  globalFree(outline);
  ASSERT_FALSE(gSpans.empty());
  EXPECT_NEAR(gSpans.begin()->first, bounds.top / 18.0, 1.5);
  EXPECT_NEAR(gSpans.rbegin()->first, bounds.bottom / 18.0, 1.5);
  for (const auto& [y, span] : gSpans) {
    SCOPED_TRACE(y);
    // A traced edge covers the pixels its line crosses within half a row either side.
    double lo = 1e9, hi = -1e9;
    for (const double at : {y - 0.5, y + 0.0, y + 0.5}) {
      const auto [l, h] = rowExtent(screen, at);
      lo = std::min(lo, l);
      hi = std::max(hi, h);
    }
    EXPECT_NEAR(span.x1, lo, 1);
    EXPECT_NEAR(span.x2, hi, 1);
  }

  // A dotted guide outline is not part of an exported image.
  gLines = 0;
  viewState().renderMode = kRenderModeDevice;
  drawPolygonShape(5, 0, box, nullptr, 1, 0xAAAA);
  EXPECT_EQ(gLines, 0);
}

TEST_F(LayoutSession, PolygonTextRunsOnABandBelowTheMiddle) {
  const BoxRect box{0, 0, 4000, 3000};
  const Handle object = makeObject(kShapePolygon, box, "HEXAGON", 24, 'C');
  edit(object, [](EffectObjectRef r) { r.setPolygonSides(6); });
  layoutEffectObject(object);
  EXPECT_TRUE(gMessages.empty());
  const auto got = placements(object);
  const int baseline = 1500 + 480 / 2 * 3 / 4;
  for (const CharPlacement& p : got) {
    EXPECT_EQ(p.y, baseline);
    EXPECT_EQ(p.angle, 0);
  }
  const double right = got.back().x + widthAt('N', 24);
  EXPECT_NEAR((got.front().x + right) / 2, 2000, 2);

  // The same object turned is laid out the same: the drawing turns it.
  const Handle turned = makeObject(kShapePolygon, box, "HEXAGON", 24, 'C');
  edit(turned, [](EffectObjectRef r) {
    r.setPolygonSides(6);
    r.setAngle(30);
  });
  layoutEffectObject(turned);
  const auto again = placements(turned);
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(again[i].x, got[i].x, 2);
    EXPECT_NEAR(again[i].y, got[i].y, 2);
  }
}

TEST_F(LayoutSession, PolygonTextWiderThanTheBandIsRefused) {
  // A triangle is half as wide as its box across its middle: it takes a short text, not a long one.
  const BoxRect box{0, 0, 4000, 3000};
  const Handle fits = makeObject(kShapePolygon, box, "FITS", 12, 'C');
  edit(fits, [](EffectObjectRef r) { r.setPolygonSides(3); });
  layoutEffectObject(fits);
  EXPECT_NE(placements(fits)[0].x, kNotPlaced);
  EXPECT_TRUE(gMessages.empty());
  const Handle wide = makeObject(kShapePolygon, box, "A TEXT FAR WIDER THAN ITS POLYGON ALLOWS", 12, 'C');
  edit(wide, [](EffectObjectRef r) { r.setPolygonSides(3); });
  layoutEffectObject(wide);
  EXPECT_EQ(gMessages, std::vector<int>{kMessageTextDoesNotFit.id});
  for (const CharPlacement& p : placements(wide)) EXPECT_EQ(p.x, kNotPlaced);

  gMessages.clear();
  const Handle crafted = makeObject(kShapePolygon, box, "SIDES", 12, 'C');
  edit(crafted, [](EffectObjectRef r) { r.setPolygonSides(1000); });
  layoutEffectObject(crafted);
  for (const CharPlacement& p : placements(crafted)) EXPECT_EQ(p.x, kNotPlaced);
}

TEST(PolygonSegments, MeetIncludingTouching) {
  struct Case {
    PointXY a, b, c, d;
    int meet;
  };
  const Case cases[] = {
      {{0, 0}, {10, 10}, {0, 10}, {10, 0}, 1},   // crossing
      {{0, 0}, {10, 0}, {10, 0}, {10, 10}, 1},   // touching at an end
      {{0, 0}, {10, 0}, {5, 0}, {5, 10}, 1},     // one end on the other segment
      {{0, 0}, {10, 0}, {0, 1}, {10, 1}, 0},     // parallel
      {{0, 0}, {1, 1}, {5, 0}, {6, -1}, 0},      // apart
      {{0, 0}, {10, 10}, {0, 10}, {4, 6}, 0},    // would cross further on
  };
  for (const Case& c : cases) EXPECT_EQ(segmentsIntersect(c.a, c.b, c.c, c.d), c.meet);
}

}  // namespace

namespace {

// The engine starts with computed sine and cosine tables until QV.RES is read: the shipped tables must
// hold the same values, or geometry would change once the file is loaded.
TEST_F(LayoutSession, ShippedTrigTablesHoldTheValuesTheEngineStartsWith) {
  for (const bool cosine : {false, true}) {
    const Handle table = cosine ? cosineTableHandle() : sineTableHandle();
    const auto* bytes = static_cast<const std::uint8_t*>(globalLock(table));
    ASSERT_NE(bytes, nullptr);
    const std::vector<std::uint8_t> shipped(bytes, bytes + globalSize(table));
    globalUnlock(table);
    EXPECT_EQ(shipped, trigTableBody(cosine)) << (cosine ? "cosine" : "sine");
  }
}

}  // namespace
