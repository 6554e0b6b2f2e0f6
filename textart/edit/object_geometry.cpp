// Box, bounds and page limits of effect objects.
#include "textart/edit/object_geometry.h"

#include <algorithm>
#include <array>

#include "textart/layout/text_layout.h"
#include "textart/math/view_geometry.h"
#include "textart/model/effect_object.h"
#include "textart/model/object_list.h"

namespace {

// A side must be longer than this in view units, so 15 is the smallest that passes.
constexpr int kMinimumBoxView = 14;
// The smallest width and height that keepObjectOnPage leaves to a shape other than a line, in view
// units.
constexpr int kKeptWidthView = 16;
constexpr int kKeptHeightView = 17;

// The corners go round the box from the top left by way of the bottom left, so neighbours in the
// array are neighbours on the outline.
std::array<PointXY, 4> corners(const BoxRect& b) {
  return {PointXY{b.left, b.top}, PointXY{b.left, b.bottom}, PointXY{b.right, b.bottom}, PointXY{b.right, b.top}};
}

}  // namespace

// Both ends of each axis are tested on both limits, so the rectangle need not be normalized. The
// far limit is exclusive: on a page 600 wide, 599 is the last valid position.
int isBoxOnPage(const BoxRect& r) {
  const int w = lfGetPageWidth(), h = lfGetPageHeight();
  return r.left >= 0 && r.right >= 0 && r.right < w && r.left < w && r.top >= 0 && r.bottom >= 0 && r.bottom < h &&
         r.top < h;
}

// Works in view units and ignores the order of the sides; lfDragStep normalizes the rectangle
// after it has passed.
int lfIsValidObjectBox(const BoxRect& r) {
  return std::abs(r.right - r.left) > kMinimumBoxView && std::abs(r.bottom - r.top) > kMinimumBoxView &&
         isBoxOnPage(r);
}

BoxRect lfGetObjectBox(Handle object) {
  LockedObject locked(object);
  if (!locked) return {};
  const BoxRect b = locked.record().bounds();
  return {lfTwipsToViewX(b.left), lfTwipsToViewY(b.top), lfTwipsToViewX(b.right), lfTwipsToViewY(b.bottom)};
}

// Normalizes after converting, so callers may pass a rectangle with swapped sides.
BoxRect boundsViewToTwips(const BoxRect& v) {
  return normalizeRect({lfViewToTwipsX(v.left), lfViewToTwipsY(v.top), lfViewToTwipsX(v.right), lfViewToTwipsY(v.bottom)});
}

// Finds the unturned box that fills `bounds` once turned by `angle`. The corners are turned,
// stretched from their own bounds to the wanted ones and turned back. An uneven stretch skews a
// turned rectangle, so the result is the rectangle around the four points.
BoxRect fitBoxToBounds(const BoxRect& box, const BoxRect& bounds, int angle) {
  // Unturned, the box is the bounds (the mapping between inclusive boxes would lose a twip to truncation).
  if (angle % 360 == 0) return bounds;
  const Fixed* sine = lockSineTable();
  std::array<PointXY, 4> points = corners(box);
  rotatePointList(points, angle, points, sine);
  BoxRect turnedBounds;
  pointListBounds(points, turnedBounds);
  // In inclusive coordinates, a right side one less than the left means a width of 0, which leaves
  // nothing to scale from. The box is returned unchanged, after the table lock is released.
  if (turnedBounds.right == turnedBounds.left - 1 || turnedBounds.bottom == turnedBounds.top - 1) {
    unlockSineTable();
    return box;
  }
  mapPointList(points, points, turnedBounds, bounds);
  rotatePointList(points, -angle, points, sine);
  unlockSineTable();
  BoxRect out;
  pointListBounds(points, out);
  return out;
}

// Sets bounds in twips and fits the box to them at the present angle. With `relayout` the text is
// laid out again; otherwise the placements are mapped from the old box to the new one. Both steps
// come after the record's lock has ended.
void setObjectBounds(Handle object, const BoxRect& bounds, bool relayout) {
  lfMarkModified();
  BoxRect oldBox, newBox;
  {
    LockedObject locked(object);
    if (!locked) return;
    EffectObjectRef o = locked.record();
    oldBox = o.box();
    newBox = fitBoxToBounds(oldBox, bounds, o.angle());
    o.setBox(newBox);
    o.setBounds(bounds);
    if (o.shapeType() == kShapeLine) {
      o.setLineStart({bounds.left, bounds.top});
      o.setLineEnd({bounds.right, bounds.bottom});
    }
  }
  if (relayout) layoutEffectObject(object);
  else remapPlacements(object, newBox, oldBox);
}

BoxRect shiftedBox(const BoxRect& box, int dx, int dy) {
  return {s16(box.left + dx), s16(box.top + dy), s16(box.right + dx), s16(box.bottom + dy)};
}

void shiftPlacements(Handle characters, int dx, int dy) {
  if (characters == kNoHandle) return;
  LockedPlacements entries(characters);
  for (int i = 0; entries && i < entries.count(); ++i) {
    CharPlacement p = entries.get(i);
    // An unplaced character is marked by a special value in x; shifting it would turn the marker
    // into an ordinary position.
    if (p.x == kNotPlaced) continue;
    p.x = s16(p.x + dx);
    p.y = s16(p.y + dy);
    entries.set(i, p);
  }
}

// Works in twips on the unturned box: enforce a minimum size, shrink what is longer than the page,
// then shift until the turned corners lie on it. Box, bounds, line ends and placements are written
// back together, so they still agree afterwards.
void keepObjectOnPage(Handle object) {
  LockedObject locked(object);
  if (!locked) return;
  EffectObjectRef o = locked.record();
  const bool line = o.shapeType() == kShapeLine;
  const int angle = o.angle();
  const bool turnedLine = line && angle % 360 != 0;
  const int pageW = lfViewToTwipsX(lfGetPageWidth()), pageH = lfViewToTwipsY(lfGetPageHeight());
  const BoxRect original = o.box();
  BoxRect box = original;
  PointXY ends[2] = {o.lineStart(), o.lineEnd()};
  const Fixed* sine = lockSineTable();
  // Turned back so that the ends can be fitted along the same axes as the unturned box.
  if (turnedLine)
    for (PointXY& e : ends) e = rotatePointXYInBox(e, -angle, box, sine);
  if (!line) {
    if (box.right - box.left < lfViewToTwipsX(kKeptWidthView)) box.right = s16(box.left + lfViewToTwipsX(kKeptWidthView));
    if (box.bottom - box.top < lfViewToTwipsY(kKeptHeightView)) box.bottom = s16(box.top + lfViewToTwipsY(kKeptHeightView));
  }
  // A side as long as the page set 1 twip inside it on both ends; a line's ends spread the same way.
  const auto fitToPage = [&](std::int16_t BoxRect::*low, std::int16_t BoxRect::*high, std::int16_t PointXY::*axis,
                             int extent) {
    // Shorter sides are left alone. With a page extent of 1000, a side of 1200 becomes 1..999.
    if (box.*high - box.*low < extent) return;
    box.*low = 1;
    box.*high = s16(extent - 1);
    // Equal coordinates mean the line runs square to this axis, so there is no lower and upper end
    // to spread.
    if (!line || ends[0].*axis == ends[1].*axis) return;
    const bool firstLow = ends[0].*axis < ends[1].*axis;
    ends[firstLow ? 0 : 1].*axis = 1;
    ends[firstLow ? 1 : 0].*axis = s16(extent - 1);
  };
  fitToPage(&BoxRect::left, &BoxRect::right, &PointXY::x, pageW);
  fitToPage(&BoxRect::top, &BoxRect::bottom, &PointXY::y, pageH);
  if (turnedLine)
    for (PointXY& e : ends) e = rotatePointXYInBox(e, angle, box, sine);
  // The turned corners pushed back onto the page, one corner after the other.
  const BoxRect sized = box;
  std::array<PointXY, 4> points = corners(box);
  for (PointXY& p : points) p = rotatePointXYInBox(p, angle, sized, sine);
  int dx = 0, dy = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    int mx = 0, my = 0;
    if (points[i].x < 0) mx = -points[i].x;
    else if (points[i].x > pageW) mx = pageW - points[i].x;
    if (points[i].y < 0) my = -points[i].y;
    else if (points[i].y > pageH) my = pageH - points[i].y;
    // A push moves all four corners, so the next corner is tested where the earlier pushes have
    // put it. A corner at x = -30 shifts every point by 30 and adds 30 to dx.
    for (PointXY& p : points) p = {s16(p.x + mx), s16(p.y + my)};
    dx += mx;
    dy += my;
  }
  const bool changed = !(box == original) || dx != 0 || dy != 0 || !(ends[0] == o.lineStart()) || !(ends[1] == o.lineEnd());
  // An object that already fits is not written, which spares its box the rounding of another turn
  // there and back.
  if (!changed) {
    unlockSineTable();
    return;
  }
  const BoxRect moved = shiftedBox(sized, s16(dx), s16(dy));
  // The centre of turning has to move with the points, so they are turned back within the shifted
  // box and not the original one.
  for (PointXY& p : points) p = rotatePointXYInBox(p, -angle, moved, sine);
  unlockSineTable();
  BoxRect fresh;
  pointListBounds(points, fresh);
  o.setBox(fresh);
  o.setBounds(rotatedBoundingBox(fresh, angle));
  if (line) {
    o.setLineStart({s16(ends[0].x + dx), s16(ends[0].y + dy)});
    o.setLineEnd({s16(ends[1].x + dx), s16(ends[1].y + dy)});
  }
  // Placements follow the shift alone; a change of size is not laid out again here.
  if (dx != 0 || dy != 0) shiftPlacements(o.characters(), dx, dy);
}
