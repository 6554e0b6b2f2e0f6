#include "textart/math/tracers.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "textart/math/program_hooks.h"
#include "textart/math/view_geometry.h"

namespace {

struct QuadrantTrace {
  bool drawn = false;          // the quadrant's draw switch
  bool endCrossed = false;     // crossing of the end ray done
  bool startCrossed = false;   // crossing of the start ray done
  bool hasPrevious = false;    // rotated tracing: a previous point to join from
  PackedPoint previous = 0;
};

struct ArcTraceState {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  BoxRect rotationBox;  // the box's corners in twips
  int cx = 0, cy = 0;
  std::array<QuadrantTrace, 4> quadrants;
  PointXY endRay, startRay;  // relative to the centre
  int endQuadrant = 0, startQuadrant = 0;
  bool endAboveStart = false;
  PointXY endRecord, startRecord;  // record 1 (end ray) and record 2 (start ray), screen pixels
  bool endFound = false, startFound = false;
  bool crossMark = false;
  int rotation = 0;
  const Fixed* sineTable = nullptr;
  PlotFunction plot = nullptr;
};

ArcTraceState arc;

void putPixelHook(int x, int y) {
  if (textArtHooks().putPixel != nullptr) textArtHooks().putPixel(x, y);
}

// Quadrant of a point relative to the centre: 0 upper right, 1 lower right, 2 lower left, 3 upper left.
int quadrantOf(int x, int y) {
  if (x >= 0) return y < 0 ? 0 : 1;
  return y >= 0 ? 2 : 3;
}

// Where the ray from the centre at `angle` (0 up, counterclockwise) meets the box edge, relative to the
// centre. The offsets of the edges are left, right (x) and top, bottom (y).
PointXY rayPoint(int angle, int left, int right, int top, int bottom) {
  angle = normalizeAngle(angle);
  switch (angle) {
    case 0:
    case 360: return {0, static_cast<std::int16_t>(top)};
    case 90: return {static_cast<std::int16_t>(left), 0};
    case 180: return {0, static_cast<std::int16_t>(bottom)};
    case 270: return {static_cast<std::int16_t>(right), 0};
    default: break;
  }
  std::int64_t sa = sinDegrees(angle);
  std::int64_t ca = cosDegrees(angle);
  if (angle <= 45 || angle >= 315) return {static_cast<std::int16_t>(top * sa / ca), static_cast<std::int16_t>(top)};
  if (angle <= 134) return {static_cast<std::int16_t>(left), static_cast<std::int16_t>(left * ca / sa)};
  if (angle <= 225) return {static_cast<std::int16_t>(bottom * sa / ca), static_cast<std::int16_t>(bottom)};
  return {static_cast<std::int16_t>(right), static_cast<std::int16_t>(right * ca / sa)};
}

void drawPointCross(PointXY at) {
  const TextArtHooks& hooks = textArtHooks();
  if (hooks.moveTo != nullptr && hooks.lineTo != nullptr) {
    hooks.moveTo(at.x, at.y - 1);
    hooks.lineTo(at.x, at.y + 1);
    hooks.moveTo(at.x - 1, at.y);
    hooks.lineTo(at.x + 1, at.y);
  }
  arc.endRecord = at;
  arc.startRecord = at;
  arc.crossMark = true;
}

int nextCounterclockwise(int quadrant) { return (quadrant + 3) % 4; }

void setArcSector(PointXY endPoint, PointXY startPoint) {
  for (QuadrantTrace& q : arc.quadrants) q = QuadrantTrace{true};
  PointXY end{static_cast<std::int16_t>(endPoint.x - arc.cx), static_cast<std::int16_t>(endPoint.y - arc.cy)};
  PointXY start{static_cast<std::int16_t>(startPoint.x - arc.cx), static_cast<std::int16_t>(startPoint.y - arc.cy)};
  arc.endQuadrant = quadrantOf(end.x, end.y);
  arc.startQuadrant = quadrantOf(start.x, start.y);
  arc.endAboveStart = endPoint.y < startPoint.y;
  auto sideMiddle = [](int quadrant) {
    return PointXY{static_cast<std::int16_t>(quadrant <= 1 ? arc.x2 : arc.x1), static_cast<std::int16_t>(arc.cy)};
  };
  arc.endRecord = sideMiddle(arc.endQuadrant);
  arc.startRecord = sideMiddle(arc.startQuadrant);
  arc.endRay = end;
  arc.startRay = start;

  if (arc.startQuadrant != arc.endQuadrant) {
    for (int q = nextCounterclockwise(arc.startQuadrant); q != arc.endQuadrant; q = nextCounterclockwise(q)) {
      arc.quadrants[q].drawn = true;
    }
    for (int q = nextCounterclockwise(arc.endQuadrant); q != arc.startQuadrant; q = nextCounterclockwise(q)) {
      arc.quadrants[q].drawn = false;
    }
    // Each quadrant is traced from the vertical axis towards the horizontal one: clockwise in quadrants
    // 0 and 2, counterclockwise in 1 and 3. The switch flips where the trace crosses the ray.
    arc.quadrants[arc.endQuadrant].drawn = arc.endQuadrant % 2 == 1;
    arc.quadrants[arc.startQuadrant].drawn = arc.startQuadrant % 2 == 0;
    return;
  }
  // Same quadrant: the arc stays inside it when the end follows the start counterclockwise (on the
  // screen, y down, that is a negative cross product); otherwise it goes round and comes back.
  std::int32_t cross = static_cast<std::int32_t>(start.x) * end.y - static_cast<std::int32_t>(start.y) * end.x;
  bool inside = cross < 0;
  for (QuadrantTrace& q : arc.quadrants) q.drawn = !inside;
}

PointXY quadrantPoint(int quadrant, int x, int y) {
  switch (quadrant) {
    case 0: return {static_cast<std::int16_t>(x), static_cast<std::int16_t>(-y)};
    case 1: return {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
    case 2: return {static_cast<std::int16_t>(-x), static_cast<std::int16_t>(y)};
    default: return {static_cast<std::int16_t>(-x), static_cast<std::int16_t>(-y)};
  }
}

bool crossesRay(int quadrant, PointXY p, PointXY ray) {
  std::int64_t a = static_cast<std::int64_t>(p.y) * ray.x;
  std::int64_t b = static_cast<std::int64_t>(ray.y) * p.x;
  return quadrant % 2 == 0 ? a > b : a < b;
}

void testArcCrossings(int x, int y) {
  QuadrantTrace& endQ = arc.quadrants[arc.endQuadrant];
  if (!endQ.endCrossed) {
    PointXY p = quadrantPoint(arc.endQuadrant, x, y);
    if (crossesRay(arc.endQuadrant, p, arc.endRay)) {
      arc.endRecord = {static_cast<std::int16_t>(arc.cx + p.x), static_cast<std::int16_t>(arc.cy + p.y)};
      arc.endFound = true;
      endQ.drawn = !endQ.drawn;
      endQ.endCrossed = true;
    }
  }
  QuadrantTrace& startQ = arc.quadrants[arc.startQuadrant];
  if (!startQ.startCrossed) {
    PointXY p = quadrantPoint(arc.startQuadrant, x, y);
    if (crossesRay(arc.startQuadrant, p, arc.startRay)) {
      arc.startRecord = {static_cast<std::int16_t>(arc.cx + p.x), static_cast<std::int16_t>(arc.cy + p.y)};
      arc.startFound = true;
      startQ.drawn = !startQ.drawn;
      startQ.startCrossed = true;
    }
  }
}

void plotOne(int quadrant, int x, int y) {
  QuadrantTrace& q = arc.quadrants[quadrant];
  if (!q.drawn) {
    // A rotated quadrant that stops drawing must not later join across the gap.
    q.hasPrevious = false;
    return;
  }
  if (arc.rotation == 0) {
    arc.plot(x, y);
    return;
  }
  PackedPoint twips = viewToTwipsPoint(screenToPagePoint(packPoint(x, y)));
  PackedPoint turned = rotatePointInBox(pointX(twips), pointY(twips), arc.rotation, arc.rotationBox, arc.sineTable);
  PackedPoint screen = pageToScreenPoint(twipsToViewPoint(turned));
  if (q.hasPrevious) traceLine(q.previous, screen, arc.plot);
  q.previous = screen;
  q.hasPrevious = true;
}

void plotQuadrantPoints(int x, int y) {
  plotOne(1, arc.cx + x, arc.cy + y);
  plotOne(2, arc.cx - x, arc.cy + y);
  plotOne(0, arc.cx + x, arc.cy - y);
  plotOne(3, arc.cx - x, arc.cy - y);
  testArcCrossings(x, y);
}

std::uint16_t rootOf(double value) {
  if (value <= 0) return 0;
  return intSqrt(static_cast<std::uint32_t>(static_cast<std::int64_t>(value)));
}

// Samples a quarter of the ellipse: region 1 steps x while the slope is flatter than 1, region 2 steps
// y down to 0. A box of less than two pixels in width or height gives A or B = 0; its quarter is then a
// straight run along the axis, so nothing divides by zero.
void traceEllipse() {
  const std::int64_t a = (arc.x2 - arc.x1) / 2;
  const std::int64_t b = (arc.y2 - arc.y1) / 2;
  const double a2 = static_cast<double>(a * a);
  const double b2 = static_cast<double>(b * b);
  arc.sineTable = lockSineTable();
  std::int64_t y = b;
  std::int64_t lastX = 0;
  for (std::int64_t x = 0; x <= a; ++x) {
    std::int64_t next = a == 0 ? b : rootOf(static_cast<double>(b * b) - static_cast<double>(x * x) * b2 / a2);
    if (x > 0 && b > 0 && x * b * b >= next * a * a) break;
    y = next;
    lastX = x;
    plotQuadrantPoints(static_cast<int>(x), static_cast<int>(y));
  }
  // Region 2 steps one row at a time; where the curve is flatter than that (the tips of a thin ellipse)
  // the columns between two samples are delivered on the lower row, so the outline has no gaps.
  for (; y >= 0; --y) {
    std::int64_t x = b == 0 ? a : rootOf(static_cast<double>(a * a) - static_cast<double>(y * y) * a2 / b2);
    for (std::int64_t between = lastX + 1; between < x; ++between) {
      plotQuadrantPoints(static_cast<int>(between), static_cast<int>(y));
    }
    plotQuadrantPoints(static_cast<int>(x), static_cast<int>(y));
    lastX = std::max(lastX, x);
  }
  unlockSineTable();
}

void traceArcBetween(PointXY endPoint, PointXY startPoint) {
  arc.rotationBox = {};
  PackedPoint c1 = viewToTwipsPoint(screenToPagePoint(packPoint(arc.x1, arc.y1)));
  PackedPoint c2 = viewToTwipsPoint(screenToPagePoint(packPoint(arc.x2, arc.y2)));
  arc.rotationBox = {pointX(c1), pointY(c1), pointX(c2), pointY(c2)};
  arc.endFound = false;
  arc.startFound = false;
  arc.cx = arc.x1 + (arc.x2 - arc.x1) / 2;
  arc.cy = arc.y1 + (arc.y2 - arc.y1) / 2;
  setArcSector(endPoint, startPoint);
  traceEllipse();
}

}  // namespace

bool lastArcWasCrossMark() { return arc.crossMark; }

void traceArc(PackedPoint corner1, PackedPoint corner2, PackedPoint angles, int rotation, PlotFunction plot) {
  arc.x1 = pointX(corner1);
  arc.y1 = pointY(corner1);
  arc.x2 = pointX(corner2);
  arc.y2 = pointY(corner2);
  arc.plot = plot;
  arc.rotation = rotation % 360;
  arc.crossMark = false;
  const int start = normalizeAngle(pointX(angles));
  const int end = normalizeAngle(pointY(angles));

  const int w = arc.x2 - arc.x1 + 1;
  const int h = arc.y2 - arc.y1 + 1;
  const int cx = arc.x1 + w / 2;
  const int cy = arc.y1 + h / 2;
  const int left = arc.x1 - cx;
  const int right = arc.x2 - cx;
  const int top = -(h / 2);
  const int bottom = arc.y2 - cy;
  PointXY startPoint = rayPoint(start, left, right, top, bottom);
  PointXY endPoint = rayPoint(end, left, right, top, bottom);
  startPoint = {static_cast<std::int16_t>(startPoint.x + cx), static_cast<std::int16_t>(startPoint.y + cy)};
  endPoint = {static_cast<std::int16_t>(endPoint.x + cx), static_cast<std::int16_t>(endPoint.y + cy)};

  const bool overTop = start >= 271 && start <= 359 && end >= 1 && end <= 89;
  const bool overBottom = start >= 91 && start <= 179 && end >= 181 && end <= 269;
  if ((overTop || overBottom) && std::abs(startPoint.x - endPoint.x) <= 2 && startPoint.y == endPoint.y) {
    drawPointCross(startPoint);
    return;
  }
  traceArcBetween(endPoint, startPoint);
}

void drawArcPixels(PackedPoint corner1, PackedPoint corner2, PackedPoint angles, int rotation) {
  traceArc(corner1, corner2, angles, rotation, putPixelHook);
}

void getArcEndPoints(PointXY& endRayPoint, PointXY& startRayPoint) {
  endRayPoint = arc.endRecord;
  startRayPoint = arc.startRecord;
}

void traceLine(PackedPoint point1, PackedPoint point2, PlotFunction plot) {
  int x = pointX(point1);
  int y = pointY(point1);
  const int x2 = pointX(point2);
  const int y2 = pointY(point2);
  plot(x, y);
  plot(x2, y2);
  const int dx = x2 - x;
  const int dy = y2 - y;
  const int stepX = dx < 0 ? -1 : 1;
  const int stepY = dy < 0 ? -1 : 1;
  const bool alongX = std::abs(dx) >= std::abs(dy);
  const int major = alongX ? std::abs(dx) : std::abs(dy);
  const int minor = alongX ? std::abs(dy) : std::abs(dx);
  int d = 2 * minor - major;
  for (int i = 0; i < major; ++i) {
    plot(x, y);
    if (d < 0) {
      if (alongX) x += stepX; else y += stepY;
      d += 2 * minor;
    } else {
      x += stepX;
      y += stepY;
      d += 2 * minor - 2 * major;
    }
  }
}
