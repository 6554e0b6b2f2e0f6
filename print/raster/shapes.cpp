// Fill-pattern expansion, rays, ellipses and elliptical arcs.
#include "print/raster/shapes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

// Truncation toward zero that stays defined for any double.
int truncToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

bool isVertical(double slope) { return slope == kVerticalSlope || slope == -kVerticalSlope; }

struct EllipseGeometry {
  int cx = 0;
  int cy = 0;
  int a = 0;
  int b = 0;
};

EllipseGeometry ellipseGeometry(int x1, int y1, int x2, int y2) {
  EllipseGeometry g;
  g.cx = x1 + (x2 - x1) / 2;
  g.cy = y1 + (y2 - y1) / 2;
  g.a = g.cx - x1;
  g.b = g.cy - y1;
  return g;
}

// Hands every step (dx, dy) of the two regions to `step`.
template <typename Step>
void stepEllipse(int a, int b, Step&& step) {
  const double a2 = static_cast<double>(a) * a;
  const double b2 = static_cast<double>(b) * b;
  int lastY = b;
  for (int x = 0; x <= a; ++x) {
    // a > 0 here whenever the loop goes on past the test below, so b2 / a2 is defined.
    const double y = x == 0 ? static_cast<double>(b) : std::sqrt(std::max(0.0, b2 - (b2 / a2) * x * x));
    if (!(b2 * x < a2 * y)) break;
    lastY = truncToInt(y);
    step(x, lastY);
  }
  for (int y = lastY; y >= 0; --y) {
    const double x = y == 0 ? std::sqrt(a2) : std::sqrt(std::max(0.0, a2 - (a2 / b2) * y * y));
    step(truncToInt(x), y);
  }
}

// A span on one row, its pattern phase at its left end and the band's page row.
void patternSpan(int xa, int xb, int row, int top) {
  rasterSetPatternPhase(std::min(xa, xb), row + top);
  rasterLine(xa, row, xb, row);
}

int quadrantOf(int cx, int cy, int x, int y) {
  if (y >= cy) return x >= cx ? 1 : 2;
  return x >= cx ? 3 : 4;
}

// A coordinate 1 to 4 dots from the centre line moves to 5 dots from it, on its own side.
int awayFromCentre(int value, int centre) {
  const int offset = value - centre;
  if (offset == 0 || std::abs(offset) > 4) return value;
  return centre + (offset > 0 ? 5 : -5);
}

struct Ray {
  int quadrant = 1;
  double slope = 0;
  int intercept = 0;
};

struct ArcState {
  ArcQuadrantWords drawFlags{};
  ArcQuadrantWords kinds{};
  ArcQuadrantWords crossings{};
  bool startCrossed = false;
  bool endCrossed = false;
};

ArcState arc;

// The ellipse point of step (dx, dy) in a quadrant.
int pointX(int quadrant, int cx, int dx) { return quadrant == 1 || quadrant == 3 ? cx + dx : cx - dx; }
int pointY(int quadrant, int cy, int dy) { return quadrant <= 2 ? cy + dy : cy - dy; }

// At the first step whose point lies beyond the ray, the ray's quadrant flips its draw flag and counts
// one crossing. Quadrants 1 and 4 are stepped toward smaller slopes, 2 and 3 toward larger ones.
void testCrossing(const Ray& ray, bool& crossed, int cx, int cy, int dx, int dy) {
  if (crossed) return;
  const int q = ray.quadrant;
  const double slope = raySlope(cx, cy, pointX(q, cx, dx), pointY(q, cy, dy), q);
  const bool beyond = (q == 1 || q == 4) ? slope < ray.slope : slope > ray.slope;
  if (!beyond) return;
  crossed = true;
  arc.drawFlags[q - 1] ^= 1;
  ++arc.crossings[q - 1];
}

// Where a ray crosses a row: the centre column for a vertical ray, the ellipse edge for a horizontal one.
// The truncated intercept can put a slanted ray's crossing a dot beyond the edge; it is kept between the
// centre column and the edge so that a sector never leaves its ellipse.
int crossingOnRow(const Ray& ray, int row, int cx, int edge) {
  if (isVertical(ray.slope)) return cx;
  if (ray.slope == 0) return edge;
  const int x = rayCrossX(static_cast<float>(ray.slope), row, ray.intercept);
  return std::clamp(x, std::min(cx, edge), std::max(cx, edge));
}

// The spans of one quadrant's row by its kind and its crossings so far. In quadrants 1 and 4 the
// stepping meets the start ray first, in 2 and 3 the end ray.
void quadrantSpans(int q, int cx, int edge, int xs, int xe, int row, int top) {
  const bool startFirst = q == 1 || q == 4;
  const int c = arc.crossings[q - 1];
  switch (arc.kinds[q - 1]) {
    case kArcNeitherOn:
      patternSpan(cx, edge, row, top);
      return;
    case kArcStartOnly:
      if (c == 0 && !startFirst) patternSpan(cx, edge, row, top);
      if (c == 1) startFirst ? patternSpan(xs, edge, row, top) : patternSpan(cx, xs, row, top);
      return;
    case kArcEndOnly:
      if (c == 0 && startFirst) patternSpan(cx, edge, row, top);
      if (c == 1) startFirst ? patternSpan(cx, xe, row, top) : patternSpan(xe, edge, row, top);
      return;
    case kArcBothDescending:
      if (c == 1) startFirst ? patternSpan(xs, edge, row, top) : patternSpan(xe, edge, row, top);
      if (c == 2) patternSpan(xs, xe, row, top);
      return;
    case kArcBothAscending:
      if (c == 0) patternSpan(cx, edge, row, top);
      if (c == 1) startFirst ? patternSpan(cx, xe, row, top) : patternSpan(cx, xs, row, top);
      if (c == 2) {
        patternSpan(cx, startFirst ? xe : xs, row, top);
        patternSpan(startFirst ? xs : xe, edge, row, top);
      }
      return;
    default:
      return;
  }
}

}  // namespace

RasterPattern* expandFillPattern(const std::uint8_t* source, int sx, int sy) {
  RasterPattern* pattern = rasterPattern();
  if (source == nullptr || sx <= 0 || sy <= 0) {
    pattern->period = 0;
    pattern->width = 0;
    pattern->rowRepeat = 0;
    return pattern;
  }
  sx = std::min(sx, kPatternRowBytes);
  sy = std::min(sy, kPatternRowBytes);
  pattern->bytes.fill(0);
  for (int row = 0; row < kPatternRows; ++row) {
    std::uint8_t* out = &pattern->bytes[static_cast<std::size_t>(row) * kPatternRowBytes];
    int bit = 0;
    for (int sourceBit = 7; sourceBit >= 0; --sourceBit) {
      const bool set = (source[row] >> sourceBit) & 1;
      for (int i = 0; i < sx; ++i, ++bit) {
        if (set) out[bit / 8] = static_cast<std::uint8_t>(out[bit / 8] | (0x80 >> (bit % 8)));
      }
    }
  }
  pattern->period = static_cast<std::uint16_t>(8 * sy);
  pattern->width = static_cast<std::uint16_t>(sx);
  pattern->rowRepeat = static_cast<std::uint16_t>(sy);
  return pattern;
}

double raySlope(int cx, int cy, int x, int y, int quadrant) {
  if (x == cx) return quadrant == 1 || quadrant == 4 ? kVerticalSlope : -kVerticalSlope;
  return static_cast<double>(y - cy) / static_cast<double>(x - cx);
}

int rayIntercept(int cx, int cy, double slope) {
  if (isVertical(slope)) return kVerticalIntercept;
  return truncToInt(cy - slope * cx);
}

int rayCrossX(float slope, int y, int intercept) {
  if (slope == static_cast<float>(kVerticalSlope) || slope == -static_cast<float>(kVerticalSlope)) {
    return kVerticalIntercept;
  }
  if (slope == 0.0f) return kHorizontalCrossing;
  return truncToInt(static_cast<float>(y - intercept) / slope);
}

const ArcQuadrantWords& arcQuadrants(double mStart, double mEnd, int qStart, int qEnd, ArcQuadrantWords& kinds) {
  ArcQuadrantWords& flags = arc.drawFlags;
  if (qStart == qEnd) {
    const bool on = (qStart == 2 || qStart == 3) ? mStart <= mEnd : mEnd > mStart;
    flags.fill(on ? 1 : 0);
  } else {
    // Each flag says whether the arc covers the quadrant's point on the vertical axis, where its
    // stepping begins (counter-clockwise on the page the quadrants follow 3, 4, 2, 1).
    const int pair = qStart * 10 + qEnd;
    switch (pair) {
      case 12: case 14: case 32: case 34: flags = {0, 0, 1, 1}; break;
      case 21: case 41: case 23: case 43: flags = {1, 1, 0, 0}; break;
      case 31: case 24: flags = {1, 1, 1, 1}; break;
      default: flags = {0, 0, 0, 0}; break;  // 13 and 42
    }
  }
  for (int q = 1; q <= 4; ++q) {
    std::uint16_t kind;
    if (q == qStart && q == qEnd) {
      kind = mStart >= mEnd ? kArcBothDescending : kArcBothAscending;
    } else if (q == qStart) {
      kind = kArcStartOnly;
    } else if (q == qEnd) {
      kind = kArcEndOnly;
    } else {
      kind = flags[q - 1] != 0 ? kArcNeitherOn : kArcNeitherOff;
    }
    kinds[q - 1] = kind;
  }
  return flags;
}

void rasterArc(int mode, int x1, int y1, int x2, int y2, int sx, int sy, int ex, int ey, int top) {
  // No y is negative while stepping; the shift is taken off again when plotting.
  const int shift = std::max({0, -y1, -y2, -sy, -ey});
  y1 += shift;
  y2 += shift;
  sy += shift;
  ey += shift;
  const EllipseGeometry g = ellipseGeometry(x1, y1, x2, y2);
  sx = awayFromCentre(sx, g.cx);
  ex = awayFromCentre(ex, g.cx);
  sy = awayFromCentre(sy, g.cy);
  ey = awayFromCentre(ey, g.cy);

  Ray start;
  start.quadrant = quadrantOf(g.cx, g.cy, sx, sy);
  start.slope = raySlope(g.cx, g.cy, sx, sy, start.quadrant);
  start.intercept = rayIntercept(g.cx, g.cy, start.slope);
  Ray end;
  end.quadrant = quadrantOf(g.cx, g.cy, ex, ey);
  end.slope = raySlope(g.cx, g.cy, ex, ey, end.quadrant);
  end.intercept = rayIntercept(g.cx, g.cy, end.slope);

  arcQuadrants(start.slope, end.slope, start.quadrant, end.quadrant, arc.kinds);
  arc.crossings = {0, 0, 0, 0};
  arc.startCrossed = false;
  arc.endCrossed = false;

  const bool fill = mode == kRasterFill;
  stepEllipse(g.a, g.b, [&](int dx, int dy) {
    testCrossing(start, arc.startCrossed, g.cx, g.cy, dx, dy);
    testCrossing(end, arc.endCrossed, g.cx, g.cy, dx, dy);
    for (int q = 1; q <= 4; ++q) {
      const int row = pointY(q, g.cy, dy);
      const int edge = pointX(q, g.cx, dx);
      if (!fill) {
        if (arc.drawFlags[q - 1] != 0) rasterSetPixel(edge, row - shift);
        continue;
      }
      const int xs = crossingOnRow(start, row, g.cx, edge);
      const int xe = crossingOnRow(end, row, g.cx, edge);
      quadrantSpans(q, g.cx, edge, xs, xe, row - shift, top);
    }
  });
}

void rasterEllipse(int mode, int x1, int y1, int x2, int y2, int top) {
  const EllipseGeometry g = ellipseGeometry(x1, y1, x2, y2);
  if (mode != kRasterFill) {
    stepEllipse(g.a, g.b, [&](int dx, int dy) {
      rasterSetPixel(g.cx - dx, g.cy + dy);
      rasterSetPixel(g.cx + dx, g.cy + dy);
      rasterSetPixel(g.cx - dx, g.cy - dy);
      rasterSetPixel(g.cx + dx, g.cy - dy);
    });
    return;
  }
  // Spans on one row agree wherever they overlap (the pattern keeps to the byte grid), so of the steps
  // that share a row only the widest is drawn.
  int pendingX = -1;
  int pendingY = 0;
  auto flush = [&] {
    if (pendingX < 0) return;
    patternSpan(g.cx - pendingX, g.cx + pendingX, g.cy + pendingY, top);
    if (pendingY != 0) patternSpan(g.cx - pendingX, g.cx + pendingX, g.cy - pendingY, top);
  };
  stepEllipse(g.a, g.b, [&](int dx, int dy) {
    if (pendingX >= 0 && dy == pendingY) {
      pendingX = std::max(pendingX, dx);
      return;
    }
    flush();
    pendingX = dx;
    pendingY = dy;
  });
  flush();
}
