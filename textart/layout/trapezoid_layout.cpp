#include "textart/layout/trapezoid_layout.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "document/fonts/font_layer.h"
#include "textart/layout/glyph_drawing.h"
#include "textart/layout/layout_hooks.h"
#include "textart/layout/text_layout.h"

namespace {

struct SineLock {
  const Fixed* table = lockSineTable();
  ~SineLock() { unlockSineTable(); }
};

PointXY xy(int x, int y) { return {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)}; }

void unplace(LockedPlacements& entries, int i) {
  CharPlacement p = entries.get(i);
  p.x = p.y = kNotPlaced;
  entries.set(i, p);
}

}  // namespace

int clampSize(int size) { return std::clamp(size, kMinPerspectiveSize, 144); }

int threeQuarters(int value) { return static_cast<int>(std::int32_t{value} * 3 / 4); }

PerspectiveCorners perspectiveCorners(int direction, int size, PointXY boxTopLeft, PointXY boxBottomRight,
                                      int mode) {
  const int left = boxTopLeft.x, top = boxTopLeft.y, right = boxBottomRight.x, bottom = boxBottomRight.y;
  const int mid = (top + bottom) / 2;
  const int h = size * 20 / 2;
  if (mode == 1 && direction == 0)
    return {xy(left, bottom), xy(right, mid + h), xy(left, top), xy(right, mid - h)};
  if (mode == 1) return {xy(left, mid + h), xy(right, bottom), xy(left, mid - h), xy(right, top)};
  if (direction == 0) {
    return {xy(left, bottom), xy(right, mid + h), xy(left, bottom - threeQuarters(bottom - top)),
            xy(right, mid + h - threeQuarters(size * 20))};
  }
  return {xy(left, mid + h), xy(right, bottom), xy(left, mid + h - threeQuarters(size * 20)),
          xy(right, bottom - threeQuarters(bottom - top))};
}

void charCorners(PointXY (&corners)[4], int character, int x, int y) {
  const int w = fontCharWidth(character);
  const int em = currentEmTwips(character);
  corners[0] = xy(x, y);
  corners[1] = xy(x + w, y);
  corners[2] = xy(x + w, y - em);
  corners[3] = xy(x, y - em);
  SineLock sine;
  for (int i = 1; i < 4; ++i) {
    const PackedPoint q = rotatePointAbout(corners[i].x, corners[i].y, -getGlyphRotation(), x, y, sine.table);
    corners[i] = {pointX(q), pointY(q)};
  }
}

void layoutPerspective(EffectObjectRef object) {
  const Handle characters = object.characters();
  const PlacementText text = placementText(characters);
  const int n = text.length;
  if (n == 0) return;
  const BoxRect box = object.box();
  const int direction = object.perspectiveDirection();
  const int objectSize = object.perspectiveSize();
  const bool upright = object.flags() & kObjectUpright;
  const std::int32_t font = object.font();
  const int slant = object.slant();
  const auto style = static_cast<std::uint16_t>(object.typeStyle());
  const int width = object.charWidth();
  const int spacing = object.charSpacing();

  PerspectiveCorners c = perspectiveCorners(direction, objectSize, xy(box.left, box.top), xy(box.right, box.bottom), 1);
  if (direction == 0) {
    const int tall = std::abs(c.bottomLeft.y - c.topLeft.y);
    if (tall > kMaxPerspectiveSide) {
      const int e = (tall - kMaxPerspectiveSide) / 2;
      if (upright) {
        c.bottomLeft.y = static_cast<std::int16_t>(c.bottomLeft.y - e);
        c.topLeft.y = static_cast<std::int16_t>(c.topLeft.y + e);
      } else {
        c.topLeft.y = static_cast<std::int16_t>(c.topLeft.y + 2 * e);
      }
    }
  }

  LockedPlacements entries(characters);
  if (!entries) return;
  // The table is locked only between font selections, which look up sines of their own.
  int a = 0;
  Fixed cosA = 0, sinA = 0;
  {
    SineLock sine;
    a = vectorAngle(c.bottomRight.x - c.bottomLeft.x, c.bottomRight.y - c.bottomLeft.y, sine.table);
    cosA = tableCos(a, sine.table);
    sinA = tableSin(a, sine.table);
  }
  // A box without width has a vertical bottom edge: there is no band to set text in.
  if (cosA == 0) {
    showLayoutMessage(kMessageCannotLayOut.id);
    return;
  }
  const auto t = static_cast<int>(std::int64_t{c.bottomRight.x - c.bottomLeft.x} * sinA / cosA);
  if (direction == 0) {
    c.bottomRight.y = static_cast<std::int16_t>(c.bottomLeft.y + t);
  } else {
    const int moved = c.bottomRight.y - t - c.bottomLeft.y;
    c.bottomLeft.y = static_cast<std::int16_t>(c.bottomLeft.y + moved);
    c.topLeft.y = static_cast<std::int16_t>(c.topLeft.y + moved);
  }
  object.setPerspectiveCorner(0, c.bottomLeft);
  object.setPerspectiveCorner(1, c.bottomRight);
  object.setPerspectiveCorner(2, c.topLeft);
  object.setPerspectiveCorner(3, c.topRight);

  const int midY = (c.bottomLeft.y + c.topLeft.y) / 2;
  auto advance = [&](int i) {
    selectMeasuringFont(entries.get(i), font, slant, style, width);
    return fontCharWidth(text.at(i)) + spacing - kernPairAt(text, i);
  };
  auto setEntry = [&](int i, PointXY p, int angle, int size, bool withSize) {
    CharPlacement e = entries.get(i);
    e.x = p.x;
    e.y = p.y;
    e.angle = static_cast<std::int16_t>(angle);
    if (withSize) e.size = static_cast<std::int16_t>(size);
    entries.set(i, e);
  };

  PointXY p = c.bottomLeft;
  int reached = 1;
  if (upright) {
    const int first = clampSize(direction != 0 ? objectSize : (c.bottomLeft.y - midY) / 10);
    setEntry(0, p, 0, first, true);
    for (int i = 0; i + 1 < n; ++i) {
      const int step = advance(i);
      p.x = static_cast<std::int16_t>(p.x + step);
      p.y = static_cast<std::int16_t>(p.y + std::int64_t{step} * sinA / cosA);
      if (p.y - midY > 1440) p.y = static_cast<std::int16_t>(midY + 1440);
      reached = i + 2;
      if (p.x > box.right) {
        setEntry(i + 1, p, 0, 0, false);
        break;
      }
      setEntry(i + 1, p, 0, clampSize((p.y - midY) * 2 / 20), true);
    }
  } else {
    SineLock sineLock;
    const Fixed* sine = sineLock.table;
    const int top = vectorAngle(c.topRight.x - c.topLeft.x, c.topRight.y - c.topLeft.y, sine);
    int d = (a - top) % 360;
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    const Fixed cosD = tableCos(d, sine);
    const Fixed sinD = tableSin(d, sine);
    const PointXY bl = rotatePointXYInBox(c.bottomLeft, -a, box, sine);
    const PointXY tl = rotatePointXYInBox(c.topLeft, -a, box, sine);
    unlockSineTable();
    // Edges 90 degrees or more apart no longer make a band from left to right.
    if (n > 1 && (d <= -90 || d >= 90 || cosD == 0)) {
      showLayoutMessage(kMessageCannotLayOut.id);
      return;
    }
    p = bl;
    const int first = clampSize(direction != 0 ? objectSize : (bl.y - tl.y) / 20);
    int s = first;
    setEntry(0, p, -a, first, true);
    for (int i = 0; i + 1 < n; ++i) {
      const int step = advance(i);
      p.x = static_cast<std::int16_t>(p.x + step);
      s += static_cast<int>(std::int64_t{step} * sinD / cosD) / 20;
      setEntry(i + 1, p, -a, clampSize(s), true);
      reached = i + 2;
      if (p.x > box.right) break;
    }
    sine = lockSineTable();
    for (int i = 0; i < reached; ++i) {
      CharPlacement e = entries.get(i);
      const PointXY back = rotatePointXYInBox(xy(e.x, e.y), a, box, sine);
      e.x = back.x;
      e.y = back.y;
      entries.set(i, e);
    }
  }

  for (int i = 0; i < entries.count(); ++i) {
    if (entries.get(i).size > 144) {
      for (int j = 0; j < entries.count(); ++j) unplace(entries, j);
      showLayoutMessage(kMessageCannotLayOut.id);
      return;
    }
  }
  for (int i = 0; i < entries.count(); ++i) {
    const CharPlacement e = entries.get(i);
    if (e.x == kNotPlaced) continue;
    if (e.x > box.right || e.x < box.left || e.y < box.top) unplace(entries, i);
  }
  int last = entries.count() - 1;
  while (last >= 0 && entries.get(last).x == kNotPlaced) --last;
  for (int i = last; i >= 0 && i >= last - 1; --i) {
    const CharPlacement e = entries.get(i);
    if (e.x == kNotPlaced) continue;
    selectMeasuringFont(e, font, slant, style, width);
    PointXY corners[4];
    charCorners(corners, e.character, e.x, e.y);
    if (std::any_of(std::begin(corners), std::end(corners), [&](PointXY q) { return q.x > box.right; })) {
      unplace(entries, i);
    }
  }
}
