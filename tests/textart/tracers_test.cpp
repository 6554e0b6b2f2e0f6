// The tracers and band fillers against brute-force references.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "textart/math/program_hooks.h"
#include "textart/math/span_fill.h"
#include "textart/math/tracers.h"
#include "textart/math/view_geometry.h"

namespace {

using Pixel = std::pair<int, int>;
std::vector<Pixel> plotted;
void collect(int x, int y) { plotted.emplace_back(x, y); }

std::set<Pixel> filled;
void fillSpanHook(int x1, int y, int x2, int) {
  for (int x = x1; x <= x2; ++x) filled.insert({x, y});
}

std::vector<Pixel> line(int x1, int y1, int x2, int y2) {
  plotted.clear();
  traceLine(packPoint(x1, y1), packPoint(x2, y2), collect);
  return plotted;
}

bool neighbours(Pixel a, Pixel b) { return std::abs(a.first - b.first) <= 1 && std::abs(a.second - b.second) <= 1; }

TEST(Tracers, LineDeliversBothEndsThenTheWalk) {
  EXPECT_EQ(line(0, 0, 3, 1), (std::vector<Pixel>{{0, 0}, {3, 1}, {0, 0}, {1, 0}, {2, 1}}));
  EXPECT_EQ(line(5, 5, 5, 5), (std::vector<Pixel>{{5, 5}, {5, 5}}));
  EXPECT_EQ(line(0, 0, -1, -3), (std::vector<Pixel>{{0, 0}, {-1, -3}, {0, 0}, {0, -1}, {-1, -2}}));
  // Every walked point lies within half a pixel of the true line, and the walk is 8-connected.
  std::mt19937 random(11);
  for (int i = 0; i < 300; ++i) {
    int x1 = static_cast<int>(random() % 200) - 100, y1 = static_cast<int>(random() % 200) - 100;
    int x2 = static_cast<int>(random() % 200) - 100, y2 = static_cast<int>(random() % 200) - 100;
    std::vector<Pixel> points = line(x1, y1, x2, y2);
    const bool alongX = std::abs(x2 - x1) >= std::abs(y2 - y1);
    for (std::size_t k = 2; k < points.size(); ++k) {
      auto [x, y] = points[k];
      double error = alongX ? y - (y1 + static_cast<double>(y2 - y1) * (x - x1) / (x2 - x1))
                            : x - (x1 + static_cast<double>(x2 - x1) * (y - y1) / (y2 - y1));
      ASSERT_LE(std::abs(error), 0.5 + 1e-9) << x1 << "," << y1 << " " << x2 << "," << y2;
      if (k > 2) {
        ASSERT_TRUE(neighbours(points[k - 1], points[k]));
      }
    }
    if (points.size() > 2) {
      ASSERT_TRUE(neighbours(points.back(), {x2, y2}));
    }
  }
}

std::vector<Pixel> arc(int x1, int y1, int x2, int y2, int start, int end, int rotation = 0) {
  plotted.clear();
  traceArc(packPoint(x1, y1), packPoint(x2, y2), packPoint(start, end), rotation, collect);
  return plotted;
}

// A sampled point of the ellipse x^2/a^2 + y^2/b^2 = 1: one coordinate is the floor of the true value
// at the other, so the point lies less than a pixel inside the curve along one axis.
bool onEllipse(double x, double y, double a, double b) {
  x = std::abs(x);
  y = std::abs(y);
  double trueY = x <= a ? b * std::sqrt(1 - x * x / (a * a)) : -1;
  double trueX = y <= b ? a * std::sqrt(1 - y * y / (b * b)) : -1;
  return (y <= trueY + 1e-9 && y > trueY - 1) || (x <= trueX + 1e-9 && x > trueX - 1);
}

TEST(Tracers, WholeEllipseLiesOnTheCurveInEveryQuadrant) {
  viewState() = ViewState{};
  struct Box { int x1, y1, x2, y2; } boxes[] = {{10, 10, 110, 60}, {0, 0, 40, 40}, {5, 5, 16, 90}, {0, 0, 300, 7}};
  for (const Box& box : boxes) {
    for (auto [start, end] : {std::pair{0, 360}, std::pair{180, 180}}) {
      std::vector<Pixel> points = arc(box.x1, box.y1, box.x2, box.y2, start, end);
      const int cx = box.x1 + (box.x2 - box.x1) / 2, cy = box.y1 + (box.y2 - box.y1) / 2;
      const double a = (box.x2 - box.x1) / 2, b = (box.y2 - box.y1) / 2;
      std::set<Pixel> unique(points.begin(), points.end());
      // The flooring square root puts points up to one pixel inside the true curve, never outside it.
      for (auto [x, y] : unique) {
        EXPECT_TRUE(onEllipse(x - cx, y - cy, a, b)) << x << "," << y;
        EXPECT_LE((x - cx) * (x - cx) / (a * a) + (y - cy) * (y - cy) / (b * b), 1.0 + 1e-9);
      }
      for (Pixel extreme : {Pixel{cx + int(a), cy}, Pixel{cx - int(a), cy}, Pixel{cx, cy + int(b)}, Pixel{cx, cy - int(b)}}) {
        EXPECT_TRUE(unique.count(extreme)) << extreme.first << "," << extreme.second;
      }
      // Closed: every point has another point next to it.
      for (Pixel p : unique) {
        bool joined = false;
        for (Pixel q : unique) joined = joined || (q != p && neighbours(p, q));
        ASSERT_TRUE(joined) << p.first << "," << p.second;
      }
    }
  }
}

TEST(Tracers, ArcsKeepToTheirSweepAndReportTheirEnds) {
  viewState() = ViewState{};
  // Upper half: from 270 (right) counterclockwise over the top to 90 (left).
  std::vector<Pixel> upper = arc(0, 0, 100, 60, 270, 90);
  ASSERT_FALSE(upper.empty());
  for (auto [x, y] : upper) EXPECT_LE(y, 30) << x << "," << y;
  std::set<Pixel> unique(upper.begin(), upper.end());
  EXPECT_TRUE(unique.count({50, 0}));
  // Lower quarter from 180 (bottom) to 270 (right): only the lower right quadrant.
  for (auto [x, y] : arc(0, 0, 100, 60, 180, 270)) {
    EXPECT_GE(x, 50);
    EXPECT_GE(y, 30);
  }
  // A small arc inside one quadrant, and one that goes round and comes back into it.
  std::vector<Pixel> inside = arc(0, 0, 100, 100, 300, 330);
  for (auto [x, y] : inside) EXPECT_TRUE(x >= 50 && y < 50) << x << "," << y;
  std::vector<Pixel> round = arc(0, 0, 100, 100, 330, 300);
  EXPECT_GT(round.size(), 3 * inside.size());
  PointXY endPoint, startPoint;
  arc(0, 0, 100, 100, 0, 90);  // top to left
  getArcEndPoints(endPoint, startPoint);
  EXPECT_NEAR(endPoint.x, 0, 1);
  EXPECT_NEAR(endPoint.y, 50, 1);
  EXPECT_NEAR(startPoint.x, 50, 1);
  EXPECT_NEAR(startPoint.y, 0, 1);
}

std::vector<std::pair<Pixel, Pixel>> strokes;
int lastX = 0, lastY = 0;

TEST(Tracers, VanishingArcOverTheTopIsACrossMark) {
  TextArtHooks hooks;
  hooks.moveTo = [](int x, int y) { lastX = x; lastY = y; };
  hooks.lineTo = [](int x, int y) { strokes.push_back({{lastX, lastY}, {x, y}}); };
  setTextArtHooks(hooks);
  strokes.clear();
  std::vector<Pixel> points = arc(10, 10, 11, 10, 300, 60);
  EXPECT_TRUE(points.empty());
  EXPECT_EQ(strokes, (std::vector<std::pair<Pixel, Pixel>>{{{11, 9}, {11, 11}}, {{10, 10}, {12, 10}}}));
  PointXY endPoint, startPoint;
  getArcEndPoints(endPoint, startPoint);
  EXPECT_EQ(endPoint, (PointXY{11, 10}));
  EXPECT_EQ(startPoint, (PointXY{11, 10}));
  setTextArtHooks(TextArtHooks{});
}

TEST(Tracers, RotatedEllipseStaysGapFree) {
  viewState() = ViewState{};
  for (int rotation : {30, 45, 90, 200}) {
    std::vector<Pixel> points = arc(20, 20, 140, 80, 0, 360, rotation);
    ASSERT_FALSE(points.empty());
    std::set<Pixel> unique(points.begin(), points.end());
    for (Pixel p : unique) {
      int count = 0;
      for (Pixel q : unique) count += q != p && neighbours(p, q);
      EXPECT_GE(count, 2) << rotation << ": " << p.first << "," << p.second;
    }
  }
  // A nearly whole arc, rotated, leaves its gap open instead of joining across it.
  std::vector<Pixel> open = arc(0, 0, 200, 200, 20, 340, 30);
  std::set<Pixel> unique(open.begin(), open.end());
  PackedPoint top = rotatePointInBox(1800, 0, 30, {0, 0, 3600, 3600}, lockSineTable());
  EXPECT_FALSE(unique.count({pointX(top) / 18, pointY(top) / 18}));
}

// The pixels of a closed polygon outline, filled with the one-edge module in bands of `rows` rows.
std::set<Pixel> fillPolygon(const std::vector<Pixel>& corners, int rows) {
  int top = 32767, bottom = -32768;
  for (auto [x, y] : corners) top = std::min(top, y), bottom = std::max(bottom, y);
  std::vector<SpanEntry> buffer(static_cast<std::size_t>(rows));
  filled.clear();
  spanFillBegin(top, bottom, buffer);
  int first = 0, last = 0;
  do {
    spanFillNextBand(first, last);
    for (std::size_t i = 0; i < corners.size(); ++i) {
      Pixel a = corners[i], b = corners[(i + 1) % corners.size()];
      traceLine(packPoint(a.first, a.second), packPoint(b.first, b.second), spanFillAddPoint);
    }
  } while (last < bottom);
  spanFillEnd();
  return filled;
}

TEST(SpanFill, OneEdgeFillCoversExactlyTheInside) {
  TextArtHooks hooks;
  hooks.fillSpan = fillSpanHook;
  setTextArtHooks(hooks);
  const std::vector<std::vector<Pixel>> shapes = {
      {{10, 5}, {60, 30}, {0, 45}}, {{0, 0}, {40, 0}, {40, 20}, {0, 20}}, {{30, 0}, {60, 20}, {45, 55}, {15, 55}, {0, 20}}};
  for (const auto& shape : shapes) {
    std::set<Pixel> big = fillPolygon(shape, 256);
    EXPECT_EQ(fillPolygon(shape, 3), big);  // bands change nothing
    // Brute force: every pixel centre strictly inside the polygon is filled, and every filled pixel is
    // inside or within one pixel of an edge.
    auto inside = [&shape](double px, double py) {
      bool in = false;
      for (std::size_t i = 0, j = shape.size() - 1; i < shape.size(); j = i++) {
        double xi = shape[i].first, yi = shape[i].second, xj = shape[j].first, yj = shape[j].second;
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
      }
      return in;
    };
    for (int y = -5; y < 70; ++y) {
      for (int x = -5; x < 70; ++x) {
        double edgeDistance = 1e9;
        for (std::size_t i = 0; i < shape.size(); ++i) {
          double ax = shape[i].first, ay = shape[i].second;
          double bx = shape[(i + 1) % shape.size()].first, by = shape[(i + 1) % shape.size()].second;
          double t = std::clamp(((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) * (bx - ax) + (by - ay) * (by - ay)), 0.0, 1.0);
          edgeDistance = std::min(edgeDistance, std::hypot(x - ax - t * (bx - ax), y - ay - t * (by - ay)));
        }
        bool near = inside(x, y) || edgeDistance <= 1.0;
        if (inside(x, y) && inside(x + 0.5, y) && inside(x - 0.5, y)) {
          EXPECT_TRUE(big.count({x, y})) << x << "," << y;
        }
        if (big.count({x, y})) {
          EXPECT_TRUE(near) << x << "," << y;
        }
      }
    }
  }
  // Rows that no outline point reached are not drawn.
  std::vector<SpanEntry> buffer(8);
  filled.clear();
  spanFillBegin(0, 7, buffer);
  int first = 0, last = 0;
  spanFillNextBand(first, last);
  spanFillAddPoint(3, 2);
  spanFillAddPoint(9, 2);
  spanFillEnd();
  EXPECT_EQ(filled, (std::set<Pixel>{{3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 2}}));
  setTextArtHooks(TextArtHooks{});
}

// An export band puts the rows above it at negative y: those rows are traced like any other.
TEST(SpanFill, RowsAboveTheTargetAreFilledToo) {
  TextArtHooks hooks;
  hooks.fillSpan = fillSpanHook;
  setTextArtHooks(hooks);
  std::vector<SpanEntry> buffer(4);
  filled.clear();
  spanFillBegin(-6, 1, buffer);
  int first = 0, last = 0;
  do {
    spanFillNextBand(first, last);
    for (int y = -6; y <= 1; ++y) {
      spanFillAddPoint(2, y);
      spanFillAddPoint(4, y);
    }
  } while (last < 1);
  spanFillEnd();
  std::set<Pixel> expected;
  for (int y = -6; y <= 1; ++y)
    for (int x = 2; x <= 4; ++x) expected.insert({x, y});
  EXPECT_EQ(filled, expected);
  setTextArtHooks(TextArtHooks{});
}

// A ring between two rectangles through the two-edge filler.
std::set<Pixel> fillRing(BoxRect outer, BoxRect inner, int rows) {
  std::vector<SpanEntry> buffer0(static_cast<std::size_t>(rows)), buffer1(static_cast<std::size_t>(rows));
  filled.clear();
  edgeFillBegin(0, outer.top, outer.bottom, buffer0, 4);
  edgeFillBegin(1, inner.top, inner.bottom, buffer1, 4);
  auto trace = [](BoxRect r, PlotFunction plot) {
    PackedPoint c[4] = {packPoint(r.left, r.top), packPoint(r.right, r.top), packPoint(r.right, r.bottom),
                        packPoint(r.left, r.bottom)};
    for (int i = 0; i < 4; ++i) traceLine(c[i], c[(i + 1) % 4], plot);
  };
  int first0 = 0, last0 = 0, first1 = 0, last1 = 0;
  do {
    edgeFillNextBand(0, first0, last0);
    edgeFillNextBand(1, first1, last1);
    trace(outer, edgeFillAddPoint0);
    trace(inner, edgeFillAddPoint1);
  } while (std::max(last0, last1) < std::max(outer.bottom, inner.bottom));
  edgeFillEnd(0);
  return filled;
}

TEST(SpanFill, TwoEdgeFillLeavesTheInnerShapeOpen) {
  TextArtHooks hooks;
  hooks.fillSpan = fillSpanHook;
  setTextArtHooks(hooks);
  const BoxRect outer{0, 0, 30, 20};
  const BoxRect inner{10, 5, 20, 15};
  std::set<Pixel> expected;
  for (int y = 0; y <= 20; ++y) {
    for (int x = 0; x <= 30; ++x) {
      bool hole = y >= 5 && y <= 15 && x > 10 && x < 20;
      if (!hole) expected.insert({x, y});
    }
  }
  for (int rows : {256, 4, 1}) EXPECT_EQ(fillRing(outer, inner, rows), expected) << rows;
  // Sharing the left end: the row runs from the outer left end to the inner right end.
  std::set<Pixel> shared = fillRing({0, 0, 30, 20}, {0, 5, 20, 15}, 256);
  for (int x = 0; x <= 30; ++x) EXPECT_TRUE(shared.count({x, 10})) << x;
  setTextArtHooks(TextArtHooks{});
}

TEST(SpanFill, PatternRowsStartAtTheBitmapsFirstRow) {
  std::vector<std::uint8_t> rows(2 * 10, 0xFF);
  const std::uint8_t pattern[8] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
  EXPECT_EQ(andPatternRows(rows.data(), pattern, static_cast<int>(rows.size()), 2), 0);
  for (int r = 0; r < 10; ++r) {
    EXPECT_EQ(rows[2 * r], pattern[r % 8]);
    EXPECT_EQ(rows[2 * r + 1], pattern[r % 8]);
  }
}

}  // namespace
