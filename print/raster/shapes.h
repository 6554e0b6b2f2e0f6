// Shapes of the PCL and raster back ends on the raster target: a document's 8 x 8 fill pattern
// stretched to device dots, the rays of an ellipse's centre, and ellipses and elliptical arcs stepped by
// square roots, as outlines of points or fills of horizontal spans. Everything is drawn with the
// primitives of raster.h, so it lands in the current target with its clip, colour and pattern.
//
// Coordinates are dots relative to the band; `top` is the band's first page row, so that patterns
// stay aligned to the page across bands.
//
// Ellipse geometry of a box x1, y1, x2, y2: cx = x1 + (x2 - x1) / 2, cy = y1 + (y2 - y1) / 2 (truncating),
// a = cx - x1, b = cy - y1. Region 1 steps x = 0, 1, 2, ... with y = sqrt(b^2 - (b^2 / a^2) x^2) while
// x <= a and b^2 x < a^2 y; region 2 steps y from the last y of region 1 (b when it had no step) down to 0
// with x = sqrt(a^2 - (a^2 / b^2) y^2). Each step (dx, dy) is truncated; a zero half-axis gives a
// straight run of steps instead of a division by zero.
//
// Quadrants of a point relative to the centre, y growing downward: 1 lower right (x >= cx, y >= cy),
// 2 lower left, 3 upper right (x >= cx, y < cy), 4 upper left.
#pragma once

#include <array>
#include <cstdint>

#include "print/raster/raster.h"

// Slope of a vertical ray: +kVerticalSlope for a point in quadrant 1 or 4, minus it otherwise.
inline constexpr double kVerticalSlope = 32000.0;
inline constexpr int kVerticalIntercept = 32000;
inline constexpr int kHorizontalCrossing = -32000;

// Kind codes of a quadrant for an arc.
enum ArcQuadrantKind : std::uint16_t {
  kArcBothDescending = 1,  // start and end rays in it, m(start) >= m(end)
  kArcBothAscending = 2,   // start and end rays in it, m(start) < m(end)
  kArcStartOnly = 3,
  kArcEndOnly = 4,
  kArcNeitherOff = 5,
  kArcNeitherOn = 6,
};

using ArcQuadrantWords = std::array<std::uint16_t, 4>;  // index quadrant - 1

// Stretches an 8-byte pattern (bit 7 leftmost) into the raster pattern: each bit repeated sx times
// across, each row sy times down; period 8 sy, width sx bytes, row repeat sy. No pattern, or a factor
// that is not positive, switches the pattern off; factors above kPatternRowBytes are taken as it.
RasterPattern* expandFillPattern(const std::uint8_t* source, int sx, int sy);

// (y - cy) / (x - cx), or +-kVerticalSlope for x = cx by the quadrant.
double raySlope(int cx, int cy, int x, int y, int quadrant);
// cy - slope * cx truncated; kVerticalIntercept for a vertical slope.
int rayIntercept(int cx, int cy, double slope);
// (y - intercept) / slope truncated; kVerticalIntercept for a vertical ray, kHorizontalCrossing for a
// horizontal one.
int rayCrossX(float slope, int y, int intercept);

// Kind codes of the four quadrants into `kinds`; returns the draw flags each quadrant starts with when
// an arc runs counter-clockwise (on the page) from a ray of slope mStart in quadrant qStart to one of
// slope mEnd in qEnd.
const ArcQuadrantWords& arcQuadrants(double mStart, double mEnd, int qStart, int qEnd, ArcQuadrantWords& kinds);

// The part of the box's ellipse counter-clockwise from the ray through (sx, sy) to the ray through
// (ex, ey): mode kRasterFill fills it with spans from the centre column, any other mode sets its points.
void rasterArc(int mode, int x1, int y1, int x2, int y2, int sx, int sy, int ex, int ey, int top);
// The box's ellipse: mode kRasterFill fills it with spans, any other mode sets its points.
void rasterEllipse(int mode, int x1, int y1, int x2, int y2, int top);
