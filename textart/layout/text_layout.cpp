#include "textart/layout/text_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "document/fonts/font_layer.h"
#include "foundation/input/cursors.h"
#include "foundation/video/video_binding.h"
#include "textart/layout/arc_layout.h"
#include "textart/layout/glyph_drawing.h"
#include "textart/layout/layout_hooks.h"
#include "textart/layout/trapezoid_layout.h"
#include "textart/layout/polygon_shape.h"

namespace {

struct SineLock {
  const Fixed* table = lockSineTable();
  ~SineLock() { unlockSineTable(); }
};

PackedPoint moveAlong(PackedPoint p, const DirectionVector& v, int distance) {
  return packPoint(pointX(p) + alongDx(distance, v), pointY(p) + alongDy(distance, v));
}

// The width of a character less its pair kerning when the font is above the threshold.
int kernedWidth(const PlacementText& text, int position, int kern) {
  const int c = text.at(position);
  int w = fontCharWidth(c);
  if (kern * 20 < currentEmTwips(c)) w -= kernPairAt(text, position);
  return w;
}

}  // namespace

int placementCount(Handle characters) {
  return characters ? static_cast<int>(globalSize(characters) / kCharPlacementSize) : 0;
}

PlacementText placementText(Handle characters) {
  PlacementText text;
  LockedPlacements entries(characters);
  if (!entries) return text;
  const int n = std::min(entries.count(), kMaxLayoutText);
  while (text.length < n) {
    const std::uint8_t c = entries.get(text.length).character;
    if (c == 0) break;
    text.chars[static_cast<std::size_t>(text.length++)] = static_cast<char>(c);
  }
  return text;
}

void unplaceAll(Handle characters) {
  LockedPlacements entries(characters);
  if (!entries) return;
  for (int i = 0; i < entries.count(); ++i) {
    CharPlacement p = entries.get(i);
    p.x = p.y = kNotPlaced;
    entries.set(i, p);
  }
}

void selectMeasuringFont(const CharPlacement& entry, std::int32_t font, int slant, std::uint16_t flags,
                         int widthPercent) {
  glyphStyleCache().font = -99;
  setGlyphRotation(entry.angle);
  if (slant != 0) setGlyphSlant(slant);
  setGlyphWidthPercent(widthPercent);
  // The widths follow the width percentage, so the layer measures afresh at every selection.
  fontClear();
  FontMetrics metrics;
  fontSelect(static_cast<std::int16_t>(font), scalerSize(entry.size), flags, &metrics);
}

int kernPairAt(const PlacementText& text, int position) {
  const int next = text.at(position + 1);
  if (text.at(position) == 0 || next == 0) return 0;
  // The font layer gives the change of advance, negative for a pair set closer.
  return -ifKernPair(text.at(position), next, fontCurrentSize());
}

int measureText(const PlacementText& text, int kern, int spacing, bool upright, const DirectionVector& v) {
  const int n = text.length;
  if (n == 0) return 0;
  int total = (n - 1) * spacing;
  int em = 0;
  for (int i = 0; i < n; ++i) {
    const int w = kernedWidth(text, i, kern);
    em = currentEmTwips(text.at(i));
    total += upright ? std::abs(alongDx(w, v)) + std::abs(alongDy(em, v)) : w;
  }
  if (upright) total -= std::abs(alongDy(em, v));
  return total;
}

PackedPoint advanceChar(PackedPoint p, const DirectionVector& v, int spacing, int kern, bool upright,
                        const PlacementText& text, int position) {
  const int w = kernedWidth(text, position, kern);
  const int em = currentEmTwips(text.at(position));
  int a = upright ? std::abs(alongDy(em, v)) + std::abs(alongDx(w, v)) : w;
  a += spacing;
  return moveAlong(p, v, a);
}

PackedPoint addSpaceExtra(PackedPoint p, const DirectionVector& v, int extra) { return moveAlong(p, v, extra); }

int fullJustifyExtra(int& spacing, char justification, int width, int length, const PlacementText& text) {
  if (justification != 'F') return 0;
  int spaces = 0;
  for (int i = 0; i < text.length; ++i) spaces += text.at(i) == ' ';
  if (spaces > 0) {
    spacing = 0;
    return (length - width) / spaces;
  }
  if (text.length > 1) {
    spacing += static_cast<std::uint16_t>(length - width) / static_cast<std::uint16_t>(text.length - 1);
  }
  return 0;
}

PackedPoint justifiedStart(EffectObjectRef object, int width, const DirectionVector& v) {
  const int wx = alongDx(width, v);
  const int wy = alongDy(width, v);
  const PointXY s = object.lineStart();
  const PointXY e = object.lineEnd();
  if (object.justification() == 'C') return packPoint((s.x + e.x - wx) / 2, (s.y + e.y - wy) / 2);
  if (object.justification() == 'R') return packPoint(e.x - wx, e.y - wy);
  return packPoint(s.x, s.y);
}

void placeText(PackedPoint start, EffectObjectRef object, const DirectionVector& v, int kern, int spacing,
               int extra) {
  const Handle characters = object.characters();
  const PlacementText text = placementText(characters);
  LockedPlacements entries(characters);
  if (!entries || text.length == 0) return;
  const bool upright = object.flags() & kObjectUpright;
  PackedPoint p = start;
  for (int i = 0; i < text.length; ++i) {
    if (i > 0) {
      p = advanceChar(p, v, spacing, kern, upright, text, i - 1);
      if (text.at(i - 1) == ' ') p = addSpaceExtra(p, v, extra);
    }
    CharPlacement e = entries.get(i);
    e.x = pointX(p);
    e.y = pointY(p);
    entries.set(i, e);
  }
}

void setBaselineAngle(EffectObjectRef object, int length) {
  int angle = 0;
  if (!(object.flags() & kObjectUpright) && length > 0) {
    const PointXY s = object.lineStart();
    const PointXY e = object.lineEnd();
    const double ratio = std::clamp(static_cast<double>(e.x - s.x) / length, -1.0, 1.0);
    angle = static_cast<int>(std::acos(ratio) * 180 / 3.14159265359);
    if (e.y - s.y > 0) angle = 360 - angle;
  }
  LockedPlacements entries(object.characters());
  if (!entries) return;
  for (int i = 0; i < entries.count(); ++i) {
    CharPlacement p = entries.get(i);
    p.angle = static_cast<std::int16_t>(angle);
    entries.set(i, p);
  }
}

void layoutBaselineText(EffectObjectRef object) {
  const PointXY keptStart = object.lineStart();
  const PointXY keptEnd = object.lineEnd();
  {
    SineLock sine;
    const PackedPoint s = rotatePointInBox(keptStart.x, keptStart.y, -object.angle(), object.box(), sine.table);
    const PackedPoint e = rotatePointInBox(keptEnd.x, keptEnd.y, -object.angle(), object.box(), sine.table);
    object.setLineStart({pointX(s), pointY(s)});
    object.setLineEnd({pointX(e), pointY(e)});
  }
  const Handle characters = object.characters();
  const PlacementText text = placementText(characters);
  if (characters && text.length > 0) {
    CharPlacement first;
    {
      LockedPlacements entries(characters);
      first = entries.get(0);
    }
    selectMeasuringFont(first, object.font(), object.slant(), static_cast<std::uint16_t>(object.typeStyle()),
                        object.charWidth());
    const PointXY s = object.lineStart();
    const PointXY e = object.lineEnd();
    const int length = pointDistance(s.x, s.y, e.x, e.y);
    const DirectionVector v = *directionVector(packPoint(s.x, s.y), packPoint(e.x, e.y));
    const bool upright = object.flags() & kObjectUpright;
    // A baseline of no length holds no text (and has no direction to measure along).
    const int width = length > 0 ? measureText(text, object.kerning(), object.charSpacing(), upright, v) : 0;
    if (length <= 0 || width > length) {
      showLayoutMessage(kMessageTextDoesNotFit.id);
    } else {
      int spacing = object.charSpacing();
      const int extra = fullJustifyExtra(spacing, object.justification(), width, length, text);
      const PackedPoint start = justifiedStart(object, width, v);
      placeText(start, object, v, object.kerning(), spacing, extra);
      setBaselineAngle(object, length);
    }
  }
  object.setLineStart(keptStart);
  object.setLineEnd(keptEnd);
}

int layoutEffectObject(Handle handle) {
  if (!handle) return 0;
  LockedObject locked(handle);
  if (!locked) return 0;
  EffectObjectRef object = locked.record();
  const char justification = object.justification();
  const Handle characters = object.characters();
  if (!characters) return 0;

  const int toolMode = getToolMode();
  setToolCursor(kBusyCursor);
  const int count = placementCount(characters);
  if (count == 1 && justification == 'F') object.setJustification('C');
  unplaceAll(characters);

  const int type = object.shapeType();
  int size = 0;
  if (type == kShapePerspective) {
    size = object.perspectiveSize();
  } else if (count > 0) {
    LockedPlacements entries(characters);
    size = entries.get(0).size;
  }
  const BoxRect box = object.box();
  if ((box.bottom - box.top) / 20 < size && type != kShapeLine) {
    showLayoutMessage(kMessageTextDoesNotFit.id);
  } else if (type == kShapeLine) {
    layoutBaselineText(object);
  } else if (type == kShapePolygon) {
    layoutPolygon(object);
  } else if (type == kShapeUpperArc || type == kShapeLowerArc) {
    layoutArc(object);
  } else if (type == kShapePerspective) {
    layoutPerspective(object);
  }

  setToolMode(toolMode);
  setToolCursor(toolMode);
  object.setJustification(justification);
  return 0;
}

void remapPlacements(Handle handle, const BoxRect& newBox, const BoxRect& oldBox) {
  Handle characters = kNoHandle;
  {
    LockedObject locked(handle);
    if (!locked) return;
    if (locked.record().shapeType() == kShapeLine) {
      characters = kNoHandle;
    } else {
      characters = locked.record().characters();
      if (!characters) return;
    }
  }
  if (!characters) {
    layoutEffectObject(handle);
    return;
  }
  LockedPlacements entries(characters);
  if (!entries) return;
  for (int i = 0; i < entries.count(); ++i) {
    CharPlacement p = entries.get(i);
    if (p.x == kNotPlaced) continue;  // the marker stays a marker
    const PackedPoint mapped = mapPoint(packPoint(p.x, p.y), oldBox, newBox);
    p.x = pointX(mapped);
    p.y = pointY(mapped);
    entries.set(i, p);
  }
}

void fitBaselineToBox(EffectObjectRef object, const BoxRect& box) {
  const PointXY ends[2] = {object.lineStart(), object.lineEnd()};
  PointXY mapped[2];
  BoxRect own;
  pointListBounds(ends, own);
  mapPointList(ends, mapped, own, box);
  if (layoutHooks().drawThickLine) {
    layoutHooks().drawThickLine(mapped[0].x, mapped[0].y, mapped[1].x, mapped[1].y, object.outlineWidth());
  }
}
