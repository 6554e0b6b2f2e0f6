// Angles, the picture transform and the generation of arcs.
#include "cgmconv/converter/geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace mfconv {

DeviceTransform gTransform;

namespace {

struct TableStep {
  std::int32_t base;
  std::int32_t slope;
};

// Arctangent in 1/16 of a tenth of a degree over eight ratio segments i/8 .. (i+1)/8.
constexpr TableStep kAtan[8] = {{0, 1140},    {1140, 1106}, {2251, 1043}, {3297, 961},
                                {4259, 871},  {5130, 778},  {5907, 691},  {6595, 610}};

// Sine of 0, 5, ... 85 degrees with the step to the next entry, unit values.
constexpr TableStep kSine[18] = {{0, 2856},     {2858, 2834},  {5693, 2791},  {8485, 2726},  {11212, 2641},
                                 {13854, 2536}, {16391, 2411}, {18803, 2268}, {21071, 2107}, {23180, 1932},
                                 {25112, 1740}, {26853, 1536}, {28390, 1320}, {29710, 1094}, {30805, 859},
                                 {31665, 619},  {32285, 373},  {32659, 125}};

// Rounded a / 65536 for 16.16 values of either sign.
std::int64_t roundFixed(std::int64_t v) { return (v + 32768) >> 16; }

// Keeps device values far from the limits of 32-bit arithmetic further down.
std::int32_t clampDevice(std::int64_t v) {
  constexpr std::int64_t kLimit = 1 << 28;
  return static_cast<std::int32_t>(std::clamp(v, -kLimit, kLimit));
}

int reduceAngle(int a) {
  a %= 3600;
  return a < 0 ? a + 3600 : a;
}

std::int64_t roundedDivide(std::int64_t num, std::int64_t den) {
  if (den < 0) {
    num = -num;
    den = -den;
  }
  return num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
}

}  // namespace

int atanTenths(std::int32_t n, std::int32_t d) {
  if (d <= 0 || n <= 0) return 0;
  if (n >= d) return 450;
  const std::int32_t q = static_cast<std::int32_t>((std::int64_t{n} * 65536) / d);
  const int i = q >> 13;
  const std::int32_t f = q & 8191;
  return (kAtan[i].base + ((kAtan[i].slope * f) >> 13) + 8) >> 4;
}

int angleOfVector(std::int32_t y, std::int32_t x) {
  if (x == 0) return y == 0 ? 0 : (y > 0 ? 900 : 2700);
  const std::int32_t ax = std::abs(x);
  const std::int32_t ay = std::abs(y);
  if (x > 0 && y >= 0) return ay > ax ? 900 - atanTenths(ax, ay) : atanTenths(ay, ax);
  if (x < 0 && y >= 0) return ay > ax ? 900 + atanTenths(ax, ay) : 1800 - atanTenths(ay, ax);
  if (x < 0) return ay > ax ? 2700 - atanTenths(ax, ay) : 1800 + atanTenths(ay, ax);
  return ay > ax ? 2700 + atanTenths(ax, ay) : 3600 - atanTenths(ay, ax);
}

namespace {

int computeSinTenths(int a) {
  const unsigned quadrant = static_cast<unsigned>(a) / 900;
  int b = 0;
  bool negative = false;
  switch (quadrant) {
    case 0: b = a; break;
    case 1: b = 1800 - a; break;
    case 2: b = a - 1800; negative = true; break;
    case 3: b = 3600 - a; negative = true; break;
    case 4: b = a - 3600; break;
    default: return 0;
  }
  const std::int32_t p = b * 1311;
  const int index = p >> 16;
  const std::int32_t fraction = p & 65535;
  int value = 32767;
  if (index < 18)
    value = std::min<std::int32_t>(32767, kSine[index].base + ((kSine[index].slope * fraction) >> 16));
  return negative ? -value : value;
}

// Every segment of a thick line asks for 18 sines: the whole turn once, from the function itself.
const std::array<std::int16_t, 3600> kSineTable = [] {
  std::array<std::int16_t, 3600> t{};
  for (int a = 0; a < 3600; ++a) t[static_cast<std::size_t>(a)] = static_cast<std::int16_t>(computeSinTenths(a));
  return t;
}();

}  // namespace

int sinTenths(int a) {
  if (a >= 0 && a < 3600) return kSineTable[static_cast<std::size_t>(a)];
  return computeSinTenths(a);
}

int cosTenths(int a) {
  a += 900;
  if (a >= 3600) a -= 3600;
  return sinTenths(a);
}

bool absNotLess(std::int32_t a, std::int32_t b) { return std::abs(std::int64_t{a}) >= std::abs(std::int64_t{b}); }

void rotateByTenths(std::int32_t& x, std::int32_t& y, int angle) {
  angle = reduceAngle(angle);
  const std::int64_t s = sinTenths(angle);
  const std::int64_t c = cosTenths(angle);
  const std::int64_t nx = (x * c - y * s + 16384) >> 15;
  const std::int64_t ny = (x * s + y * c + 16384) >> 15;
  x = clampDevice(nx);
  y = clampDevice(ny);
}

std::int32_t mulWide(std::int32_t a, std::int32_t b) { return a * b; }

std::int32_t mulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
  if (c == 0) return 0;
  return static_cast<std::int32_t>(std::int64_t{a} * b / c);
}

bool setupPictureScaling(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  std::int64_t dx = std::int64_t{x2} - x1;
  std::int64_t dy = std::int64_t{y1} - y2;
  if (dx == 0 || dy == 0) return false;
  const bool flipX = dx < 0;
  const bool flipY = dy < 0;
  dx = std::abs(dx);
  dy = std::abs(dy);
  DeviceTransform& t = gTransform;
  const std::int64_t w1 = t.deviceWidth1;
  const std::int64_t l1 = t.deviceLength1;
  const std::int64_t xres = t.xResolution;
  const std::int64_t yres = t.yResolution;

  const std::int64_t half = dy / 2;
  const std::int64_t pictureAspect = half ? dx * 32768 / half : dx * 65536;
  const std::int64_t deviceAspect = (yres * 65536 / xres) * w1 / l1;
  std::int64_t xs = 0;
  std::int64_t ys = 0;
  if (pictureAspect < deviceAspect) {
    ys = (l1 - 1) * 65536 / dy;
    xs = ys * xres / yres;
    if (roundFixed(dx * xs) > w1 - 1) xs = (w1 - 1) * 65536 / dx;
  } else {
    xs = (w1 - 1) * 65536 / dx;
    ys = xs * yres / xres;
    if (roundFixed(dy * ys) > l1 - 1) ys = (l1 - 1) * 65536 / dy;
  }
  xs = std::max<std::int64_t>(xs, 1);
  ys = std::max<std::int64_t>(ys, 1);
  t.xScaleAbs = static_cast<std::int32_t>(xs);
  t.yScaleAbs = static_cast<std::int32_t>(ys);
  if (flipX) xs = -xs;
  if (flipY) ys = -ys;
  t.xScale = static_cast<std::int32_t>(xs);
  t.yScale = static_cast<std::int32_t>(ys);
  const std::int64_t sdx = std::int64_t{x2} - x1;
  const std::int64_t sdy = std::int64_t{y1} - y2;
  t.xOffset = clampDevice(roundFixed((w1 * 65536 - sdx * xs) / 2 - x1 * xs));
  t.yOffset = clampDevice(roundFixed((l1 * 65536 - sdy * ys) / 2 - y2 * ys));
  return true;
}

Point vdcToDevice(std::int32_t x, std::int32_t y) {
  const DeviceTransform& t = gTransform;
  return {clampDevice(((std::int64_t{x} * t.xScale) >> 16) + t.xOffset),
          clampDevice(((std::int64_t{y} * t.yScale) >> 16) + t.yOffset)};
}

void vdcListToDevice(std::span<Point> points) {
  for (Point& p : points) p = vdcToDevice(p.x, p.y);
}

bool arcCentreFromThreePoints(Point p1, Point p2, Point p3, Point& centre, std::int32_t& radius) {
  const int a1 = reduceAngle(angleOfVector(p2.y - p1.y, p2.x - p1.x) + 900);
  const int a2 = reduceAngle(angleOfVector(p3.y - p2.y, p3.x - p2.x) + 900);
  const int d = a2 - a1;
  if (d >= -4 && d <= 4) return false;
  if ((d > 1795 && d < 1805) || (d >= -1804 && d < -1795)) {
    centre = {static_cast<std::int32_t>((std::int64_t{p1.x} + 2 * std::int64_t{p2.x} + p3.x) / 4),
              static_cast<std::int32_t>((std::int64_t{p1.y} + 2 * std::int64_t{p2.y} + p3.y) / 4)};
  } else {
    // The two perpendicular bisectors M1 + t (c1, s1) and M2 + u (c2, s2) meet at the centre.
    const std::int64_t m1x = (std::int64_t{p1.x} + p2.x) / 2, m1y = (std::int64_t{p1.y} + p2.y) / 2;
    const std::int64_t m2x = (std::int64_t{p2.x} + p3.x) / 2, m2y = (std::int64_t{p2.y} + p3.y) / 2;
    const std::int64_t c1 = cosTenths(a1), s1 = sinTenths(a1), c2 = cosTenths(a2), s2 = sinTenths(a2);
    const std::int64_t den = c1 * s2 - s1 * c2;
    if (den == 0) return false;
    const std::int64_t num = (m2x - m1x) * s2 - (m2y - m1y) * c2;
    centre = {clampDevice(m1x + roundedDivide(num * c1, den)), clampDevice(m1y + roundedDivide(num * s1, den))};
  }
  std::int32_t rx = p1.x - centre.x;
  std::int32_t ry = p1.y - centre.y;
  rotateByTenths(rx, ry, -angleOfVector(ry, rx));
  radius = rx;
  return radius > 0;
}

bool ellipseAxesFromConjugates(Point u, Point v, std::int32_t& rx, std::int32_t& ry, int& rotation) {
  if ((u.x == 0 && u.y == 0) || (v.x == 0 && v.y == 0)) return false;
  const int a = angleOfVector(u.y, u.x);
  const int b = angleOfVector(v.y, v.x);
  int d = b - a;
  if (d < 0) d += 3600;
  if ((d > 894 && d < 906) || (d > 2694 && d <= 2705)) {
    std::int32_t ux = u.x, uy = u.y, vx = v.x, vy = v.y;
    rotateByTenths(ux, uy, -a);
    rotateByTenths(vx, vy, -a);
    rotation = a;
    rx = std::abs(ux);
    ry = std::abs(vy);
    return rx > 0 && ry > 0;
  }
  const double cross = double(u.x) * v.y - double(u.y) * v.x;
  if (std::abs(cross) < 1e-9) return false;
  // Rytz's construction: D is the midpoint of v and u turned by -90 degrees; the circle about D through
  // the centre cuts the line through v and D in A and B, which give the axis directions, and the
  // distances from v to B and A are the semi-axes along them.
  const double px = u.y, py = -double(u.x);
  const double dx = (v.x + px) / 2, dy = (v.y + py) / 2;
  const double dr = std::hypot(dx, dy);
  const double lx = v.x - dx, ly = v.y - dy;
  const double ll = std::hypot(lx, ly);
  if (ll < 1e-9 || dr < 1e-9) return false;
  const double ax = dx + lx / ll * dr, ay = dy + ly / ll * dr;
  const double bx = dx - lx / ll * dr, by = dy - ly / ll * dr;
  const double alongA = std::hypot(v.x - bx, v.y - by);
  const double alongB = std::hypot(v.x - ax, v.y - ay);
  if (std::hypot(ax, ay) < 1e-9) return false;
  rotation = angleOfVector(static_cast<std::int32_t>(std::lround(ay * 64)), static_cast<std::int32_t>(std::lround(ax * 64)));
  rx = static_cast<std::int32_t>(std::lround(alongA));
  ry = static_cast<std::int32_t>(std::lround(alongB));
  return rx > 0 && ry > 0;
}

int arcToPolyline(Point centre, std::int32_t rx, std::int32_t ry, int rotation, int start, int end, int close,
                  int step, std::span<Point> out) {
  step = std::max(step, 25);
  int span = end - start;
  if (span < 0) span += 3600;
  const bool small = span >= 1 && span <= 99;
  const bool full = span == 0 || span > 3500;
  start = reduceAngle(start - rotation);
  end = reduceAngle(end - rotation);
  if (start != end) {
    auto parameter = [&](int t) {
      const std::int32_t x = static_cast<std::int32_t>((std::int64_t{ry} * cosTenths(t) + 16384) >> 15);
      const std::int32_t y = static_cast<std::int32_t>((std::int64_t{rx} * sinTenths(t) + 16384) >> 15);
      return reduceAngle(angleOfVector(y, x));
    };
    start = parameter(start);
    end = parameter(end);
  }
  int s = end - start;
  if (s < 0) s += 3600;
  if (small && (s == 0 || s > 1800)) {
    end = reduceAngle(start + 5);
    start = reduceAngle(start - 5);
  } else if (full && s < 1800) {
    start = end;
  }

  const std::size_t limit = out.size();
  std::size_t count = 0;
  auto pointAt = [&](int t) {
    std::int32_t x = static_cast<std::int32_t>((std::int64_t{rx} * cosTenths(t)) >> 15);
    std::int32_t y = static_cast<std::int32_t>((std::int64_t{ry} * sinTenths(t)) >> 15);
    rotateByTenths(x, y, rotation);
    return Point{clampDevice(std::int64_t{x} + centre.x), clampDevice(std::int64_t{y} + centre.y)};
  };
  if (limit == 0) return 0;
  out[count++] = pointAt(start);
  bool wrapped = start < end;  // with start >= end the end is reached only after the wrap
  for (int t = start + step; count < limit; t += step) {
    if (t >= 3600) {
      t -= 3600;
      wrapped = true;
    }
    if (wrapped && t >= end) {
      out[count++] = pointAt(end);
      break;
    }
    out[count++] = pointAt(t);
  }
  const Point first = out[0];
  if (close == kClosePie) {
    if (count < limit) out[count++] = centre;
    if (count < limit) out[count++] = first;
  } else if (close == kCloseChord) {
    if (count < limit) out[count++] = first;
  }
  return static_cast<int>(count);
}

}  // namespace mfconv
