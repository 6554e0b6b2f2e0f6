#include "textart/layout/arc_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/fonts/font_layer.h"
#include "textart/layout/glyph_drawing.h"
#include "textart/layout/layout_hooks.h"

namespace {

constexpr int kArcStep = 4;
constexpr int kFineZone = 8;        // within this of the vertical axis or an end, x moves by 1
constexpr int kMinimumChord = 2;

std::int32_t chord(int x1, int y1, int x2, int y2) {
  const std::int64_t dx = x2 - x1;
  const std::int64_t dy = y2 - y1;
  return intSqrt(static_cast<std::uint32_t>(std::min<std::int64_t>(dx * dx + dy * dy, 0xFFFFFFFF)));
}

int ellipseY(int x, const ArcEllipse& e) {
  const std::int64_t q = ellipseYSquared(x, e.a2, e.b2);
  return q > 0 ? intSqrt(static_cast<std::uint32_t>(std::min<std::int64_t>(q, 0xFFFFFFFF))) : 0;
}

// One step of a walker, turning round at the ends of the ellipse onto its other half.
void stepWalker(ArcWalker& w, const ArcEllipse& e) {
  const int ax = std::abs(w.x);
  const int amount = (ax < kFineZone || e.a - ax < kFineZone) ? 1 : kArcStep;
  w.x += w.step < 0 ? -amount : amount;
  if (w.x < -e.a || w.x > e.a) {
    w.x = w.x < 0 ? -e.a : e.a;
    w.step = -w.step;
    w.lower = !w.lower;
  }
  const int y = ellipseY(w.x, e);
  w.y = w.lower ? y : -y;
}

int width(int c) { return fontCharWidth(c); }

int kernTerm(const PlacementText& text, int position, int kern) {
  return kern * 20 < currentEmTwips(text.at(position)) ? kernPairAt(text, position) : 0;
}

struct ArcRun {
  LockedPlacements& entries;
  const PlacementText& text;
  const ArcEllipse& e;
  int type;
  int spacing;
  int extra;
  char justification;
  int kern;
  bool upright;

  int angleAt(int x, int y) const {
    return upright ? 0 : normalizeDegrees(arcTangentAngle(x, y, type, e.a2, e.b2));
  }
  void place(int index, int x, int y, int angle) const {
    CharPlacement p = entries.get(index);
    p.x = static_cast<std::int16_t>(x);
    p.y = static_cast<std::int16_t>(y);
    p.angle = static_cast<std::int16_t>(angle);
    entries.set(index, p);
  }
  std::int32_t advance(int position) const {
    return arcAdvance(text, position, spacing, extra, justification, kern, upright);
  }

  // Places characters from `index` on, one after another in the direction of `increment`; false when a
  // distance between centres comes out negative.
  bool placeAlong(int index, int increment, ArcWalker w, std::int32_t distance) const {
    const int count = text.length;
    auto goesOn = [&](int i) { return increment < 0 ? i >= 0 : i < count; };
    if (distance < 0) return false;
    std::int32_t walked = 0;
    int lastX = w.x;
    int lastY = w.y;
    while (goesOn(index)) {
      if (walked >= distance) {
        place(index, w.x, w.y, angleAt(w.x, w.y));
        index += increment;
        if (!goesOn(index)) break;
        distance = advance(increment > 0 ? index - 1 : index);
        if (distance < 0) return false;
        walked = 0;
        continue;
      }
      stepWalker(w, e);
      const std::int32_t c = chord(lastX, lastY, w.x, w.y);
      if (c >= kMinimumChord) {
        walked += c;
        lastX = w.x;
        lastY = w.y;
      }
    }
    return true;
  }
};

void unplaceRange(LockedPlacements& entries) {
  for (int i = 0; i < entries.count(); ++i) {
    CharPlacement p = entries.get(i);
    p.x = p.y = kNotPlaced;
    entries.set(i, p);
  }
}

}  // namespace

int arcMaxSize(const BoxRect& box) {
  const int w = std::abs(box.right - box.left);
  const int h = std::abs(box.bottom - box.top);
  return std::min(w, h) / 2 / 22;
}

std::int64_t ellipseYSquared(int x, std::int64_t a2, std::int64_t b2) {
  if (a2 == 0) return 0;
  const std::int64_t ax = std::abs(x);
  return b2 - ax * ax * b2 / a2;
}

int normalizeDegrees(int angle) {
  angle %= 360;
  return angle < 0 ? angle + 360 : angle;
}

void walkArc(ArcWalker& w, std::int32_t distance, std::int32_t minimumChord, const ArcEllipse& e) {
  std::int32_t walked = 0;
  int lastX = w.x;
  int lastY = w.y;
  ArcWalker at = w;
  while (walked < distance) {
    stepWalker(at, e);
    const std::int32_t c = chord(lastX, lastY, at.x, at.y);
    if (c >= minimumChord) {
      walked += c;
      lastX = at.x;
      lastY = at.y;
    }
  }
  w = at;
  w.x = lastX;
  w.y = lastY;
}

std::int32_t arcLength(int x, int y, const ArcEllipse& e, std::int32_t minimumChord, int sweep) {
  auto sum = [&](int fromX, int fromY, auto keepGoing, int step) {
    std::int32_t total = 0;
    int lastX = fromX, lastY = fromY;
    for (int cx = fromX; keepGoing(cx);) {
      cx += step;
      const int cy = ellipseY(cx, e);
      const std::int32_t c = chord(lastX, lastY, cx, cy);
      if (c >= minimumChord) {
        total += c;
        lastX = cx;
        lastY = cy;
      }
    }
    return total;
  };
  const int ax = std::abs(x);
  const int ay = std::abs(y);
  if (sweep <= 180) return sum(ax, ay, [&](int cx) { return cx >= -ax; }, -kArcStep);
  const std::int32_t t = sum(ax, ay, [&](int cx) { return cx < e.a; }, kArcStep);
  const std::int32_t q = sum(-e.a, 0, [](int cx) { return cx < 0; }, kArcStep);
  return 2 * q + 2 * t;
}

std::int32_t measureArcText(const PlacementText& text, int kern, int spacing, bool upright) {
  const int n = text.length;
  if (n == 0) return 0;
  const int m = width('M');
  std::int32_t total = std::int32_t{n - 1} * spacing;
  for (int i = 0; i < n; ++i) total += upright ? m : width(text.at(i)) - kernTerm(text, i, kern);
  if (upright) return total - m;
  return total - width(text.at(0)) / 2 - width(text.at(n - 1)) / 2;
}

std::int32_t arcAdvance(const PlacementText& text, int position, int spacing, int extra, char justification,
                        int kern, bool upright) {
  std::int32_t a = upright ? width('M') + spacing
                           : width(text.at(position)) / 2 + width(text.at(position + 1)) / 2 + spacing -
                                 kernTerm(text, position, kern);
  if (justification == 'F' && text.at(position) == ' ') a += extra;
  return a;
}

bool findArcMiddle(int& index, std::int32_t& offset, const PlacementText& text, int kern, int spacing,
                   bool upright, int extra, std::int32_t total) {
  const std::int32_t half = total / 2;
  std::int32_t centre = 0;
  bool found = false;
  for (int j = 0; j < text.length; ++j) {
    if (j > 0) {
      centre += upright ? width('M') + spacing
                        : width(text.at(j - 1)) / 2 + width(text.at(j)) / 2 - kernTerm(text, j - 1, kern) + spacing;
      if (text.at(j - 1) == ' ') centre += extra;
    }
    if (centre < half) {
      index = j;
      offset = half - centre;
      found = true;
    }
  }
  return found;
}

int arcTangentAngle(int x, int y, int type, std::int64_t a2, std::int64_t b2) {
  const float fx = static_cast<float>(x);
  const float fa2 = static_cast<float>(a2);
  const float fb2 = static_cast<float>(b2);
  const float q = fb2 - fx * fx * fb2 / fa2;
  if (q <= 0) return 90;
  const float s = -(fx * fb2 * std::pow(q, -0.5f) / fa2);
  const float d = std::atan(s) * 180 / 3.1415f;
  float v = 0;
  if (type == kShapeLowerArc) v = y >= 0 ? d : -d;
  else v = y >= 0 ? -d : d;
  return static_cast<int>(std::lround(180 - v));
}

int correctArcQuadrant(int angle, int x, int y, int type) {
  const bool lower = type == kShapeLowerArc;
  if (x == 0 && y > 0) return lower ? 0 : 180;
  if (x == 0 && y < 0) return lower ? 180 : 0;
  if (x == 0) return angle;
  int from = 0;
  bool zeroIsFull = false;
  if (x < 0 && y >= 0) {
    from = lower ? 270 : 90;
    zeroIsFull = lower;
  } else if (x < 0) {
    from = lower ? 180 : 0;
  } else if (y <= 0) {
    from = lower ? 90 : 270;
    zeroIsFull = !lower;
  } else {
    from = lower ? 0 : 180;
  }
  if (zeroIsFull && angle == 0) angle = 360;
  if (angle < from || angle > from + 90) angle += 180;
  return angle;
}

int isOutsideSweep(PointXY point, int startX, int sweep) {
  const int edge = std::abs(startX);
  if (sweep <= 180) return (point.y < 0 || point.x < -edge || point.x > edge) ? -1 : 0;
  return (point.y < 0 && point.x > -edge && point.x < edge) ? -1 : 0;
}

void layoutArc(EffectObjectRef object) {
  const Handle characters = object.characters();
  const PlacementText text = placementText(characters);
  const int n = text.length;
  if (n == 0) return;
  LockedPlacements entries(characters);
  if (!entries) return;
  const int type = object.shapeType();
  const int storedSweep = object.arcSweep();
  int sweep = (storedSweep >= 178 && storedSweep <= 182) ? 180 : storedSweep;
  const CharPlacement first = entries.get(0);
  const BoxRect box = object.box();
  if (first.size > arcMaxSize(box)) return;
  object.setArcBandHeight(first.size * 20);
  selectMeasuringFont(first, object.font(), object.slant(), static_cast<std::uint16_t>(object.typeStyle()),
                      object.charWidth());

  const int half = currentEmTwips(first.character) / 2;
  const int left = box.left + half, top = box.top + half, right = box.right - half, bottom = box.bottom - half;
  const int cx = (right - left) / 2 + left;
  const int cy = (bottom - top) / 2 + top;
  ArcEllipse e;
  e.a = cx - left;
  e.b = cy - top;
  if (e.a <= 0 || e.b <= 0) return;
  e.a2 = std::int64_t{e.a} * e.a;
  e.b2 = std::int64_t{e.b} * e.b;

  // The start: the point of the lower half whose angle first reaches 180 - |180 - sweep| / 2.
  const int startAngle = normalizeDegrees(180 - std::abs(180 - sweep) / 2);
  ArcWalker w;
  if (sweep == 180) {
    w.x = -e.a;
    w.y = ellipseY(-e.a, e);
  } else {
    const Fixed* sine = lockSineTable();
    int x = e.a;
    int y = 0;
    int angle = -1;
    for (;;) {
      x -= kArcStep;
      if (x < -e.a || x > e.a || angle >= startAngle) break;
      y = ellipseY(x, e);
      angle = vectorAngle(x, y, sine);
    }
    unlockSineTable();
    w.x = x;
    w.y = y;
  }
  if (sweep > 180) {
    w.step = -kArcStep;
    w.lower = false;
    w.y = -std::abs(w.y);
  } else {
    w.step = kArcStep;
    w.lower = true;
    w.y = std::abs(w.y);
  }
  const int x0 = w.x;

  char justification = object.justification();
  if (justification != 'C' && justification != 'R' && justification != 'F') justification = 'L';
  const int stepBefore = w.step;
  walkArc(w, justification == 'F' ? width('M') : width('M') / 2, 0, e);
  if ((w.step < 0) != (stepBefore < 0) && sweep > 180) sweep = 170;

  const bool upright = object.flags() & kObjectUpright;
  const int kern = object.kerning();
  int spacing = justification == 'F' ? 0 : object.charSpacing();
  const std::int32_t textLength = measureArcText(text, kern, spacing, upright);
  const std::int32_t arcLen = arcLength(w.x, w.y, e, kMinimumChord, sweep);
  if (textLength >= arcLen) {
    showLayoutMessage(kMessageTextDoesNotFit.id);
    return;
  }

  int extra = 0;
  if (justification == 'C' || justification == 'F') {
    w = {0, e.b, -kArcStep, true};
  } else if (justification == 'R') {
    w.x = -w.x;
  }
  if (justification == 'F') extra = fullJustifyExtra(spacing, 'F', textLength, arcLen, text);

  int middle = 0;
  std::int32_t offset = 0;
  const bool found = findArcMiddle(middle, offset, text, kern, spacing, upright, justification == 'F' ? extra : 0,
                                   justification == 'F' ? arcLen : textLength);
  if (found && offset < 0) {
    unplaceRange(entries);
    showLayoutMessage(kMessageCannotLayOut.id);
    return;
  }

  const ArcRun run{entries, text, e, type, spacing, extra, justification, kern, upright};
  bool laidOut = true;
  if (n == 1) {
    const bool centred = justification == 'C' || justification == 'F';
    run.place(0, w.x, w.y, centred ? 0 : run.angleAt(w.x, w.y));
  } else if (justification == 'C' || justification == 'F') {
    laidOut = run.placeAlong(middle, -1, {0, e.b, -kArcStep, true}, offset);
    if (laidOut) {
      const CharPlacement m = entries.get(middle);
      laidOut = run.placeAlong(middle + 1, 1, {m.x, m.y, kArcStep, true}, run.advance(middle));
    }
  } else if (justification == 'R') {
    w.step = -w.step;
    run.place(n - 1, w.x, w.y, run.angleAt(w.x, w.y));
    laidOut = run.placeAlong(n - 2, -1, w, run.advance(n - 2));
  } else {
    run.place(0, w.x, w.y, run.angleAt(w.x, w.y));
    laidOut = run.placeAlong(1, 1, w, run.advance(0));
  }
  if (!laidOut) {
    unplaceRange(entries);
    showLayoutMessage(kMessageCannotLayOut.id);
    return;
  }

  if (justification != 'F') {
    enum { kSkipping, kKeeping, kCutting } phase = kSkipping;
    const bool backward = justification == 'R';
    for (int k = 0; k < n; ++k) {
      const int i = backward ? n - 1 - k : k;
      CharPlacement p = entries.get(i);
      const bool outside = isOutsideSweep({p.x, p.y}, x0, storedSweep) != 0;
      if (phase == kKeeping && outside) phase = kCutting;
      if (phase == kSkipping && !outside) phase = kKeeping;
      if (phase != kKeeping) {
        p.x = p.y = kNotPlaced;
        entries.set(i, p);
      }
    }
  }

  for (int i = 0; i < n; ++i) {
    CharPlacement p = entries.get(i);
    if (p.x == kNotPlaced) continue;
    if (type == kShapeUpperArc) p.y = static_cast<std::int16_t>(-p.y);
    if (!upright) p.angle = static_cast<std::int16_t>(normalizeDegrees(correctArcQuadrant(p.angle, p.x, p.y, type)));
    p.x = static_cast<std::int16_t>(p.x + cx);
    p.y = static_cast<std::int16_t>(p.y + cy);
    entries.set(i, p);
  }
}
