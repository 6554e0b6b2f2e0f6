// Scan conversion into the band raster.
#include "cgmconv/converter/rasteriser.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <tuple>
#include <utility>
#include <vector>

#include "cgmconv/converter/config.h"
#include "cgmconv/converter/grey.h"
#include "cgmconv/converter/interpreter.h"
#include "cgmconv/converter/state.h"

namespace mfconv {

BandWindow gWindow;

namespace {

constexpr int kMaxBandRows = 3000;

struct Node {
  std::int32_t x;
  std::int32_t next;  // index + 1 into the pool, 0 ends the list
};

std::vector<Node> gPool;
std::vector<std::int32_t> gHeads;  // per window row, index + 1 of the first node, 0 empty

struct DashPattern {
  std::array<std::int16_t, 12> boundaries;
  int count;  // 0: solid
};

constexpr DashPattern kDashPatterns[6] = {
    {{}, 0},
    {{250, 500, 750, 1000}, 4},
    {{1, 250, 251, 500, 501, 750, 751, 1000}, 8},
    {{250, 375, 376, 500, 750, 875, 876, 1000}, 8},
    {{166, 277, 278, 388, 389, 500, 666, 777, 778, 888, 889, 1000}, 12},
    {{500, 1000}, 2},
};

struct DashState {
  const DashPattern* pattern = &kDashPatterns[0];
  std::int32_t pen = 2;
  std::int32_t cycle = 32;
  int index = 0;
  std::int32_t position = 0;  // 0..1000 within the cycle
};
DashState gDash;

// Dashes shorter than this per cycle could leave a pattern cycle without progress.
constexpr std::int32_t kMinDashCycle = 8;

struct MarkerShape {
  int count;  // negative: filled polygon, positive: outline through the points
  std::array<std::array<std::int16_t, 2>, 17> points;
};

constexpr MarkerShape kMarkers[14] = {
    {-16, {{{1000, 500}, {962, 691}, {853, 853}, {691, 962}, {500, 1000}, {309, 962}, {147, 853}, {38, 691},
            {0, 500}, {38, 309}, {147, 147}, {309, 38}, {500, 0}, {691, 38}, {853, 147}, {962, 309}}}},
    {5, {{{500, 0}, {500, 1000}, {500, 500}, {0, 500}, {1000, 500}}}},
    {8, {{{0, 0}, {1000, 1000}, {500, 500}, {1000, 0}, {0, 1000}, {500, 500}, {0, 500}, {1000, 500}}}},
    {17, {{{1000, 500}, {962, 691}, {853, 853}, {691, 962}, {500, 1000}, {309, 962}, {147, 853}, {38, 691},
           {0, 500}, {38, 309}, {147, 147}, {309, 38}, {500, 0}, {691, 38}, {853, 147}, {962, 309}, {1000, 500}}}},
    {5, {{{0, 0}, {1000, 1000}, {500, 500}, {1000, 0}, {0, 1000}}}},
    {5, {{{0, 0}, {1000, 0}, {0, 1000}, {1000, 1000}, {0, 0}}}},
    {5, {{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}}},
    {9, {{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}, {1000, 1000}, {500, 500}, {0, 1000}, {1000, 0}}}},
    {-4, {{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}}},
    {-4, {{{0, 400}, {1000, 400}, {1000, 600}, {0, 600}}}},
    {4, {{{500, 0}, {1000, 1000}, {0, 1000}, {500, 0}}}},
    {4, {{{500, 1000}, {0, 0}, {1000, 0}, {500, 1000}}}},
    {5, {{{500, 0}, {1000, 500}, {500, 1000}, {0, 500}, {500, 0}}}},
    {-3, {{{500, 0}, {1000, 1000}, {0, 1000}}}},
};

std::int32_t roundScaled(std::int64_t value, std::int32_t scale) {
  return static_cast<std::int32_t>((value * scale + 32768) >> 16);
}

int reduceAngle(int a) {
  a %= 3600;
  return a < 0 ? a + 3600 : a;
}

void addEdge(Point a, Point b) {
  if (a.y == b.y) return;
  if (a.y < b.y) clipEdgeToBand(a, b);
  else clipEdgeToBand(b, a);
}

void paintFill() {
  if (gPaint.pattern < 0) {
    paintCrossingsSolid(gPaint.foreground);
    return;
  }
  if (!gPaint.transparent) paintCrossingsSolid(gPaint.background);
  paintCrossingsPattern();
}

template <typename PaintRow>
void paintPairs(PaintRow paintRow) {
  for (int y = gWindow.top; y < gWindow.bottom; ++y) {
    std::int32_t node = gHeads[static_cast<std::size_t>(y)];
    while (node != 0) {
      const Node& first = gPool[static_cast<std::size_t>(node - 1)];
      if (first.next == 0) break;
      const Node& second = gPool[static_cast<std::size_t>(first.next - 1)];
      const std::int32_t a = std::max(first.x, gWindow.left);
      const std::int32_t b = std::min(second.x, gWindow.right);
      if (b > a) paintRow(a, y, b - 1);
      node = second.next;
    }
  }
}

// The crossings of an edge with the rows of `window`, clamped to its columns, handed to `cross(row, x)`.
template <typename Cross>
void forEachEdgeRow(const BandWindow& window, Point top, Point bottom, Cross cross) {
  const int r0 = window.top;
  const int r1 = window.bottom;
  if (bottom.y <= r0 || top.y >= r1) return;
  const std::int64_t dx = std::int64_t{bottom.x} - top.x;
  const std::int64_t dy = std::int64_t{bottom.y} - top.y;
  const auto clampX = [&window](std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, window.left, window.right));
  };
  if (dy == 1) {  // the short edges of round caps: one row, at the upper end point's x
    cross(top.y, clampX(top.x));
    return;
  }
  const int first = std::max(top.y, r0);
  const int end = std::min(bottom.y, r1);
  // x = top.x + dx (y - top.y) / dy, rounded half away from zero, row by row without a division: the
  // quotient and remainder of |dx| (y - top.y) + dy / 2 stepped by |dx|, the sign put back after.
  const std::int64_t step = dx < 0 ? -dx : dx;
  const std::int64_t sign = dx < 0 ? -1 : 1;
  // Most edges of a thick segment's outline are short: divide only where the quotient is not plain.
  std::int64_t stepWhole = 0, stepPart = step;
  if (step >= dy) stepWhole = step / dy, stepPart = step % dy;
  std::int64_t whole = 0, part = dy / 2;
  if (first != top.y) {
    const std::int64_t start = step * (first - top.y) + dy / 2;
    whole = start / dy;
    part = start % dy;
  }
  std::int64_t x = top.x + sign * whole;
  const std::int64_t xStep = sign * stepWhole;
  const auto walk = [&](auto clampTo) {
    for (int y = first; y < end; ++y) {
      cross(y, static_cast<std::int32_t>(clampTo(x)));
      x += xStep;
      part += stepPart;
      if (part >= dy) {
        x += sign;
        part -= dy;
      }
    }
  };
  // The walk stays between the end points' x: clamped only where one lies outside the window.
  if (std::min(top.x, bottom.x) >= window.left && std::max(top.x, bottom.x) <= window.right)
    walk([](std::int64_t v) { return v; });
  else
    walk(clampX);
}

// A thick segment's outline crosses a row twice, and a few times more where rounding dents it: its
// crossings are kept in a few slots a row, sorted, a value met twice cancelled as in the lists. The
// fill is the lists' fill, pixel for pixel; false (nothing painted) when a row has more crossings than
// slots, and the lists take the outline instead.
constexpr int kSegmentSlots = 6;
std::vector<std::int32_t> gSegmentX;     // kSegmentSlots a row of the window
std::vector<std::uint8_t> gSegmentCount;  // crossings held a row

bool fillSegmentOutline(std::span<const Point> outline) {
  const int rows = gWindow.bottom - gWindow.top;
  if (rows <= 0) return true;
  gSegmentX.resize(static_cast<std::size_t>(rows) * kSegmentSlots);
  gSegmentCount.assign(static_cast<std::size_t>(rows), 0);
  bool overflow = false;
  const auto cross = [&](int row, std::int32_t x) {
    if (row < gWindow.top || row >= gWindow.bottom) return;
    const std::size_t r = static_cast<std::size_t>(row - gWindow.top);
    std::int32_t* slots = gSegmentX.data() + r * kSegmentSlots;
    std::uint8_t& count = gSegmentCount[r];
    int i = 0;
    while (i < count && slots[i] < x) ++i;
    if (i < count && slots[i] == x) {
      std::copy(slots + i + 1, slots + count, slots + i);
      --count;
      return;
    }
    if (count == kSegmentSlots) {
      overflow = true;
      return;
    }
    std::copy_backward(slots + i, slots + count, slots + count + 1);
    slots[i] = x;
    ++count;
  };
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const Point a = i == 0 ? outline.back() : outline[i - 1];
    const Point b = outline[i];
    if (a.y == b.y) continue;
    if (a.y < b.y) forEachEdgeRow(gWindow, a, b, cross);
    else forEachEdgeRow(gWindow, b, a, cross);
  }
  if (overflow) return false;
  const auto& dither = kDitherTable[static_cast<std::size_t>(std::clamp(gPaint.foreground, 0, 64))];
  for (int row = gWindow.top; row < gWindow.bottom; ++row) {
    const std::size_t r = static_cast<std::size_t>(row - gWindow.top);
    const std::int32_t* slots = gSegmentX.data() + r * kSegmentSlots;
    for (int k = 0; k + 1 < gSegmentCount[r]; k += 2) {
      const std::int32_t a = std::max(slots[k], gWindow.left);
      const std::int32_t b = std::min(slots[k + 1], gWindow.right);
      if (b > a) fillSpanSolid(a, row, b - 1, dither[static_cast<std::size_t>(row % 8)]);
    }
  }
  return true;
}

// Most outlines fall from one top point to one bottom point along each side and never turn back in y:
// then each row they cover is crossed once by each side, and the row's fill (the lists' even-odd fill
// exactly) runs between the two crossings.
struct OutlineSides {
  std::size_t top = 0, bottom = 0;  // points where the falling side starts and the rising side starts
  bool monotone = false;
};

OutlineSides outlineSides(const SegmentOutline& outline) {
  constexpr std::size_t n = std::tuple_size_v<SegmentOutline>;
  std::array<std::int32_t, 2 * n> y;  // twice round, so that a walk from any point needs no wrap
  std::size_t top = 0;
  std::int32_t topY = outline[0].y;
  for (std::size_t i = 0; i < n; ++i) {
    const std::int32_t v = outline[i].y;
    y[i] = y[n + i] = v;
    const bool higher = v < topY;
    top = higher ? i : top;
    topY = higher ? v : topY;
  }
  std::size_t i = top;
  while (i < top + n && y[i + 1] >= y[i]) ++i;
  const std::size_t bottom = i % n;
  while (i < top + n && y[i + 1] <= y[i]) ++i;
  return {top, bottom, i == top + n};
}

// The crossings of the falling side with the rows of `window` to `falling(row, x)`, the rising side's
// to `rising(row, x)`.
template <typename Falling, typename Rising>
void walkSides(const SegmentOutline& outline, OutlineSides sides, const BandWindow& window, Falling falling, Rising rising) {
  constexpr std::size_t n = std::tuple_size_v<SegmentOutline>;
  const auto next = [](std::size_t k) { return k + 1 == n ? 0 : k + 1; };
  for (std::size_t k = sides.top; k != sides.bottom; k = next(k))
    if (outline[k].y != outline[next(k)].y) forEachEdgeRow(window, outline[k], outline[next(k)], falling);
  for (std::size_t k = sides.bottom; k != sides.top; k = next(k))
    if (outline[k].y != outline[next(k)].y) forEachEdgeRow(window, outline[next(k)], outline[k], rising);
}

// Paints rows [first, end) of the window solid in the foreground, each over the columns [left, right)
// that `span(row)` gives, cut to the window.
template <typename Span>
void paintSolidRows(int first, int end, Span span) {
  const auto& dither = kDitherTable[static_cast<std::size_t>(std::clamp(gPaint.foreground, 0, 64))];
  // Held apart from the globals, which the raster's bytes could alias.
  const std::int32_t windowLeft = gWindow.left, windowRight = gWindow.right;
  std::uint8_t* const raster = gImage.data();
  const std::size_t stride = static_cast<std::size_t>(gBand.bytesPerRow);
  const bool inside = insideRaster(windowLeft, first, windowRight, end);
  for (int row = first; row < end; ++row) {
    const auto [from, to] = span(row);
    const std::int32_t left = std::max(from, windowLeft), right = std::min(to, windowRight);
    if (right <= left) continue;
    const std::uint8_t d = dither[static_cast<unsigned>(row) % 8];  // the window's rows are never negative
    if (inside)
      putSpan(raster + static_cast<std::size_t>(row) * stride, static_cast<unsigned>(left), static_cast<unsigned>(right - 1), d, solidMask);
    else
      fillSpanSolid(left, row, right - 1, d);
  }
}

std::vector<std::int32_t> gSideX;  // a row of the window: the falling side's crossing, the rising side's

// Fills a monotone outline from its sides; false (nothing painted) for one that turns back.
bool fillMonotoneOutline(const SegmentOutline& outline) {
  const OutlineSides sides = outlineSides(outline);
  if (!sides.monotone) return false;
  const int first = std::max(gWindow.top, outline[sides.top].y);
  const int end = std::min(gWindow.bottom, outline[sides.bottom].y);
  if (first >= end) return true;
  const std::size_t rows = static_cast<std::size_t>(gWindow.bottom - gWindow.top);
  if (gSideX.size() < 2 * rows) gSideX.resize(2 * rows);
  std::int32_t* x = gSideX.data();
  const int base = gWindow.top;
  walkSides(outline, sides, gWindow, [x, base](int row, std::int32_t at) { x[2 * (row - base)] = at; },
            [x, base](int row, std::int32_t at) { x[2 * (row - base) + 1] = at; });
  paintSolidRows(first, end, [x, base](int row) {
    const std::int32_t a = x[2 * (row - base)], b = x[2 * (row - base) + 1];
    return std::pair{std::min(a, b), std::max(a, b)};
  });
  return true;
}

// A segment's fill depends only on its pen and on b - a: moved by whole pixels, its outline and each
// crossing move with it. Plotted data repeats the same few short steps over and over, so the row spans
// of short, thin segments are kept by pen and step, relative to a, and painted from there, cut to the
// window. The spans live in a fixed pool that starts afresh when full.
constexpr std::int32_t kShapeMaxPen = 24;
constexpr std::int32_t kShapeMaxStep = 96;  // spans and rows relative to a then fit in 8 bits
constexpr std::size_t kShapeSlots = 1024;
constexpr std::size_t kShapePoolRows = 16384;

struct SegmentShape {
  std::uint32_t generation = 0;  // the pool's when stored; an older one is gone
  std::uint8_t pen = 0;
  std::int8_t dx = 0, dy = 0;
  bool monotone = false;  // else drawn the long way every time
  std::uint16_t at = 0;   // the first row's span in the pool
  std::int8_t top = 0;    // the first row, less a's
  std::uint8_t rows = 0;
};

struct ShapeCache {
  std::uint32_t generation = 1;
  std::size_t used = 0;
  std::array<SegmentShape, kShapeSlots> shapes{};
  std::array<std::array<std::int8_t, 2>, kShapePoolRows> spans{};  // [left, right) less a's x
};
ShapeCache gShapes;

// The shape of a segment of pen `pen` from a to b, worked out on first use; null for one too large to keep.
const SegmentShape* segmentShape(std::int32_t pen, Point a, Point b) {
  const std::int32_t dx = b.x - a.x, dy = b.y - a.y;
  if (pen > kShapeMaxPen || std::abs(dx) > kShapeMaxStep || std::abs(dy) > kShapeMaxStep) return nullptr;
  const std::size_t slot =
      static_cast<std::size_t>((dy + kShapeMaxStep) + (dx + kShapeMaxStep) * 193 + pen * 1553) % kShapeSlots;
  SegmentShape& shape = gShapes.shapes[slot];
  if (shape.generation == gShapes.generation && shape.pen == pen && shape.dx == dx && shape.dy == dy) return &shape;

  const SegmentOutline outline = thickSegmentOutline(pen, {0, 0}, {dx, dy});
  const OutlineSides sides = outlineSides(outline);
  shape = SegmentShape{gShapes.generation, static_cast<std::uint8_t>(pen), static_cast<std::int8_t>(dx),
                       static_cast<std::int8_t>(dy), sides.monotone};
  if (!sides.monotone) return &shape;
  const int first = outline[sides.top].y, end = outline[sides.bottom].y;
  const std::size_t rows = static_cast<std::size_t>(end - first);
  if (gShapes.used + rows > kShapePoolRows) {
    ++gShapes.generation;
    gShapes.used = 0;
    shape.generation = gShapes.generation;
  }
  shape.at = static_cast<std::uint16_t>(gShapes.used);
  shape.top = static_cast<std::int8_t>(first);
  shape.rows = static_cast<std::uint8_t>(rows);
  gShapes.used += rows;
  auto* spans = gShapes.spans.data() + shape.at;
  const BandWindow open{-1024, 1024, first, end};
  walkSides(outline, sides, open, [spans, first](int row, std::int32_t x) { spans[row - first][0] = static_cast<std::int8_t>(x); },
            [spans, first](int row, std::int32_t x) { spans[row - first][1] = static_cast<std::int8_t>(x); });
  for (std::size_t r = 0; r < rows; ++r)
    if (spans[r][0] > spans[r][1]) std::swap(spans[r][0], spans[r][1]);
  return &shape;
}

}  // namespace

bool allocScanBuffer() {
  const int bytes = gConfig.scanBufferSize & ~3;
  if (bytes <= 0) return false;
  gPool.clear();
  gPool.reserve(static_cast<std::size_t>(bytes / 4));
  gHeads.assign(kMaxBandRows, 0);
  return true;
}

void clearCrossingLists() {
  if (gHeads.size() < static_cast<std::size_t>(std::max(gWindow.bottom, 0))) gHeads.resize(static_cast<std::size_t>(gWindow.bottom), 0);
  for (int y = std::max(gWindow.top, 0); y < gWindow.bottom; ++y) gHeads[static_cast<std::size_t>(y)] = 0;
  gPool.clear();
}

void insertCrossing(int row, std::int32_t x) {
  if (row < gWindow.top || row >= gWindow.bottom) return;
  std::int32_t& head = gHeads[static_cast<std::size_t>(row)];
  std::int32_t previous = 0;
  std::int32_t node = head;
  auto linkFrom = [&](std::int32_t from) -> std::int32_t& {
    return from == 0 ? head : gPool[static_cast<std::size_t>(from - 1)].next;
  };
  while (node != 0) {
    const Node current = gPool[static_cast<std::size_t>(node - 1)];
    if (current.x == x) {
      linkFrom(previous) = current.next;  // two crossings at one x cancel
      return;
    }
    if (current.x > x) break;
    previous = node;
    node = current.next;
  }
  gPool.push_back({x, node});
  linkFrom(previous) = static_cast<std::int32_t>(gPool.size());
}

void clipEdgeToBand(Point top, Point bottom) { forEachEdgeRow(gWindow, top, bottom, insertCrossing); }

void paintCrossingsSolid(int grey) {
  const auto& dither = kDitherTable[static_cast<std::size_t>(std::clamp(grey, 0, 64))];
  paintPairs([&](int a, int y, int b) { fillSpanSolid(a, y, b, dither[static_cast<std::size_t>(y % 8)]); });
}

void paintCrossingsPattern() {
  const auto& dither = kDitherTable[static_cast<std::size_t>(std::clamp(gPaint.foreground, 0, 64))];
  const auto& hatch = kHatchTable[static_cast<std::size_t>(std::clamp(gPaint.pattern, 0, kHatchStyles - 1))];
  paintPairs([&](int a, int y, int b) {
    fillSpanPattern(a, y, b, hatch[static_cast<std::size_t>(y % 32)], dither[static_cast<std::size_t>(y % 8)]);
  });
}

void fillPolygon(std::span<const Point> points) {
  if (points.size() < 2) return;
  clearCrossingLists();
  addEdge(points.back(), points.front());
  for (std::size_t i = 1; i < points.size(); ++i) addEdge(points[i - 1], points[i]);
  paintFill();
}

void fillPolygonSet(std::span<const FlaggedPoint> points) {
  if (points.empty()) return;
  if (points.front().flag >= 2) {
    warn(kGeometryFailed);
    return;
  }
  clearCrossingLists();
  std::size_t first = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const bool closes = points[i].flag >= 2;
    if (!closes && i + 1 < points.size()) addEdge(points[i].p, points[i + 1].p);
    if (closes || i + 1 == points.size()) {
      addEdge(points[i].p, points[first].p);
      if (points.size() - (i + 1) < 3) break;
      first = i + 1;
    }
  }
  paintFill();
}

SegmentOutline thickSegmentOutline(std::int32_t pen, Point a, Point b) {
  int angle = reduceAngle(angleOfVector(b.y - a.y, b.x - a.x) + 900);
  SegmentOutline outline{};
  for (int k = 0; k < 9; ++k) {
    const std::int32_t dx = static_cast<std::int32_t>((std::int64_t{pen} * cosTenths(angle) + 32768) >> 16);
    const std::int32_t dy = static_cast<std::int32_t>((std::int64_t{pen} * sinTenths(angle) + 32768) >> 16);
    outline[static_cast<std::size_t>(k)] = {a.x + dx, a.y + dy};
    outline[static_cast<std::size_t>(9 + k)] = {b.x - dx, b.y - dy};
    angle = reduceAngle(angle + 225);
  }
  return outline;
}

void drawThickSegment(std::int32_t pen, Point a, Point b) {
  const std::int32_t grow = pen / 2 + 1;
  const std::int32_t left = std::min(a.x, b.x) - grow, right = std::max(a.x, b.x) + grow;
  const std::int32_t top = std::min(a.y, b.y) - grow, bottom = std::max(a.y, b.y) + grow;
  if (right < gWindow.left || left >= gWindow.right || bottom < gWindow.top || top >= gWindow.bottom) return;
  const SegmentShape* shape = segmentShape(pen, a, b);
  if (shape && shape->monotone) {
    const int shapeTop = a.y + shape->top;
    const auto* spans = gShapes.spans.data() + shape->at;
    paintSolidRows(std::max(gWindow.top, shapeTop), std::min(gWindow.bottom, shapeTop + shape->rows), [&](int row) {
      const auto& span = spans[row - shapeTop];
      return std::pair{a.x + span[0], a.x + span[1]};
    });
    return;
  }
  const BandWindow saved = gWindow;
  const RasterPaint paint = gPaint;
  gWindow.top = std::max(gWindow.top, top);
  gWindow.bottom = std::min(gWindow.bottom, bottom + 1);
  gPaint.pattern = -1;
  const SegmentOutline outline = thickSegmentOutline(pen, a, b);
  if ((shape || !fillMonotoneOutline(outline)) && !fillSegmentOutline(outline)) fillPolygon(outline);
  gPaint = paint;
  gWindow = saved;
}

void beginDashing(int style, std::int32_t width) {
  gDash.pattern = &kDashPatterns[std::clamp(style, 0, 5)];
  gDash.index = 0;
  gDash.position = 0;
  const bool widthLonger = gConfig.imageWidth >= gConfig.imageLength;
  const std::int32_t extent = widthLonger ? gConfig.imageWidth : gConfig.imageLength;
  const std::int32_t scale = widthLonger ? gTransform.xScaleAbs : gTransform.yScaleAbs;
  std::int32_t pen = roundScaled(width, scale) + 1;
  std::int64_t cycle = std::int64_t{pen} * extent / 200 * gConfig.lineRepeat / 100;
  pen = std::max(pen, 2);
  cycle = std::max<std::int64_t>({cycle, gConfig.minLineScale, kMinDashCycle});
  gDash.pen = pen;
  gDash.cycle = static_cast<std::int32_t>(std::min<std::int64_t>(cycle, 1 << 24));
}

void drawDashedSegment(Point a, Point b) {
  if (!gAttr.transparent) {
    const int foreground = gPaint.foreground;
    gPaint.foreground = gAttr.auxColour;
    drawThickSegment(gDash.pen, a, b);
    gPaint.foreground = foreground;
  }
  const int angle = angleOfVector(b.y - a.y, b.x - a.x);
  std::int32_t lx = b.x - a.x, ly = b.y - a.y;
  rotateByTenths(lx, ly, -angle);
  const std::int64_t length = lx;
  const std::int64_t c = cosTenths(angle), s = sinTenths(angle);
  auto along = [&](std::int64_t fromStart) {
    return Point{static_cast<std::int32_t>(a.x + ((fromStart * c + 16384) >> 15)),
                 static_cast<std::int32_t>(a.y + ((fromStart * s + 16384) >> 15))};
  };
  auto back = [&](std::int64_t fromEnd) {
    return Point{static_cast<std::int32_t>(b.x - ((fromEnd * c + 16384) >> 15)),
                 static_cast<std::int32_t>(b.y - ((fromEnd * s + 16384) >> 15))};
  };
  const DashPattern& pattern = *gDash.pattern;
  std::int64_t rest = length;
  Point reached = a;
  while (rest > 0) {
    if (pattern.count == 0) {
      drawThickSegment(gDash.pen, reached, b);
      return;
    }
    const int boundary = pattern.boundaries[static_cast<std::size_t>(gDash.index)];
    const std::int64_t distance = std::int64_t{gDash.cycle} * (boundary - gDash.position) / 1000;
    if (rest < distance) {
      gDash.position += static_cast<std::int32_t>(rest * 1000 / gDash.cycle);
      if (gDash.index % 2 == 0) drawThickSegment(gDash.pen, reached, b);
      return;
    }
    const bool fromStart = rest > length / 2;
    rest -= distance;
    const Point end = fromStart ? along(length - rest) : back(rest);
    if (gDash.index % 2 == 0) drawThickSegment(gDash.pen, reached, end);
    reached = end;
    ++gDash.index;
    gDash.position = boundary;
    if (boundary == 1000) {
      gDash.index = 0;
      gDash.position = 0;
    }
  }
}

void drawMarkers(std::span<Point> points) {
  vdcListToDevice(points);
  const RasterPaint saved = gPaint;
  gPaint.foreground = gAttr.markerColour;
  gPaint.pattern = -1;
  const MarkerShape& shape = kMarkers[std::clamp(gAttr.markerType, 0, 13)];
  std::int32_t w = roundScaled(gAttr.markerSize, gTransform.xScaleAbs);
  std::int32_t h = roundScaled(gAttr.markerSize, gTransform.yScaleAbs);
  const bool filled = shape.count < 0;
  const int count = std::abs(shape.count);
  std::int32_t pen = 2;
  if (!filled) {
    pen = std::max(h / 15 + 1, 2);
    w -= w / 15;
    h -= h / 15;
  }
  std::array<Point, 17> offsets{};
  for (int i = 0; i < count; ++i) {
    const auto& sp = shape.points[static_cast<std::size_t>(i)];
    offsets[static_cast<std::size_t>(i)] = {static_cast<std::int32_t>((std::int64_t{sp[0]} - 500) * w / 1000),
                                            static_cast<std::int32_t>((std::int64_t{sp[1]} - 500) * h / 1000)};
  }
  for (const Point& at : points) {
    std::array<Point, 17> placed{};
    for (int i = 0; i < count; ++i)
      placed[static_cast<std::size_t>(i)] = {at.x + offsets[static_cast<std::size_t>(i)].x,
                                             at.y + offsets[static_cast<std::size_t>(i)].y};
    if (filled) {
      fillPolygon(std::span<const Point>(placed.data(), static_cast<std::size_t>(count)));
      continue;
    }
    for (int i = 1; i < count; ++i)
      drawThickSegment(pen, placed[static_cast<std::size_t>(i - 1)], placed[static_cast<std::size_t>(i)]);
  }
  gPaint = saved;
}

}  // namespace mfconv
