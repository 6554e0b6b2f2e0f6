/*
 * Does the arithmetic on object boxes without keeping any state, so a result depends on the
 * arguments alone. A box travels from the record's four 16-bit words into an ObjectBox, is tested,
 * dragged or scaled as plain ints, and goes back through writeObjectBox. That last step keeps the
 * low 16 bits of a coordinate, so values must be in range before it. A line's corner order carries
 * its direction, which is why a dragged line is returned without normalising.
 */
#include "editor/objects/object_geometry.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"

ObjectBox readObjectBox(const std::uint8_t* r) {
  return {doc::i16At(r, kObjBox), doc::i16At(r, kObjBox + 2), doc::i16At(r, kObjBox + 4), doc::i16At(r, kObjBox + 6)};
}

void writeObjectBox(std::uint8_t* r, const ObjectBox& box) {
  doc::putU16(r, kObjBox, static_cast<std::uint16_t>(box.left));
  doc::putU16(r, kObjBox + 2, static_cast<std::uint16_t>(box.top));
  doc::putU16(r, kObjBox + 4, static_cast<std::uint16_t>(box.right));
  doc::putU16(r, kObjBox + 6, static_cast<std::uint16_t>(box.bottom));
}

ObjectBox normalisedBox(const ObjectBox& b) {
  return {std::min(b.left, b.right), std::min(b.top, b.bottom), std::max(b.left, b.right), std::max(b.top, b.bottom)};
}

bool objectHitAt(const ObjectBox& box, bool isLine, int x, int y) {
  const ObjectBox n = normalisedBox(box);
  if (!isLine) return x >= n.left && x <= n.right && y >= n.top && y <= n.bottom;
  constexpr int kNear = 3, kGrow = 5;
  if (box.top == box.bottom) return x >= n.left && x <= n.right && std::abs(y - box.top) <= kNear;
  if (box.left == box.right) return y >= n.top && y <= n.bottom && std::abs(x - box.left) <= kNear;
  // The line's box is normalised for the test, so a line drawn right to left or upwards is found too.
  if (x < n.left - kGrow || x > n.right + kGrow || y < n.top - kGrow || y > n.bottom + kGrow) return false;
  // Neither division can meet a zero, because level and upright lines have returned above. A line
  // from (0, 0) to (100, 50) has m = 0.5 and c = 0, so a click at (40, 22) is compared with y = 20
  // and hits.
  const double m = static_cast<double>(box.bottom - box.top) / (box.right - box.left);
  const double c = box.bottom - m * box.right;
  // The distance is measured across the line's longer direction: in y for a flat line, in x for a
  // steep one. On a steep line a small step in x moves y far, and a test in y would refuse clicks
  // right beside it.
  if (n.right - n.left > n.bottom - n.top) return std::abs(static_cast<int>(m * x + c) - y) <= kNear;
  return std::abs(static_cast<int>((y - c) / m) - x) <= kNear;
}

ObjectBox draggedBox(int handle, bool isLine, const ObjectBox& box, int dx, int dy) {
  ObjectBox b = box;
  if (isLine) {
    if (handle == 1 || handle == 3) b.left += dx, b.top += dy;
    if (handle == 2 || handle == 3) b.right += dx, b.bottom += dy;
    return b;
  }
  // Corner handles move two edges and side handles one. Dragging handle 1 of the box (10, 10, 50,
  // 50) by (60, 0) puts left at 70, past the right edge, and normalising turns the result into
  // (50, 10, 70, 50).
  const bool left = handle == 1 || handle == 7 || handle == 8 || handle == 9;
  const bool right = handle == 3 || handle == 4 || handle == 5 || handle == 9;
  const bool top = handle == 1 || handle == 2 || handle == 3 || handle == 9;
  const bool bottom = handle == 5 || handle == 6 || handle == 7 || handle == 9;
  if (left) b.left += dx;
  if (right) b.right += dx;
  if (top) b.top += dy;
  if (bottom) b.bottom += dy;
  return normalisedBox(b);
}

int scaleByRatio(int value, int numerator, int denominator) {
  // The product is formed in 64 bits, so it cannot overflow before the division: 30000 x 3 / 2
  // gives 45000, which is then clamped to 32767.
  std::int64_t v = static_cast<std::int64_t>(value) * numerator;
  if (denominator != 0) v /= denominator;
  return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int16_t>::min(),
                                                   std::numeric_limits<std::int16_t>::max()));
}

bool boxOnPage(const ObjectBox& b, int width, int height) {
  return b.left >= 0 && b.top >= 0 && b.right >= 0 && b.bottom >= 0 && b.left < width && b.right < width &&
         b.top < height && b.bottom < height;
}
