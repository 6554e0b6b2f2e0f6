// Integer geometry of the text-art editor: 16.16 fixed-point values, the sine table, the rotation matrix,
// point lists, boxes, vector angles, square roots and a 64-bit multiply and divide.
//
// What holds throughout:
//  1. Angles are whole degrees. Every operation that takes an angle first normalises it into 0..360
//     (360 stays 360 and reads the table's last entry).
//  2. Object angles grow from the +x axis toward +y; y points down the page, so a positive angle turns
//     clockwise on the page: (100, 0) turned by 90 is (0, 100).
//  3. Every division truncates toward zero and every stored coordinate is 16 bits, as the layouts that
//     use these operations expect; intermediates are wide enough never to overflow.
//  4. The direction vector, the bounds accumulator and the 64-bit product buffer are single static
//     records: each call overwrites them, so callers copy what they keep.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "foundation/memory/memory_manager.h"
#include "foundation/resources/resource_use.h"

// A signed 32-bit value with 16 fraction bits.
using Fixed = std::int32_t;
inline constexpr Fixed kFixedOne = 65536;

// A point in one 32-bit value: x in the low 16 bits, y in the high 16 bits, both signed.
using PackedPoint = std::uint32_t;
constexpr PackedPoint packPoint(int x, int y) {
  return static_cast<std::uint16_t>(x) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16);
}
constexpr std::int16_t pointX(PackedPoint p) { return static_cast<std::int16_t>(p & 0xFFFF); }
constexpr std::int16_t pointY(PackedPoint p) { return static_cast<std::int16_t>(p >> 16); }

struct BoxRect {
  std::int16_t left = 0;
  std::int16_t top = 0;
  std::int16_t right = 0;
  std::int16_t bottom = 0;
  friend bool operator==(const BoxRect&, const BoxRect&) = default;
};

// One (x, y) pair of a point list.
struct PointXY {
  std::int16_t x = 0;
  std::int16_t y = 0;
  friend bool operator==(const PointXY&, const PointXY&) = default;
};

// Nine fixed-point values in rows. transformPoint reads only m00, m01, m10, m11, m20 and m21.
struct FixedMatrix {
  Fixed m00 = 0, m01 = 0, m02 = 0;
  Fixed m10 = 0, m11 = 0, m12 = 0;
  Fixed m20 = 0, m21 = 0, m22 = 0;
};

// A baseline from one point to another.
struct DirectionVector {
  std::int16_t dx = 0;
  std::int16_t dy = 0;
  std::int16_t length = 0;
};

// The sine table: 361 entries, sin(d) x 65536 for d = 0..360 (entries 0..90 never decrease).
inline constexpr int kSineTableEntries = 361;
// The shape tables of the resource file: the sine and cosine tables (a head word, then 361 int32) and the
// polygon outlines of 3 to 30 sides (a head word, then per record n, a spare word, n points, a box).
inline constexpr ResourceUse kSineTableResource = rawResource(2601, 2 + 4 * kSineTableEntries);
inline constexpr ResourceUse kCosineTableResource = rawResource(2602, 2 + 4 * kSineTableEntries);
inline constexpr std::uint32_t kPolygonTableBytes = 2 + 28 * 12 + 4 * (3 + 30) * 28 / 2;  // 4n + 12 bytes for n sides
inline constexpr ResourceUse kPolygonTableResource = rawResource(2603, kPolygonTableBytes);
inline constexpr ResourceUse kShapeTableResources[] = {kSineTableResource, kCosineTableResource,
                                                       kPolygonTableResource};

// 0..360: adds 360 while below 0, subtracts 360 while above 360.
int normalizeAngle(int angle);

// 64-bit multiply and divide. mulLong64 returns the static product buffer: four 16-bit words, the most
// significant first. divLong64 divides such a value by `divisor` (non-zero); the quotient must fit 32 bits.
const std::uint16_t* mulLong64(std::uint32_t a, std::uint32_t b);
std::uint32_t divLong64(const std::uint16_t* product, std::uint32_t divisor);

// x' = (m00 x + m10 y + m20) / 65536, y' = (m01 x + m11 y + m21) / 65536.
void transformPoint(const FixedMatrix& matrix, int x, int y, PointXY& out);
// The rotation by `angle`: m00 = cos, m01 = sin, m10 = -sin, m11 = cos, m22 = 1.0.
FixedMatrix rotationMatrix(int angle, const Fixed* sineTable);

// Bounding box of the points; an empty list gives (32767, 32767, -32768, -32768).
void pointListBounds(std::span<const PointXY> points, BoxRect& out);
// Turns the points about the truncated centre of their bounding box. `out` holds at least as many points
// as `in` and may be the same list.
void rotatePointList(std::span<const PointXY> in, int angle, std::span<PointXY> out, const Fixed* sineTable);
PackedPoint rotatePointInBox(int x, int y, int angle, const BoxRect& box, const Fixed* sineTable);
PointXY rotatePointXYInBox(PointXY p, int angle, const BoxRect& box, const Fixed* sineTable);
PackedPoint rotatePointAbout(int x, int y, int angle, int centreX, int centreY, const Fixed* sineTable);
// Maps points from one inclusive box onto another (box sizes right - left + 1 must not be 0).
void mapPointList(std::span<const PointXY> in, std::span<PointXY> out, const BoxRect& source,
                  const BoxRect& target);
PackedPoint mapPoint(PackedPoint point, const BoxRect& source, const BoxRect& target);

// The bounds accumulator.
void boundsReset();
int boundsAdd(PackedPoint point);
const BoxRect* boundsGet();

// The sine table of the loaded shape tables (entry 0), locked until unlockSineTable.
const Fixed* lockSineTable();
void unlockSineTable();
Fixed tableSin(int angle, const Fixed* sineTable);
Fixed tableCos(int angle, const Fixed* sineTable);
Fixed sinDegrees(int angle);
Fixed cosDegrees(int angle);

// Direction of (dx, dy) in 0..359 by search of table entries 0..90 (rounds up). A vector along -x gives
// 180 and one along -y gives 270.
int vectorAngle(int dx, int dy, const Fixed* sineTable);

std::uint16_t intSqrt(std::uint32_t n);
std::int16_t pointDistance(int x1, int y1, int x2, int y2);
const DirectionVector* directionVector(PackedPoint start, PackedPoint end);
// a x v.dx / v.length and a x v.dy / v.length (v.length non-zero).
std::int16_t alongDx(int distance, const DirectionVector& vector);
std::int16_t alongDy(int distance, const DirectionVector& vector);

// The three shape tables of the resource file (sine 2601, cosine 2602, polygon outlines 2603), held for
// the whole run. loadShapeTables reads them from the current resource file: 0, or 1 when any is missing.
int loadShapeTables();
// Makes the given blocks the shape tables (the resource bodies: a head word, then the entries).
void installShapeTables(Handle sine, Handle cosine, Handle polygons);
Handle sineTableHandle();
Handle cosineTableHandle();
Handle polygonTableHandle();
// The body of resource 2601 (or 2602 when `cosine`): a zero head word, then the 361 rounded values.
std::vector<std::uint8_t> trigTableBody(bool cosine);
