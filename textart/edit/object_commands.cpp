// The shape option, rotation and toolbox commands, and creating objects by dragging.
#include "textart/edit/object_commands.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/input/cursors.h"
#include "foundation/input/devices.h"
#include "foundation/menus/menu_engine.h"
#include "foundation/resources/resource_file.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/scrollbars/scroll_bar.h"
#include "foundation/video/video_binding.h"
#include "platform/bios/bios.h"
#include "textart/attributes/align_match.h"
#include "textart/dialogs/shape_dialogs.h"
#include "textart/edit/edit_resources.h"
#include "textart/edit/mouse_edit.h"
#include "textart/edit/object_geometry.h"
#include "textart/edit/selection.h"
#include "textart/edit/undo.h"
#include "textart/layout/layout_hooks.h"
#include "textart/layout/shape_change.h"
#include "textart/layout/text_layout.h"
#include "textart/math/view_geometry.h"
#include "textart/model/effect_object.h"
#include "textart/model/object_list.h"
#include "textart/program/qvp_program.h"
#include "textart/render/effect_renderer.h"
#include "textart/resources/qvp_resources.h"

namespace {

constexpr int kEsc = 27;
constexpr int kNoSelectionResult = 36;
// Returned by armShapeTool when the object list is full or the option dialog was cancelled.
constexpr int kCreateRefused = 4;
constexpr int kScrollStep = 16;
// The smallest side lfIsValidObjectBox accepts, since it asks for more than 14.
constexpr int kMinimumCreatedBox = 15;
constexpr int kOutsideWaitTicks = 4;

// 1 from the arming of a shape tool until resetToolState clears it.
int armed = 0;
// The shape of the tool armed last. It stays set after resetToolState; the rubber band reads it to
// choose between a line and a box.
int armedType = 0;

int beepOnly() {
  bios::beep();
  return 0;
}

}  // namespace

// The object's area erased and the others in it redrawn, then the object drawn with its marks.
void redrawEdited(Handle object, const BoxRect& oldBounds) {
  // The object must already have its new bounds here, while `oldBounds` was measured before the
  // change. The union of both is erased: old 100..200 and new 150..260 give 100..260.
  BoxRect now;
  objectRedrawBounds(now, object);
  const BoxRect area = oldBounds.left == kNoDamage
                           ? now
                           : BoxRect{std::min(oldBounds.left, now.left), std::min(oldBounds.top, now.top),
                                     std::max(oldBounds.right, now.right), std::max(oldBounds.bottom, now.bottom)};
  redrawAroundDrag(object, area.left, area.top, area.right, area.bottom);
  redrawObjectInView(object);
  lfShowObjectMarks();
  clipToView();
}

namespace {

// The page view units of a screen point.
PointXY screenToPage(int x, int y) { return {lfScreenToPageX(x), lfScreenToPageY(y)}; }

// Inverts the band, so a second call with the same arguments removes it, as long as the view has
// not scrolled in between. The start is held in page units and converted on each call, which keeps
// it fixed to the page when the view scrolls.
void drawRubberBand(PointXY start, int x, int y) {
  const int sx = lfPageToScreenX(start.x), sy = lfPageToScreenY(start.y);
  // A box band narrower or lower than 3 pixels is not drawn at all, nor are its ruler marks.
  if (armedType != kShapeLine && (std::abs(x - sx) + 1 < 3 || std::abs(y - sy) + 1 < 3)) return;
  const ViewState& v = viewState();
  ClipKeeper keep;
  videoSetClip(v.viewLeft, v.viewTop, v.viewRight, v.viewBottom);
  const std::uint16_t colour = videoGetColor();
  videoSetWriteMode(kWriteModeXor);
  videoSetColor(kMonoScreenColor);  // black and white trade places, as the selection marks do
  hideMouse();
  if (armedType == kShapeLine) {
    videoLine(sx, sy, x, y);
  } else {
    const int l = std::min(sx, x), r = std::max(sx, x), t = std::min(sy, y), b = std::max(sy, y);
    videoLine(l, t, r, t);
    // The upright sides begin and end one pixel inside the level ones. A corner drawn twice in
    // exclusive-or mode would cancel itself out.
    videoLine(r, t + 1, r, b - 1);
    videoLine(l, b, r, b);
    videoLine(l, t + 1, l, b - 1);
  }
  videoSetColor(colour);
  videoSetWriteMode(kWriteModeNormal);
  // The band's two corners on the rulers, which lie outside the view's clip.
  setFullScreenClip();
  xorRulerMarks(sx, sy, x, y);
  showMouse();
}

// The marks that follow the pointer while a shape tool is armed, taken off the rulers and forgotten.
void removePointerMarks() {
  toggleRulerMarks();
  setRulerMarkPos(0, 0);
}

}  // namespace

int toolArmed() { return armed; }

// With a selection, the object's own shape replaces `type`, and the value goes into the object.
// Without one, the dialog's value is kept as the setting for the tool being armed. The two stored
// modes take the value from that setting and need a selection.
int applyShapeOption(int type, int mode) {
  const Handle object = selection().handle;
  if (mode != kApplyDialog && object == kNoHandle) {
    lfShowErrorMessage(qvpres::kNoSelection.id);
    return 0;
  }
  int stored = 0;
  if (object != kNoHandle) {
    LockedObject locked(object);
    const EffectObjectRef o = locked.record();
    // The record's shape decides which option is meant; a caller's type counts only when nothing
    // is selected.
    type = o.shapeType();
    stored = type == kShapePolygon ? o.polygonSides() : type == kShapePerspective ? o.perspectiveDirection() : o.arcSweep();
  }
  if (type == kShapeLine) {
    bios::beep();
    return 0;
  }
  // The dialog opens with the object's present value, or with 4 sides, direction 1 or a sweep of
  // 180 when there is no object.
  int value = mode != kApplyDialog ? shapeOptionValue()
              : object != kNoHandle ? stored
              : type == kShapePolygon ? 4
              : type == kShapePerspective ? 1
                                          : 180;
  if (mode == kApplyDialog) {
    const int key = type == kShapePolygon     ? polygonSidesDialog(value)
                    : type == kShapePerspective ? perspectiveDirectionDialog(value)
                                                : arcSweepDialog(value, type);
    // Leaves before anything is written, so Esc changes neither the object nor the setting.
    if (key == kEsc) return kEsc;
  }
  if (object == kNoHandle) {
    setShapeOptionValue(value);
    return 0;
  }
  // Compared before the new value is stored. Confirming the dialog with the same value leaves the
  // document unmodified, while kApplyStoredRelayout forces a new layout even then.
  bool changed = value != stored || mode == kApplyStoredRelayout;
  {
    LockedObject locked(object);
    EffectObjectRef o = locked.record();
    // Values are brought into range at the record itself, as the stored modes pass no dialog: 2
    // sides become 3, a sweep of 400 becomes 360.
    if (type == kShapePolygon) o.setPolygonSides(std::clamp(value, 3, 30));
    else if (type == kShapePerspective) o.setPerspectiveDirection(value != 0 ? 1 : 0);
    else o.setArcSweep(std::clamp(value, 15, 360));
  }
  if (!changed) return 0;
  lfMarkModified();
  // This mode marks the document as modified but leaves layout and redrawing to the caller.
  if (mode == kApplyStoredOnly) return 0;
  BoxRect old;
  // The old area is measured and the marks are removed before the layout can change the bounds
  // they belong to.
  objectRedrawBounds(old, object);
  lfHideObjectMarks();
  layoutEffectObject(object);
  redrawEdited(object, old);
  return 0;
}

// Applies a new absolute angle to the unturned box. The box stays, while the angle, the bounds and
// a line's ends are written anew. Returning 0 also covers a cancelled dialog and a refused arc.
int rotateObject(int mode) {
  const Handle object = selection().handle;
  if (object == kNoHandle) return kNoSelectionResult;
  BoxRect box;
  PointXY ends[2];
  int angle = 0;
  bool line = false;
  {
    LockedObject locked(object);
    const EffectObjectRef o = locked.record();
    const int type = o.shapeType();
    // An upper or lower arc with a filled shape cannot be turned; the user gets a message and the
    // record is left alone.
    if ((type == kShapeUpperArc || type == kShapeLowerArc) && (o.patternFlags() & kFillShape)) {
      lfShowErrorMessage(kMessageRotatedArcFill.id);
      return 0;
    }
    box = o.box();
    angle = o.angle();
    line = type == kShapeLine;
    ends[0] = o.lineStart();
    ends[1] = o.lineEnd();
  }
  BoxRect old;
  objectRedrawBounds(old, object);
  const Fixed* sine = lockSineTable();
  // A line's ends are stored turned, so they are first turned back. Going from 30 to 50 degrees
  // means 30 back and then 50 forward within the same box; without the first step the line would
  // end up at 80.
  if (line)
    for (PointXY& e : ends) e = rotatePointXYInBox(e, -angle, box, sine);
  unlockSineTable();
  lfHideObjectMarks();
  // Any value from 360 up leads to the dialog: 361 stands for mode 0, and the mouse returns 360 or
  // more after Shift.
  int value = mode == -1 ? rotateByMouse(box, angle) : 361;
  if (value >= 360) {
    value = runRotateDialog();
    // A negative value means the dialog was cancelled, and the marks removed above have to be put
    // back.
    if (value < 0) {
      lfShowObjectMarks();
      return 0;
    }
  }
  const int next = value % 360;
  {
    LockedObject locked(object);
    EffectObjectRef o = locked.record();
    if (line) {
      const Fixed* table = lockSineTable();
      for (PointXY& e : ends) e = rotatePointXYInBox(e, next, box, table);
      unlockSineTable();
      o.setLineStart(ends[0]);
      o.setLineEnd(ends[1]);
    }
    o.setAngle(next);
    o.setBounds(rotatedBoundingBox(box, next));
  }
  // A turn can push corners over the page edge. The lock above has ended by now, and this call
  // takes its own and may move the box again.
  keepObjectOnPage(object);
  lfMarkModified();
  redrawEdited(object, old);
  return 0;
}

// Beeps without a selection instead of passing on the 36 of rotateObject.
int lfRotateObjectCommand() {
  if (selection().handle == kNoHandle) return beepOnly();
  rotateObject(0);
  return 0;
}

// Sets the mode back to the pointer but leaves the ruler marks. Callers leaving the creating mode
// have to remove those first.
void resetToolState() {
  setToolMode(kToolModePointer);
  setArrowCursor();
  showMenuPrompt();
  armed = 0;
}

// Tests the tool mode, so it has to run before resetToolState; afterwards the mode is the pointer
// and the marks would stay on the rulers.
void leaveCreateMode() {
  if (getToolMode() == kToolModeCreating) removePointerMarks();
}

int selectPointerTool() {
  if (selection().handle != kNoHandle) lfDeselect();
  leaveCreateMode();
  resetToolState();
  return 0;
}

// Turns nothing yet: the mode set here makes the next press on an object reach rotateObject
// through lfClickObject.
int rotateTool() {
  if (selection().handle != kNoHandle) lfDeselect();
  setToolMode(kToolModeRotate);
  setToolCursor(kToolModeRotate);
  return 0;
}

void setToolArmed(int on) { armed = on; }

int polygonTool() { return armShapeTool(kShapePolygon); }
int upperArcTool() { return armShapeTool(kShapeUpperArc); }
int lowerArcTool() { return armShapeTool(kShapeLowerArc); }
int perspectiveTool() { return armShapeTool(kShapePerspective); }
int straightLineTool() { return armShapeTool(kShapeLine); }

int runToolCell(int cell) {
  using Tool = int (*)();
  // The order is that of the toolbox cells, which count from 1: cell 3 is polygonTool, cell 10 is
  // rotateTool.
  static constexpr Tool kTools[] = {selectPointerTool, editObjectTextTool, polygonTool,     upperArcTool,
                                    lowerArcTool,      perspectiveTool,    straightLineTool, lfLineStyleTool,
                                    patternTool,       rotateTool,         lfAlignTool,      lfMatchSizeTool};
  if (cell < 1 || cell > static_cast<int>(std::size(kTools))) return 0;
  // Whatever tool comes next, an armed shape tool's marks do not stay on the rulers.
  leaveCreateMode();
  return kTools[cell - 1]();
}

// With a selection the tool changes that object's shape at once. Without one it checks for room in
// the list, asks for the shape's option and then waits for a press, which dragCreateObject
// handles.
int armShapeTool(int shapeType) {
  if (selection().handle != kNoHandle) {
    changeObjectShape(shapeType);
    return 0;
  }
  if (countEffectObjects() >= kMaxEffectObjects) {
    lfShowErrorMessage(kCreateListFull.id);
    return kCreateRefused;
  }
  armedType = shapeType;
  // Nothing is selected at this point, so the dialog's value is kept as the setting. A line has no
  // option and skips the dialog.
  if (shapeType != kShapeLine && applyShapeOption(shapeType, kApplyDialog) == kEsc) {
    resetToolState();
    return kCreateRefused;
  }
  setToolMode(kToolModeCreating);
  setToolCursor(kToolModeCreating);
  setRulerMarkPos(0, 0);
  Handle text = kNoHandle;
  const char* prompt = getResourceString(kCreatePrompt.id, &text);
  showStatusLine(prompt ? prompt : "");
  // The prompt text is released after it has been shown, since the pointer refers to the resource
  // held by this handle.
  if (text) globalUnlockFree(text);
  armed = 1;
  return 0;
}

// Follows the band from the press to the release and then creates the object. Presses outside the
// view or off the page are refused with a beep and leave the tool armed for another try.
int dragCreateObject(const EventRecord& press) {
  const ViewState& v = viewState();
  const int mouse = isMousePresent();
  if (press.x < v.viewLeft || press.x > v.viewRight || press.y < v.viewTop || press.y > v.viewBottom) {
    bios::beep();
    resetMouseButton();
    clearEventQueue();
    waitTicks(kOutsideWaitTicks);
    return 0;
  }
  // The band marks its own corners on the rulers until the release.
  removePointerMarks();
  armed = 1;
  showStatusLine(" ");
  clipToView();
  // Page units survive scrolling during the drag, which screen coordinates would not.
  const PointXY start = screenToPage(press.x, press.y);
  if (start.x >= lfGetPageWidth() || start.y >= lfGetPageHeight() || start.x < 0 || start.y < 0) {
    bios::beep();
    setFullScreenClip();
    return 0;
  }
  setRulerMarksFollow(0);
  int x = press.x, y = press.y;
  drawRubberBand(start, x, y);
  for (;;) {
    pollInput(mouse);
    EventRecord event;
    if (!getEvent(&event)) continue;
    if (event.type == kEventButtonUp) break;
    if (event.type != kEventButtonDown || (event.x == x && event.y == y)) continue;
    const PointXY at = screenToPage(event.x, event.y);
    // A point off the page is refused with the last position unchanged, so the band stays where it
    // is.
    if (at.x < 0 || at.y < 0 || at.x >= lfGetPageWidth() || at.y >= lfGetPageHeight()) {
      bios::beep();
      continue;
    }
    // The band comes off at its old position before the view scrolls; after a scroll the same
    // arguments would no longer hit the same pixels.
    drawRubberBand(start, x, y);
    x = event.x;
    y = event.y;
    if (x > v.viewRight) lfScrollView(5, kScrollStep);
    else if (x < v.viewLeft) lfScrollView(4, kScrollStep);
    if (y > v.viewBottom) lfScrollView(1, kScrollStep);
    else if (y < v.viewTop) lfScrollView(2, kScrollStep);
    clipToView();
    // The band's end stays at the view's edge. With the edge at 600 and the pointer at 620, x
    // becomes 600, so a further event at 620 still counts as movement and scrolls again.
    x = std::clamp<int>(x, v.viewLeft, v.viewRight);
    y = std::clamp<int>(y, v.viewTop, v.viewBottom);
    drawRubberBand(start, x, y);
  }
  lfMarkModified();
  // Has to use the x and y of the last drawing, so it comes before they are clamped below.
  drawRubberBand(start, x, y);
  setRulerMarksFollow(1);
  x = std::clamp<int>(x, v.viewLeft + 1, v.viewRight - 1);
  y = std::clamp<int>(y, v.viewTop + 1, v.viewBottom - 1);
  PointXY end = screenToPage(x, y);
  end = {s16(std::min<int>(end.x, lfGetPageWidth() - 1)), s16(std::min<int>(end.y, lfGetPageHeight() - 1))};
  BoxRect rect{start.x, start.y, end.x, end.y};
  if (armedType != kShapeLine) {
    rect = normalizeRect(rect);
    // A box that is too small grows to the right and downwards: 100..105 becomes 100..115. A line
    // skips this and keeps the direction in which it was drawn.
    if (rect.right - rect.left < kMinimumCreatedBox) rect.right = s16(rect.left + kMinimumCreatedBox);
    if (rect.bottom - rect.top < kMinimumCreatedBox) rect.bottom = s16(rect.top + kMinimumCreatedBox);
  }
  const int type = armedType;
  resetToolState();
  setUndoCreated();
  clipToView();
  setAutoSelectNew(1);
  createObjectOfType(type, rect);
  resetToolState();
  setFullScreenClip();
  return 0;
}
