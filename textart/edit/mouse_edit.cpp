// Moving, resizing and turning effect objects with the mouse.
#include "textart/edit/mouse_edit.h"

#include <array>
#include <cstdio>

#include "foundation/input/cursors.h"
#include "foundation/input/devices.h"
#include "foundation/menus/menu_engine.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/video/video_binding.h"
#include "platform/bios/bios.h"
#include "textart/attributes/align_match.h"
#include "textart/edit/object_commands.h"
#include "textart/edit/object_geometry.h"
#include "textart/edit/undo.h"
#include "textart/layout/arc_layout.h"
#include "textart/layout/polygon_shape.h"
#include "textart/layout/text_layout.h"
#include "textart/math/view_geometry.h"
#include "textart/model/effect_object.h"
#include "textart/model/object_list.h"
#include "textart/render/effect_renderer.h"

namespace {

constexpr std::uint16_t kRotateColour = 0x2A2A;
constexpr std::uint16_t kSolidLine = 0xFFFF;
// Either of the two low bits of the shift state counts, so the left and the right Shift key do the
// same.
constexpr int kShiftKeys = 3;
constexpr unsigned char kDegreeSign = 0xF8;

// The ends keep their order, so left may exceed right; callers normalize the result before they
// test or store it.
BoxRect endsRect(const PointXY ends[2]) { return {ends[0].x, ends[0].y, ends[1].x, ends[1].y}; }

// A line's ends are stored as they appear on the page, already turned. The bounds are the
// rectangle around them, and the box is found by turning the ends back by the object's angle
// within those bounds. All three have to be written together, or a later turn would start from a
// box that no longer matches the ends.
void storeLineEnds(Handle object, const PointXY ends[2]) {
  LockedObject locked(object);
  if (!locked) return;
  EffectObjectRef o = locked.record();
  const PointXY a{lfViewToTwipsX(ends[0].x), lfViewToTwipsY(ends[0].y)};
  const PointXY b{lfViewToTwipsX(ends[1].x), lfViewToTwipsY(ends[1].y)};
  o.setLineStart(a);
  o.setLineEnd(b);
  const BoxRect bounds = normalizeRect({a.x, a.y, b.x, b.y});
  o.setBounds(bounds);
  const Fixed* sine = lockSineTable();
  const std::array<PointXY, 2> back{rotatePointXYInBox(a, -o.angle(), bounds, sine),
                                    rotatePointXYInBox(b, -o.angle(), bounds, sine)};
  unlockSineTable();
  BoxRect box;
  pointListBounds(back, box);
  o.setBox(box);
}

// Takes view units and stores twips. The box is fitted from the old box and the object's angle, so
// a turned object keeps its turn while it is dragged.
void storeBounds(Handle object, const BoxRect& view) {
  LockedObject locked(object);
  if (!locked) return;
  EffectObjectRef o = locked.record();
  const BoxRect bounds = boundsViewToTwips(view);
  o.setBounds(bounds);
  o.setBox(fitBoxToBounds(o.box(), bounds, o.angle()));
}

// Takes the outline off again when called a second time with the same box and angle, provided the
// caller has set the exclusive-or write mode. The corners are turned in twips, and the mouse
// pointer is hidden so that it does not mix with the pixels being inverted.
void xorTurnedOutline(const BoxRect& box, int angle, const Fixed* sine) {
  std::array<PointXY, 4> points{PointXY{box.left, box.top}, PointXY{box.right, box.top},
                                PointXY{box.right, box.bottom}, PointXY{box.left, box.bottom}};
  for (PointXY& p : points) p = rotatePointXYInBox(p, angle, box, sine);
  hideMouse();
  strokePolygon(points, 1, kSolidLine);
  showMouse();
}

}  // namespace

// A null handle leaves the selection as it is. When another object was selected, its outline is
// taken off before the selection changes, because the outline calls name no object themselves.
void lfPickObject(const ObjectRef& ref) {
  if (ref.handle == kNoHandle) return;
  const bool already = selection().handle == ref.handle;
  if (!already) showObjectOutline(false);
  lfSelectObject(ref);
  showObjectOutline(true);
  // Saved before lfDragStep or rotateObject writes to the record, so that Undo has the state from
  // before the drag or turn.
  lfSaveUndoBox(ref.handle);
}

bool lfDragStep(int region, int dx, int dy, BoxRect& work, PointXY ends[2]) {
  const Handle object = selection().handle;
  LockedObject probe(object);
  if (!probe) return false;
  const bool line = probe.record().shapeType() == kShapeLine;
  if (line) {
    PointXY a = ends[0], b = ends[1];
    // Region 1 moves the first end, region 2 the second and region 3 both, which shifts the whole
    // line.
    if (region == 1 || region == 3) a = {s16(a.x + dx), s16(a.y + dy)};
    if (region == 2 || region == 3) b = {s16(b.x + dx), s16(b.y + dy)};
    if (region < 1 || region > 3) return true;
    const PointXY moved[2] = {a, b};
    // The test comes before the outline is removed and before anything is stored, so a refused
    // step leaves the screen, the record and the caller's working values as they were.
    if (!isBoxOnPage(normalizeRect(endsRect(moved)))) {
      bios::beep();
      return false;
    }
    showObjectOutline(false);
    markSelectionOnRulers();
    ends[0] = a;
    ends[1] = b;
    storeLineEnds(object, ends);
    work = normalizeRect(endsRect(ends));
  } else {
    BoxRect r = work;
    switch (region) {
      // The regions run clockwise from the top left corner: odd numbers are corners, even ones up
      // to 8 are sides. Region 5 with dx 4 and dy -2 moves the right side by 4 and the bottom by
      // -2.
      case 1: r.left = s16(r.left + dx), r.top = s16(r.top + dy); break;
      case 2: r.top = s16(r.top + dy); break;
      case 3: r.right = s16(r.right + dx), r.top = s16(r.top + dy); break;
      case 4: r.right = s16(r.right + dx); break;
      case 5: r.right = s16(r.right + dx), r.bottom = s16(r.bottom + dy); break;
      case 6: r.bottom = s16(r.bottom + dy); break;
      case 7: r.left = s16(r.left + dx), r.bottom = s16(r.bottom + dy); break;
      case 8: r.left = s16(r.left + dx); break;
      case kHandleRegionBox:
        r = shiftedBox(r, dx, dy);
        // The first step of a move switches to the moving mode and its cursor; lfClickObject
        // resets the tool after the release.
        if (getToolMode() == kToolModePointer) {
          setToolMode(kToolModeMoving);
          setToolCursor(kToolModeMoving);
        }
        break;
      default: return true;
    }
    // The size test ignores the sign, so a side pulled past its opposite can pass. With left 100,
    // right 150 and dx 70 on region 8, the sides are 170 and 150; the width of 20 is accepted and
    // normalized to 150..170.
    if (!lfIsValidObjectBox(r)) {
      bios::beep();
      return false;
    }
    showObjectOutline(false);
    markSelectionOnRulers();
    work = normalizeRect(r);
    storeBounds(object, work);
  }
  showObjectOutline(true);
  markSelectionOnRulers();
  return true;
}

// Tool clicks are offered to pickToolClick first, then the rotate mode is served, and what is left
// is a drag. The drag loop feeds lfDragStep with differences between events; layout and full
// redrawing wait for the release.
int lfClickObject(const EventRecord& press, const ObjectRef& ref) {
  if (pickToolClick(press, ref)) return 0;
  if (getToolMode() == kToolModeRotate) {
    lfPickObject(ref);
    rotateObject(-1);
    resetToolState();
    return 0;
  }
  BoxRect redraw;
  // Measured before the pick and the drag, so that the area of the old image can still be erased
  // after the object has moved away.
  objectRedrawBounds(redraw, ref.handle);
  lfPickObject(ref);
  // Ruler marks are switched here, twice in each accepted step and once after the loop. One call
  // plus 2n plus one is even, so keep the pairs when adding an exit.
  markSelectionOnRulers();
  const BoxRect start = lfGetObjectBox(ref.handle);
  BoxRect work = start;
  PointXY ends[2];
  bool line = false;
  {
    LockedObject locked(ref.handle);
    if (!locked) return 0;
    line = locked.record().shapeType() == kShapeLine;
    const PointXY a = locked.record().lineStart(), b = locked.record().lineEnd();
    ends[0] = {lfTwipsToViewX(a.x), lfTwipsToViewY(a.y)};
    ends[1] = {lfTwipsToViewX(b.x), lfTwipsToViewY(b.y)};
  }
  // The region is decided once, at the press, and holds until the release even when the pointer
  // leaves the handle.
  const int region = handleRegionAt(press.x, press.y);
  clipToView();
  const int mouse = isMousePresent();
  int lastX = press.x, lastY = press.y;
  bool handlesOff = false;
  for (;;) {
    pollInput(mouse);
    EventRecord event;
    if (!getEvent(&event)) continue;
    if (event.type == kEventButtonUp) break;
    // Positions in the first 8 ticks after the press are ignored, so a quick click does not nudge
    // the object. The last position is not updated meanwhile, so the first accepted event carries
    // the whole movement since the press.
    if (event.type != kEventButtonDown || event.time - press.time < kDragDelayTicks) continue;
    if (event.x == lastX && event.y == lastY) continue;
    // The handles were drawn where the object was; they go before it moves (region 0 moves nothing).
    if (!handlesOff && region != 0) showObjectHandles(false);
    handlesOff = region != 0;
    lfDragStep(region, event.x - lastX, event.y - lastY, work, ends);
    lastX = event.x;
    lastY = event.y;
  }
  markSelectionOnRulers();
  const Handle object = ref.handle;
  // A line's bounds are read back from its record, the same way as `start` was, so the comparison
  // below works on equally rounded values.
  const BoxRect now = line ? lfGetObjectBox(object) : work;
  if (!(now == start)) {
    lfMarkModified();
    const bool resized = now.right - now.left != start.right - start.left || now.bottom - now.top != start.bottom - start.top;
    if (line) {
      layoutEffectObject(object);
    } else if (resized) {
      {
        LockedObject locked(object);
        EffectObjectRef o = locked.record();
        // Resizing gives up the turn: the angle becomes 0 and the box becomes the bounds before
        // the layout runs.
        if (o.angle() != 0) {
          o.setAngle(0);
          o.setBox(fitBoxToBounds(o.box(), o.bounds(), 0));
        }
      }
      layoutEffectObject(object);
    } else {
      // A pure move keeps the layout and carries the character placements from the old bounds to
      // the new ones.
      remapPlacements(object, boundsViewToTwips(now), boundsViewToTwips(start));
    }
    showObjectOutline(false);
    redrawAroundDrag(object, redraw.left, redraw.top, redraw.right, redraw.bottom);
    redrawObjectInView(object);
  }
  lfShowObjectMarks();
  if (getToolMode() == kToolModeMoving) resetToolState();
  setFullScreenClip();
  return 0;
}

// Draws an outline, then replaces it whenever the angle changes. The write mode, the colour and
// the sine table lock are given back at the single exit at the end.
int rotateByMouse(const BoxRect& box, int startAngle) {
  const int cx = (box.right - box.left) / 2 + box.left, cy = (box.bottom - box.top) / 2 + box.top;
  const Fixed* sine = lockSineTable();
  const std::uint16_t mode = videoGetWriteMode(), colour = videoGetColor();
  videoSetWriteMode(kWriteModeXor);
  videoSetColor(kRotateColour);
  int angle = normalizeDegrees(startAngle);
  xorTurnedOutline(box, angle, sine);
  bool haveReference = false;
  int reference = 0;
  for (;;) {
    bios::keyWaiting();  // a look at the keyboard, as every input loop makes (it takes no key)
    if (getShiftState() & kShiftKeys) {
      // Shift is reported through the range of the result: an outline at 45 degrees returns 405,
      // and rotateObject opens the dialog for any value from 360 up.
      angle += 360;
      break;
    }
    MouseState mouse;
    getMouseEvent(&mouse);
    if (mouse.code == kMouseReleased) break;
    if (!mouseMoved()) continue;
    const ViewState& v = viewState();
    const int x = lfViewToTwipsX(mouse.x - v.viewLeft) + v.originX, y = lfViewToTwipsY(mouse.y - v.viewTop) + v.originY;
    // Screen y grows downwards, hence cy - y.
    const int a = -vectorAngle(x - cx, cy - y, sine);
    // The first movement sets the reference, so the outline does not jump to the pointer. With a
    // start angle of 30, a reference of 10 and a current angle of 25, the new angle is 30 - 10 +
    // 25 = 45.
    if (!haveReference) {
      reference = a;
      haveReference = true;
    }
    const int next = normalizeDegrees(startAngle - reference + a);
    char text[16];
    std::snprintf(text, sizeof text, "%3d%c", next, static_cast<char>(kDegreeSign));
    showStatusLine(text);
    // An unchanged angle needs no redrawing, which spares the outline a flicker.
    if (next == angle) continue;
    xorTurnedOutline(box, angle, sine);
    angle = next;
    xorTurnedOutline(box, angle, sine);
  }
  // Takes the last outline off; the remainder undoes the 360 that Shift may have added, so the
  // angle matches the one drawn.
  xorTurnedOutline(box, angle % 360, sine);
  videoSetWriteMode(mode);
  videoSetColor(colour);
  unlockSineTable();
  return angle;
}
