/*
 * Draws effect objects wherever the video driver currently points, and repairs the parts of the
 * view that edits disturb. renderEffectObject locks an object and picks a routine by shape type;
 * that routine turns twips into screen pixels, draws fill and outline, and hands over to
 * finishShape for the characters. The redraw functions share two pieces of state: the driver's
 * clip, which both selects the objects and limits their pixels, and viewState().damage, the
 * rectangle being repaired. Damage must be computed and erased before the objects over it are
 * redrawn, because redrawing clears nothing.
 */
#include "textart/render/effect_renderer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "foundation/video/video_binding.h"
#include "textart/layout/arc_layout.h"
#include "textart/layout/glyph_drawing.h"
#include "textart/layout/layout_hooks.h"
#include "textart/layout/polygon_shape.h"
#include "textart/layout/trapezoid_layout.h"
#include "textart/math/program_hooks.h"
#include "textart/math/span_fill.h"
#include "textart/math/tracers.h"
#include "textart/math/view_geometry.h"
#include "textart/model/effect_object.h"
#include "textart/model/object_list.h"

namespace {

RendererServices services;

// Each of the two edges in fillArcBand gets its own buffer of this many entries, 256.
constexpr int kFillBufferEntries = 1024 / 4;

void call(void (*hook)()) {
  if (hook != nullptr) hook();
}

bool onScreen() { return viewState().renderMode == 0; }

// The outline of every shape type is skipped off screen when it is a guide.
bool outlineDrawn(const EffectObjectRef& object) {
  return onScreen() || object.outlinePattern() != kGuideOutline;
}

void setOutlinePen(const EffectObjectRef& object) {
  videoSetColor(object.outlineColour());
  videoSetLineStyle(object.outlinePattern());
}

// The pen is reset before the characters are drawn, so the outline's colour and dot pattern do not
// carry over into them. Shape routines call this even when the outline was skipped, so a guide
// line still shows its text off screen.
void finishShape(const EffectObjectRef& object) {
  videoSetColor(0);
  videoSetLineStyle(kLineStyleSolid);
  if (object.characters() != kNoHandle) drawEffectObject(object);
}

// Two steps: twips to view units, then page position to screen position. screenToTwips undoes them
// in the opposite order.
PackedPoint twipsToScreen(int x, int y) { return pageToScreenPoint(twipsToViewPoint(packPoint(x, y))); }
PackedPoint screenToTwips(PointXY p) { return viewToTwipsPoint(screenToPagePoint(packPoint(p.x, p.y))); }

PointXY asPoint(PackedPoint p) { return {pointX(p), pointY(p)}; }

// A screen point turned with the object about the centre of its box (in twips).
PointXY rotateScreenPoint(PointXY p, int angle, const BoxRect& box) {
  // An unturned point returns untouched, which also spares it the rounding of a trip through twips
  // and back. Other points must make that trip because the box, and so the centre of rotation, is
  // in twips.
  if (angle == 0) return p;
  const PackedPoint t = screenToTwips(p);
  const PackedPoint turned = rotatePointInBox(pointX(t), pointY(t), angle, box, lockSineTable());
  unlockSineTable();
  return asPoint(twipsToScreen(pointX(turned), pointY(turned)));
}

void drawLineObject(EffectObjectRef object) {
  const PointXY ends[2] = {object.lineStart(), object.lineEnd()};
  PointXY screen[2];
  for (int i = 0; i < 2; ++i) screen[i] = asPoint(twipsToScreen(ends[i].x, ends[i].y));
  BoxRect twipsBox, screenBox;
  pointListBounds(ends, twipsBox);
  pointListBounds(screen, screenBox);
  setOutlinePen(object);
  if (outlineDrawn(object)) {
    PointXY mapped[2];
    mapPointList(ends, mapped, twipsBox, screenBox);
    drawThickLine(mapped[0].x, mapped[0].y, mapped[1].x, mapped[1].y, object.outlineWidth());
  }
  finishShape(object);
}

void drawPolygonObject(EffectObjectRef object) {
  setOutlinePen(object);
  // Held in a local so that the pointer from data() stays valid during the call below; a null
  // pattern means no fill.
  const Pattern8 pattern = object.shapePattern();
  const bool filled = (object.patternFlags() & kFillShape) != 0;
  drawPolygonShape(object.polygonSides(), object.angle(), object.box(), filled ? pattern.data() : nullptr,
                   object.outlineWidth(), object.outlinePattern());
  finishShape(object);
}

void drawPerspectiveObject(EffectObjectRef object) {
  const BoxRect box = object.box();
  const PerspectiveCorners c = perspectiveCorners(object.perspectiveDirection(), object.perspectiveSize(),
                                                  {box.left, box.top}, {box.right, box.bottom}, 1);
  // Order matters below: 0 and 1 are the left and right ends of the bottom line, 2 and 3 those of
  // the top line, so index + 2 is the corner on the same side of the other line.
  std::array<PointXY, 4> p = {c.bottomLeft, c.bottomRight, c.topLeft, c.topRight};
  // The first guide line's slope snapped to a whole degree.
  const int dx = p[1].x - p[0].x;
  // A vertical line has no slope to snap, and the cosine test below keeps the division from
  // meeting zero.
  if (dx != 0) {
    const Fixed* sine = lockSineTable();
    const int a = vectorAngle(dx, p[1].y - p[0].y, sine);
    const Fixed cosine = tableCos(a, sine);
    const Fixed sinus = tableSin(a, sine);
    unlockSineTable();
    if (cosine != 0) {
      // Height gained over dx at the whole-degree angle, multiplied in 64 bits to avoid overflow.
      // With dx 2000 and an angle of 3 degrees the rise is about 105, so if p[0].y is 1000 and
      // p[1].y was 1100, the right end moves to about 1105.
      const auto rise = static_cast<std::int32_t>(static_cast<std::int64_t>(dx) * sinus / cosine);
      // Direction 1 moves the left end, the others the right end. The top corner on that side then
      // moves by the same amount, keeping the distance between the two lines there.
      const int changed = object.perspectiveDirection() == 1 ? 0 : 1;
      const int before = p[changed].y;
      p[changed].y = static_cast<std::int16_t>(changed == 0 ? p[1].y - rise : p[0].y + rise);
      const int moved = p[changed].y - before;
      p[changed + 2].y = static_cast<std::int16_t>(p[changed + 2].y + moved);
    }
  }
  const Fixed* sine = lockSineTable();
  for (int i = 0; i < 4; ++i) {
    // Clamping comes before the rotation because box describes the unturned object; a turned
    // corner may rightly lie outside it. The turned corners are stored in twips, so drawing also
    // updates the object, and does so before its characters are drawn.
    p[i].y = std::clamp(p[i].y, box.top, box.bottom);
    const PackedPoint turned = rotatePointInBox(p[i].x, p[i].y, object.angle(), box, sine);
    p[i] = asPoint(turned);
    object.setPerspectiveCorner(i, p[i]);
  }
  unlockSineTable();
  PointXY s[4];
  for (int i = 0; i < 4; ++i) s[i] = asPoint(twipsToScreen(p[i].x, p[i].y));
  setOutlinePen(object);
  if (outlineDrawn(object)) {
    drawThickLine(s[0].x, s[0].y, s[1].x, s[1].y, object.outlineWidth());
    drawThickLine(s[2].x, s[2].y, s[3].x, s[3].y, object.outlineWidth());
  }
  finishShape(object);
}

struct ArcBoxes {
  PackedPoint outer1, outer2, inner1, inner2;  // screen corners
  PackedPoint angles;
};

void traceInto(PackedPoint c1, PackedPoint c2, PackedPoint angles, PlotFunction plot) {
  traceArc(c1, c2, angles, 0, plot);
}

// Lets an arc trace feed the bounds accumulator instead of drawing pixels.
void boundsPlot(int x, int y) { boundsAdd(packPoint(x, y)); }

// The band between the two arcs filled with the shape pattern, through the two-edge filler.
void fillArcBand(EffectObjectRef object, const ArcBoxes& b, int sweep) {
  videoSetColor(kMonoScreenColor);
  const Pattern8 pattern = object.shapePattern();
  videoSetFillPattern(pattern.data());
  std::array<SpanEntry, kFillBufferEntries> outerBuffer{}, innerBuffer{};

  PointXY outerEnd, outerStart, innerEnd, innerStart;
  boundsReset();
  // These first traces only yield the end points and the cross-mark state. Both describe the
  // latest arc, so they must be read before the next trace; the bounds gathered here are
  // discarded.
  traceInto(b.outer1, b.outer2, b.angles, boundsPlot);
  const bool outerCross = lastArcWasCrossMark();
  getArcEndPoints(outerEnd, outerStart);
  boundsReset();
  traceInto(b.inner1, b.inner2, b.angles, boundsPlot);
  const bool innerCross = lastArcWasCrossMark();
  getArcEndPoints(innerEnd, innerStart);
  // An arc reduced to a cross mark encloses no band, so nothing is filled, but the fill pattern is
  // still cleared.
  if (outerCross || innerCross) {
    videoSetFillPattern(nullptr);
    return;
  }

  boundsReset();
  traceInto(b.inner1, b.inner2, b.angles, boundsPlot);
  // The end points widen the bounds of whichever edge later receives the two straight end lines:
  // the inner edge above 180 degrees, the outer edge otherwise. This test must agree with the
  // choice of rays below.
  if (sweep > 180) {
    for (PointXY p : {outerEnd, outerStart, innerEnd, innerStart}) boundsAdd(packPoint(p.x, p.y));
  }
  BoxRect inner = *boundsGet();
  boundsReset();
  traceInto(b.outer1, b.outer2, b.angles, boundsPlot);
  if (sweep <= 180) {
    for (PointXY p : {outerEnd, outerStart, innerEnd, innerStart}) boundsAdd(packPoint(p.x, p.y));
  }
  BoxRect outer = *boundsGet();
  // Both edges get a common first row (lower arc) or last row (upper arc). Tops of 100 and 120
  // both become 121; bottoms of 80 and 95 both become 78.
  if (object.shapeType() == kShapeLowerArc) {
    inner.top = outer.top = static_cast<std::int16_t>(std::max(inner.top, outer.top) + 1);
  } else {
    inner.bottom = outer.bottom = static_cast<std::int16_t>(std::min(inner.bottom, outer.bottom) - 2);
  }

  edgeFillBegin(0, outer.top, outer.bottom, outerBuffer, object.shapeType());
  edgeFillBegin(1, inner.top, inner.bottom, innerBuffer, object.shapeType());
  PlotFunction rays = sweep > 180 ? edgeFillAddPoint1 : edgeFillAddPoint0;
  int first0 = 0, last0 = -1, first1 = 0, last1 = -1;
  // Each pass advances both edges to their next band of rows and then traces the complete outline
  // again, until the later band end reaches the lower of the two bottoms.
  do {
    edgeFillNextBand(0, first0, last0);
    edgeFillNextBand(1, first1, last1);
    traceInto(b.outer1, b.outer2, b.angles, edgeFillAddPoint0);
    traceInto(b.inner1, b.inner2, b.angles, edgeFillAddPoint1);
    traceLine(packPoint(outerEnd.x, outerEnd.y), packPoint(innerEnd.x, innerEnd.y), rays);
    traceLine(packPoint(outerStart.x, outerStart.y), packPoint(innerStart.x, innerStart.y), rays);
  } while (std::max(last0, last1) < std::max(outer.bottom, inner.bottom));
  edgeFillEnd(0);
  videoSetFillPattern(nullptr);
}

void drawArcObject(EffectObjectRef object) {
  const int sweep = object.arcSweep();
  const int half = sweep / 2;
  ArcBoxes b;
  // The sweep is centred on 0 degrees for an upper arc and on 180 for a lower one: a sweep of 90
  // gives 315 to 45, or 135 to 225. Halving drops the odd degree, so 91 gives the same angles.
  b.angles = object.shapeType() == kShapeUpperArc ? packPoint(360 - half, half) : packPoint(180 - half, 180 + half);
  const BoxRect box = object.box();
  // The inner box is inset equally on all four sides, with a cap taken from the box size. A
  // thickness of 300 turns 0, 0, 4000, 2000 into 300, 300, 3700, 1700.
  const int thickness = std::min<int>(object.arcBandHeight(), 20 * arcMaxSize(box));
  b.outer1 = twipsToScreen(box.left, box.top);
  b.outer2 = twipsToScreen(box.right, box.bottom);
  b.inner1 = twipsToScreen(box.left + thickness, box.top + thickness);
  b.inner2 = twipsToScreen(box.right - thickness, box.bottom - thickness);

  // Filled before the outline so that the outline lies on top. The filler traces its arcs at angle
  // 0, so a turned arc gets its outline only.
  if ((object.patternFlags() & kFillShape) && object.angle() == 0) fillArcBand(object, b, sweep);

  setOutlinePen(object);
  if (outlineDrawn(object)) {
    PointXY outerEnd, outerStart, innerEnd, innerStart;
    drawArcPixels(b.outer1, b.outer2, b.angles, object.angle());
    getArcEndPoints(outerEnd, outerStart);
    drawArcPixels(b.inner1, b.inner2, b.angles, object.angle());
    getArcEndPoints(innerEnd, innerStart);
    const int angle = object.angle();
    // The end points are turned here, separately from the arcs, so that the two closing lines meet
    // the turned arc ends.
    outerEnd = rotateScreenPoint(outerEnd, angle, box);
    outerStart = rotateScreenPoint(outerStart, angle, box);
    innerEnd = rotateScreenPoint(innerEnd, angle, box);
    innerStart = rotateScreenPoint(innerStart, angle, box);
    videoMoveTo(outerEnd.x, outerEnd.y);
    videoLineTo(innerEnd.x, innerEnd.y);
    videoMoveTo(outerStart.x, outerStart.y);
    videoLineTo(innerStart.x, innerStart.y);
  }
  finishShape(object);
}

// Edges are inclusive, so boxes that merely touch count as overlapping.
bool overlaps(const BoxRect& a, const BoxRect& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// The box an object is tested against the clip with.
BoxRect clipTestBox(Handle object) {
  {
    // The inner scope releases this lock before objectRedrawBounds locks the same object. A line
    // takes the wider redraw bounds because its characters reach beyond the baseline's own box.
    LockedObject locked(object);
    if (!locked) return {kNotPlaced, kNotPlaced, kNotPlaced, kNotPlaced};
    if (locked.record().shapeType() != kShapeLine) return locked.record().bounds();
  }
  BoxRect box;
  objectRedrawBounds(box, object);
  return box;
}

void drawObjectsMeeting(const BoxRect& twips, Handle except) {
  for (int i = 0; i < kMaxEffectObjects; ++i) {
    const Handle object = getEffectObject(i);
    // The first empty slot ends the list; it is not skipped over.
    if (object == kNoHandle) break;
    if (object == except) continue;
    if (!overlaps(clipTestBox(object), twips)) continue;
    if (onScreen()) {
      call(textArtHooks().hidePointer);
      renderEffectObject(object);
      call(textArtHooks().showPointer);
    } else {
      call(textArtHooks().stepWaitCursor);
      renderEffectObject(object);
    }
  }
}

// Brings 32-bit sums back into a 16-bit side by saturating instead of wrapping: 40000 becomes
// 32767.
std::int16_t clampSide(std::int32_t value) { return static_cast<std::int16_t>(std::clamp<std::int32_t>(value, -32768, 32767)); }

void setClip(const BoxRect& r) { videoSetClip(r.left, r.top, r.right, r.bottom); }

BoxRect currentClip() {
  std::int16_t clip[4];
  videoGetClip(clip);
  return {clip[0], clip[1], clip[2], clip[3]};
}

}  // namespace

void setRendererServices(const RendererServices& s) { services = s; }

TextArtHooks videoDrawingHooks() {
  TextArtHooks hooks;
  hooks.putPixel = [](int x, int y) { videoPutPixel(x, y); };
  hooks.fillSpan = [](int x1, int y, int x2, int writeMode) {
    // The write mode is put back after each span, so one span's mode cannot affect later drawing.
    const std::uint16_t kept = videoGetWriteMode();
    if (writeMode != kCurrentWriteMode) videoSetWriteMode(static_cast<std::uint16_t>(writeMode));
    videoFillSpan(x1, y, x2, y);
    videoSetWriteMode(kept);
  };
  hooks.moveTo = [](int x, int y) { videoMoveTo(x, y); };
  hooks.lineTo = [](int x, int y) { videoLineTo(x, y); };
  hooks.setClip = [](int l, int t, int r, int b) { videoSetClip(l, t, r, b); };
  return hooks;
}

void installVideoDrawing() {
  setTextArtHooks(videoDrawingHooks());
  LayoutHooks layout;
  layout.drawThickLine = drawThickLine;
  setLayoutHooks(layout);
}

void renderEffectObject(Handle handle) {
  // The lock lasts until the function returns, because the shape routines work on the record
  // through it.
  LockedObject locked(handle);
  if (!locked) return;
  EffectObjectRef object = locked.record();
  switch (object.shapeType()) {
    case kShapeLine: drawLineObject(object); break;
    case kShapePolygon: drawPolygonObject(object); break;
    case kShapeUpperArc:
    case kShapeLowerArc: drawArcObject(object); break;
    case kShapePerspective: drawPerspectiveObject(object); break;
    default: break;
  }
}

// Builds the thickness from one-pixel lines, stepping in y for flat lines and in x for steep ones,
// 45 degrees included. The direction decides which side grows: from (0, 10) to (100, 20) with
// width 3, copies lie 0, 1 and 2 pixels up; with the ends swapped they go down. Width 0 draws
// nothing.
void drawThickLine(int x1, int y1, int x2, int y2, int width) {
  const bool flat = std::abs(x2 - x1) > std::abs(y2 - y1);
  for (int i = 0; i < width; ++i) {
    videoMoveTo(x1, y1);
    videoLineTo(x2, y2);
    if (flat) {
      const int dy = x2 >= x1 ? -1 : 1;
      y1 += dy;
      y2 += dy;
    } else {
      const int dx = y2 >= y1 ? -1 : 1;
      x1 += dx;
      x2 += dx;
    }
  }
}

void objectRedrawBounds(BoxRect& out, Handle handle) {
  out = {kNotPlaced, kNotPlaced, kNotPlaced, kNotPlaced};
  LockedObject locked(handle);
  if (!locked) return;
  const EffectObjectRef object = locked.record();
  std::int32_t left = object.bounds().left, top = object.bounds().top;
  std::int32_t right = object.bounds().right, bottom = object.bounds().bottom;
  const Handle characters = object.characters();
  if (characters != kNoHandle) {
    LockedPlacements entries(characters);
    int firstSize = 0, largest = 0;
    for (int i = 0; i < entries.count(); ++i) {
      const CharPlacement p = entries.get(i);
      if (i == 0) firstSize = p.size;
      // Unplaced characters and sizes outside 2 to kMaxCharSize do not count towards the largest.
      if (p.x != kNotPlaced && p.size > 1 && p.size <= kMaxCharSize) largest = std::max<int>(largest, p.size);
    }
    const ShadowSpec shadow = object.shadowSpec();
    const bool shadowed = (object.flags() & kObjectShadow) != 0;
    std::vector<std::int32_t> margins;
    const int scale = shadowed && shadow.size > 100 ? shadow.size : 100;
    if (object.shapeType() == kShapeLine) margins.push_back(std::int32_t{20} * firstSize * scale / 100);
    if (object.shapeType() == kShapePerspective && object.perspectiveDirection() == 0)
      margins.push_back(20 * largest / 2);
    if (object.slant() != 0) margins.push_back(20 * largest / 2);
    if (shadowed && shadow.size > 100) margins.push_back(std::int32_t{20} * largest * shadow.size / 100);
    if (shadowed) {
      const int offset = std::max(std::abs(shadow.offsetX), std::abs(shadow.offsetY));
      margins.push_back(std::int32_t{20} * (largest * shadow.size / 100) * offset / 100);
    }
    // Margins add up on every side, at 20 twips to a point. Slanted text with a largest size of
    // 40, shadow size 150 and shadow offset 10 gives 400 + 1200 + 120 = 1720. The limits are
    // tested before each margin, so a left side of 100 can drop to -300 and then stays there.
    for (const std::int32_t m : margins) {
      if (left > 0) left -= m;
      if (top > 0) top -= m;
      if (right < 32767) right += m;
      if (bottom < 32767) bottom += m;
    }
  }
  if (onScreen()) {
    const std::int32_t pageRight = lfViewToTwipsX(lfGetPageWidth());
    const std::int32_t pageBottom = lfViewToTwipsY(lfGetPageHeight());
    left = std::clamp<std::int32_t>(left, 0, pageRight);
    right = std::clamp<std::int32_t>(right, 0, pageRight);
    top = std::clamp<std::int32_t>(top, 0, pageBottom);
    bottom = std::clamp<std::int32_t>(bottom, 0, pageBottom);
  }
  out = {clampSide(left), clampSide(top), clampSide(right), clampSide(bottom)};
}

// Reverses the view mapping: the view's screen position is subtracted, the rest scaled to twips,
// and the scroll origin, already in twips, added last.
BoxRect clipInTwips() {
  const ViewState& v = viewState();
  const BoxRect clip = currentClip();
  return {clampSide(lfViewToTwipsX(clip.left - v.viewLeft) + v.originX),
          clampSide(lfViewToTwipsY(clip.top - v.viewTop) + v.originY),
          clampSide(lfViewToTwipsX(clip.right - v.viewLeft) + v.originX),
          clampSide(lfViewToTwipsY(clip.bottom - v.viewTop) + v.originY)};
}

// The caller sets the clip first; it is read here and left unchanged.
void redrawObjectsInClip(Handle except) {
  drawObjectsMeeting(clipInTwips(), except);
  if (onScreen()) call(services.updateScrollThumbs);
}

void clipToView() {
  const ViewState& v = viewState();
  videoSetClip(v.viewLeft, v.viewTop, v.viewRight, v.viewBottom);
}

// Keeps the caller's colour but leaves the fill pattern cleared.
void fillViewArea(int x1, int y1, int x2, int y2) {
  videoSetFillPattern(nullptr);
  const std::uint16_t colour = videoGetColor();
  videoSetColor(kMonoScreenColor);
  static constexpr std::uint8_t kSolid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  videoSetFillPattern(kSolid);
  videoDrawBox(kShapeFilled, x1, y1, x2, y2);
  videoSetFillPattern(nullptr);
  videoSetColor(colour);
}

// The order is clear, objects, selection marks. The marks are exclusive-or drawing, so they must
// go over the finished picture for a later hide to remove them exactly.
void lfRedrawView() {
  const BoxRect kept = currentClip();
  clipToView();
  if (services.clearPageView != nullptr) {
    services.clearPageView();
  } else {
    const ViewState& v = viewState();
    fillViewArea(v.viewLeft, v.viewTop, v.viewRight, v.viewBottom);
  }
  redrawObjectsInClip(kNoHandle);
  call(textArtHooks().showSelectionMarks);
  setClip(kept);
}

// The corners may come in either order. They are sorted, widened by kDamageMargin and cut to the
// view: x values 300 and 200 with the view starting at 198 give a left side of 198, not 195. An
// area wholly outside the view comes out inverted, which eraseDamageArea tests for.
void computeDamageRect(int x1, int y1, int x2, int y2) {
  ViewState& v = viewState();
  const PackedPoint a = twipsToScreen(x1, y1);
  const PackedPoint b = twipsToScreen(x2, y2);
  v.damage = {clampSide(std::max<int>(std::min(pointX(a), pointX(b)) - kDamageMargin, v.viewLeft)),
              clampSide(std::max<int>(std::min(pointY(a), pointY(b)) - kDamageMargin, v.viewTop)),
              clampSide(std::min<int>(std::max(pointX(a), pointX(b)) + kDamageMargin, v.viewRight)),
              clampSide(std::min<int>(std::max(pointY(a), pointY(b)) + kDamageMargin, v.viewBottom))};
}

void eraseDamageArea(int x1, int y1, int x2, int y2) {
  // The sentinel in x1 returns early and leaves the stored damage as it was.
  if (x1 == kNoDamage) return;
  computeDamageRect(x1, y1, x2, y2);
  const BoxRect& d = viewState().damage;
  if (d.left > d.right || d.top > d.bottom) return;
  fillViewArea(d.left, d.top, d.right, d.bottom);
}

// Relies on the damage rectangle having been set and erased beforehand; only the clip is restored.
void redrawDamageExcept(Handle except) {
  const BoxRect kept = currentClip();
  clipToDamageRect();
  const BoxRect& d = viewState().damage;
  videoSetClip(d.left, d.top, d.right, d.bottom);
  redrawObjectsInClip(except);
  setClip(kept);
}

void redrawDamage() { redrawDamageExcept(kNoHandle); }

void redrawAroundDrag(Handle except, int x1, int y1, int x2, int y2) {
  const BoxRect kept = currentClip();
  // The drag borrows the shared damage rectangle, so the earlier one is saved and put back
  // afterwards.
  const BoxRect keptDamage = viewState().damage;
  eraseDamageArea(x1, y1, x2, y2);
  if (x1 != kNoDamage) redrawDamageExcept(except);
  viewState().damage = keptDamage;
  setClip(kept);
}

// Draws the object over what is already there and leaves the clip set to the view.
void redrawObjectInView(Handle object) {
  clipToView();
  renderEffectObject(object);
}

void redrawSelectionArea() {
  const Handle selected = selection().handle;
  if (selected == kNoHandle) return;
  BoxRect bounds;
  objectRedrawBounds(bounds, selected);
  const PackedPoint a = twipsToScreen(bounds.left, bounds.top);
  const PackedPoint b = twipsToScreen(bounds.right, bounds.bottom);
  ViewState& v = viewState();
  // Set directly, without kDamageMargin or the cut to the view, since objectRedrawBounds has
  // already added room for slant and shadow.
  v.damage = {pointX(a), pointY(a), pointX(b), pointY(b)};
  fillViewArea(v.damage.left, v.damage.top, v.damage.right, v.damage.bottom);
  redrawDamage();
}
