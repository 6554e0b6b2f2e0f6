// Integer geometry of the converter: angles in tenths of a degree, sines and cosines as unit values
// (32767 = 1.0) from a small table, the fitted and centred transform from VDC to device pixels, and
// circles, arcs and ellipses as polylines.
#pragma once

#include <cstdint>
#include <span>

namespace mfconv {

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const Point&) const = default;
};

struct DeviceTransform {
  std::int32_t xScale = 65536;  // 16.16 device pixels per VDC unit, negative for a flipped axis
  std::int32_t yScale = -65536;
  std::int32_t xScaleAbs = 65536;
  std::int32_t yScaleAbs = 65536;
  std::int32_t xOffset = 0;  // whole device pixels; the band cycle moves them
  std::int32_t yOffset = 0;
  int deviceWidth1 = 2249;   // IMAGEWIDTH - 1 and IMAGELENGTH - 1 as configured
  int deviceLength1 = 2249;
  int xResolution = 300;
  int yResolution = 300;
};

extern DeviceTransform gTransform;

int atanTenths(std::int32_t n, std::int32_t d);
int angleOfVector(std::int32_t y, std::int32_t x);
int sinTenths(int angle);
int cosTenths(int angle);
bool absNotLess(std::int32_t a, std::int32_t b);
void rotateByTenths(std::int32_t& x, std::int32_t& y, int angle);
std::int32_t mulWide(std::int32_t a, std::int32_t b);
std::int32_t mulDiv(std::int32_t a, std::int32_t b, std::int32_t c);

// Fits the extent into the configured device extent (gTransform's device fields and resolutions must be
// set) and centres it. False, with nothing changed, for an extent of no width or no height.
bool setupPictureScaling(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
Point vdcToDevice(std::int32_t x, std::int32_t y);
void vdcListToDevice(std::span<Point> points);

// Centre and radius of the circle through three points; false for points on one line.
bool arcCentreFromThreePoints(Point p1, Point p2, Point p3, Point& centre, std::int32_t& radius);
// Semi-axes and rotation of an ellipse from two conjugate semi-diameters; false when they are parallel
// or of no length.
bool ellipseAxesFromConjugates(Point u, Point v, std::int32_t& rx, std::int32_t& ry, int& rotation);

inline constexpr int kCloseOpen = -1;
inline constexpr int kClosePie = 0;
inline constexpr int kCloseChord = 1;
inline constexpr int kCloseFull = 2;

// Writes the arc's points into `out` (at most out.size()); returns the count.
int arcToPolyline(Point centre, std::int32_t rx, std::int32_t ry, int rotation, int start, int end, int close,
                  int step, std::span<Point> out);

}  // namespace mfconv
