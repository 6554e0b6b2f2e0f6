#include "textart/math/fixed_point.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "foundation/resources/resource_file.h"

namespace {

using TrigTable = std::array<Fixed, kSineTableEntries>;

TrigTable roundedTable(bool cosine) {
  TrigTable table{};
  for (int d = 0; d < kSineTableEntries; ++d) {
    double radians = d * 3.14159265358979323846 / 180.0;
    table[d] = static_cast<Fixed>(std::lround((cosine ? std::cos(radians) : std::sin(radians)) * kFixedOne));
  }
  return table;
}

// The tables start as the values the shipped resources hold, so that the geometry also works before a
// resource file is read; installShapeTables replaces them with the resources' own values.
TrigTable& sineTable() {
  static TrigTable table = roundedTable(false);
  return table;
}

TrigTable& cosineTable() {
  static TrigTable table = roundedTable(true);
  return table;
}

struct ShapeTables {
  Handle sine = kNoHandle;
  Handle cosine = kNoHandle;
  Handle polygons = kNoHandle;
};
ShapeTables shapeTables;

// Reads the entries of a trig table body (a head word, then 361 little-endian int32) into `table`;
// a body too short to hold them leaves the table as it is.
void readTrigBody(Handle body, TrigTable& table) {
  if (body == kNoHandle || globalSize(body) < 2 + 4 * kSineTableEntries) return;
  auto* bytes = static_cast<const std::uint8_t*>(globalLock(body));
  if (bytes == nullptr) return;
  for (int d = 0; d < kSineTableEntries; ++d) {
    const std::uint8_t* p = bytes + 2 + 4 * d;
    table[d] = static_cast<Fixed>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24);
  }
  globalUnlock(body);
}

std::array<std::uint16_t, 4> productBuffer;
DirectionVector direction;
BoxRect accumulated;
bool accumulatorEmpty = true;

std::int16_t boxCentre(int low, int high) { return static_cast<std::int16_t>((high - low) / 2 + low); }

PackedPoint rotateAbout(int x, int y, const FixedMatrix& matrix, int cx, int cy) {
  PointXY turned;
  transformPoint(matrix, x - cx, y - cy, turned);
  return packPoint(turned.x + cx, turned.y + cy);
}

std::int16_t mapAxis(int value, int sourceLow, int sourceHigh, int targetLow, int targetHigh) {
  std::int64_t sourceSize = sourceHigh - sourceLow + 1;
  std::int64_t targetSize = targetHigh - targetLow + 1;
  if (sourceSize == 0) return static_cast<std::int16_t>(targetLow);
  return static_cast<std::int16_t>((value - sourceLow) * targetSize / sourceSize + targetLow);
}

}  // namespace

int normalizeAngle(int angle) {
  while (angle < 0) angle += 360;
  while (angle > 360) angle -= 360;
  return angle;
}

const std::uint16_t* mulLong64(std::uint32_t a, std::uint32_t b) {
  std::uint64_t product = static_cast<std::uint64_t>(a) * b;
  for (int i = 0; i < 4; ++i) productBuffer[i] = static_cast<std::uint16_t>(product >> (48 - 16 * i));
  return productBuffer.data();
}

std::uint32_t divLong64(const std::uint16_t* product, std::uint32_t divisor) {
  if (divisor == 0) return 0xFFFFFFFF;
  std::uint64_t value = 0;
  for (int i = 0; i < 4; ++i) value = value << 16 | product[i];
  return static_cast<std::uint32_t>(value / divisor);
}

void transformPoint(const FixedMatrix& matrix, int x, int y, PointXY& out) {
  std::int64_t tx = static_cast<std::int64_t>(matrix.m00) * x + static_cast<std::int64_t>(matrix.m10) * y + matrix.m20;
  std::int64_t ty = static_cast<std::int64_t>(matrix.m01) * x + static_cast<std::int64_t>(matrix.m11) * y + matrix.m21;
  out.x = static_cast<std::int16_t>(tx / kFixedOne);
  out.y = static_cast<std::int16_t>(ty / kFixedOne);
}

FixedMatrix rotationMatrix(int angle, const Fixed* sineTable) {
  Fixed s = tableSin(angle, sineTable);
  Fixed c = tableCos(angle, sineTable);
  FixedMatrix matrix;
  matrix.m00 = c;
  matrix.m01 = s;
  matrix.m10 = -s;
  matrix.m11 = c;
  matrix.m22 = kFixedOne;
  return matrix;
}

void pointListBounds(std::span<const PointXY> points, BoxRect& out) {
  out = {32767, 32767, -32768, -32768};
  for (const PointXY& p : points) {
    if (p.x < out.left) out.left = p.x;
    if (p.x > out.right) out.right = p.x;
    if (p.y < out.top) out.top = p.y;
    if (p.y > out.bottom) out.bottom = p.y;
  }
}

void rotatePointList(std::span<const PointXY> in, int angle, std::span<PointXY> out, const Fixed* sineTable) {
  BoxRect bounds;
  pointListBounds(in, bounds);
  int cx = boxCentre(bounds.left, bounds.right);
  int cy = boxCentre(bounds.top, bounds.bottom);
  FixedMatrix matrix = rotationMatrix(angle, sineTable);
  for (std::size_t i = 0; i < in.size() && i < out.size(); ++i) {
    PackedPoint p = rotateAbout(in[i].x, in[i].y, matrix, cx, cy);
    out[i] = {pointX(p), pointY(p)};
  }
}

PointXY rotatePointXYInBox(PointXY p, int angle, const BoxRect& box, const Fixed* sineTable) {
  const PackedPoint q = rotatePointInBox(p.x, p.y, angle, box, sineTable);
  return {pointX(q), pointY(q)};
}

PackedPoint rotatePointInBox(int x, int y, int angle, const BoxRect& box, const Fixed* sineTable) {
  return rotateAbout(x, y, rotationMatrix(angle, sineTable), boxCentre(box.left, box.right),
                     boxCentre(box.top, box.bottom));
}

PackedPoint rotatePointAbout(int x, int y, int angle, int centreX, int centreY, const Fixed* sineTable) {
  return rotateAbout(x, y, rotationMatrix(angle, sineTable), centreX, centreY);
}

void mapPointList(std::span<const PointXY> in, std::span<PointXY> out, const BoxRect& source,
                  const BoxRect& target) {
  for (std::size_t i = 0; i < in.size() && i < out.size(); ++i) {
    PointXY p = in[i];
    out[i] = {mapAxis(p.x, source.left, source.right, target.left, target.right),
              mapAxis(p.y, source.top, source.bottom, target.top, target.bottom)};
  }
}

PackedPoint mapPoint(PackedPoint point, const BoxRect& source, const BoxRect& target) {
  return packPoint(mapAxis(pointX(point), source.left, source.right, target.left, target.right),
                   mapAxis(pointY(point), source.top, source.bottom, target.top, target.bottom));
}

void boundsReset() { accumulatorEmpty = true; }

int boundsAdd(PackedPoint point) {
  std::int16_t x = pointX(point);
  std::int16_t y = pointY(point);
  if (accumulatorEmpty) {
    accumulated = {x, y, x, y};
    accumulatorEmpty = false;
    return 0;
  }
  if (x < accumulated.left) accumulated.left = x;
  if (x > accumulated.right) accumulated.right = x;
  if (y < accumulated.top) accumulated.top = y;
  if (y > accumulated.bottom) accumulated.bottom = y;
  return 0;
}

const BoxRect* boundsGet() { return &accumulated; }

const Fixed* lockSineTable() { return sineTable().data(); }
void unlockSineTable() {}

Fixed tableSin(int angle, const Fixed* table) { return table[normalizeAngle(angle)]; }
Fixed tableCos(int angle, const Fixed* table) { return table[normalizeAngle(angle + 90)]; }

Fixed sinDegrees(int angle) {
  Fixed value = tableSin(angle, lockSineTable());
  unlockSineTable();
  return value;
}

Fixed cosDegrees(int angle) { return sinDegrees(angle + 90); }

int vectorAngle(int dx, int dy, const Fixed* table) {
  if (dy == 0 && dx < 0) return 180;
  if (dx == 0 && dy < 0) return 270;
  std::int64_t squares = static_cast<std::int64_t>(dx) * dx + static_cast<std::int64_t>(dy) * dy;
  std::uint32_t r = intSqrt(static_cast<std::uint32_t>(squares));
  if (r == 0) r = 1;
  std::uint32_t s = static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::abs(dy)) * 65535u / r);
  int i = 0;
  while (i < 90 && static_cast<std::uint32_t>(table[i]) < s) ++i;
  if (dx < 0 && dy > 0) return 180 - i;
  if (dx < 0 && dy < 0) return 180 + i;
  if (dx > 0 && dy < 0) return 360 - i;
  return i;
}

std::uint16_t intSqrt(std::uint32_t n) {
  if (n <= 1) return static_cast<std::uint16_t>(n);
  std::uint64_t x = n;
  for (std::uint32_t c = n; c != 0; c >>= 2) x >>= 1;
  if (x == 0) x = 1;
  // The first Newton step lands at or above the root; the steps then fall until they stop falling.
  std::uint64_t y = (n / x + x) / 2;
  do {
    x = y;
    y = (n / x + x) / 2;
  } while (y < x);
  return static_cast<std::uint16_t>(x);
}

std::int16_t pointDistance(int x1, int y1, int x2, int y2) {
  std::int64_t dx = x2 - x1;
  std::int64_t dy = y2 - y1;
  return static_cast<std::int16_t>(static_cast<std::int64_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy))));
}

const DirectionVector* directionVector(PackedPoint start, PackedPoint end) {
  direction.dx = static_cast<std::int16_t>(pointX(end) - pointX(start));
  direction.dy = static_cast<std::int16_t>(pointY(end) - pointY(start));
  direction.length = pointDistance(pointX(start), pointY(start), pointX(end), pointY(end));
  return &direction;
}

// A zero length (a baseline of one point) has no direction: nothing moves along it.
std::int16_t alongDx(int distance, const DirectionVector& vector) {
  if (vector.length == 0) return 0;
  return static_cast<std::int16_t>(static_cast<std::int64_t>(distance) * vector.dx / vector.length);
}

std::int16_t alongDy(int distance, const DirectionVector& vector) {
  if (vector.length == 0) return 0;
  return static_cast<std::int16_t>(static_cast<std::int64_t>(distance) * vector.dy / vector.length);
}

int loadShapeTables() {
  Handle sine = getResourceHandle(kSineTableResource.id);
  Handle cosine = getResourceHandle(kCosineTableResource.id);
  Handle polygons = getResourceHandle(kPolygonTableResource.id);
  installShapeTables(sine, cosine, polygons);
  return sine == kNoHandle || cosine == kNoHandle || polygons == kNoHandle ? 1 : 0;
}

void installShapeTables(Handle sine, Handle cosine, Handle polygons) {
  shapeTables = {sine, cosine, polygons};
  readTrigBody(sine, sineTable());
  readTrigBody(cosine, cosineTable());
}

Handle sineTableHandle() { return shapeTables.sine; }
Handle cosineTableHandle() { return shapeTables.cosine; }
Handle polygonTableHandle() { return shapeTables.polygons; }

std::vector<std::uint8_t> trigTableBody(bool cosine) {
  TrigTable table = roundedTable(cosine);
  std::vector<std::uint8_t> body(2 + 4 * kSineTableEntries, 0);
  for (int d = 0; d < kSineTableEntries; ++d) {
    auto value = static_cast<std::uint32_t>(table[d]);
    for (int b = 0; b < 4; ++b) body[2 + 4 * d + b] = static_cast<std::uint8_t>(value >> (8 * b));
  }
  return body;
}
