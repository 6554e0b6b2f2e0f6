/*
 * Keeps the record of which object or objects are selected, draws their marks by exclusive-or, and
 * turns a mouse press into selecting, moving or resizing. A press goes through pageClick, which
 * finds the object with pageHitTest, changes the selection, then feeds pointer movement to
 * dragStep until the button is released; finishSingleDrag then settles the box, undo and
 * repainting for a single object. Boxes live in the objects' own records, while gSel holds the
 * group's box and whether marks are on screen. Since drawing marks twice erases them, they have to
 * be hidden before a box, the selection or the picture beneath changes.
 */
#include "editor/interaction/selection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "editor/clipboard/clipboard.h"
#include "editor/commands/objects/restore_shape.h"
#include "editor/interaction/creation.h"
#include "editor/interaction/object_commands.h"
#include "editor/objects/object_drawing.h"
#include "editor/objects/page_objects_view.h"
#include "editor/state/editor_state.h"
#include "editor/stories/frame_attributes.h"
#include "editor/text/text_entry.h"
#include "editor/toolbox/toolbox.h"
#include "editor/view/page_view.h"
#include "editor/workspace/workspace.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/input/cursors.h"
#include "foundation/input/devices.h"
#include "foundation/input/regions.h"
#include "foundation/scrollbars/scroll_bar.h"
#include "foundation/tables/block_access.h"
#include "foundation/video/video_binding.h"

namespace {

// Pointer movement in the first 8 ticks after the press is not yet a drag, so a slightly unsteady
// click leaves the object where it is.
constexpr int kDragDelayTicks = 8;
constexpr int kShiftClickTicks = 7;
// 180 twips are an eighth of an inch, at 1440 to the inch.
constexpr int kMinimumTwips = 180;

struct SelectionState {
  // The box around the whole group, meaningful while the list has entries. addToMultiSelection
  // recomputes it and dragStep shifts it with the objects, so a drag need not gather it anew at
  // each step.
  ObjectBox multiBox;
  std::uint32_t multiSelectTick = 0;
  bool marksShown = false;
};
SelectionState gSel;

// Returns a reference into the editor state, so assigning to multiList() replaces the shared
// handle; the old block must be freed first.
Handle& multiList() { return editorState().multiSelection; }

int objectLineWidth(Handle object) {
  const tables::BlockAccess r(object);
  return r ? r.bytes()[kObjLineWidth] : 0;
}

bool isLineType(int type) { return type == static_cast<int>(ObjectType::Line); }

std::uint32_t now() {
  std::uint32_t t = 0;
  getTicks(&t);
  return t;
}

// Saves the clip on construction and restores it on destruction, so routines with early returns
// cannot leave the view's clip behind. It matters around drawPageObjects too, which ends by
// resetting the clip.
struct ClipKeeper {
  std::int16_t c[4];
  ClipKeeper() { videoGetClip(c); }
  ~ClipKeeper() { videoSetClip(c[0], c[1], c[2], c[3]); }
};

// Its own inverse: a second call with the same box removes what the first drew. Callers go by
// gSel.marksShown to know which of the two they get.
void xorMarksOf(Handle object) {
  xorObjectOutline(object);
  xorSelectionHandles(object);
}

void recomputeMultiBox() {
  // Starts inside out, so the first object's box replaces all four sides. Boxes of 10..50 and
  // 30..90 across give 10..90.
  ObjectBox b{0x7FFF, 0x7FFF, -0x8000, -0x8000};
  for (int i = 0; i < multiSelectionCount(); ++i) {
    const ObjectBox o = normalisedBox(getObjectBox(multiSelectionAt(i)));
    b = {std::min(b.left, o.left), std::min(b.top, o.top), std::max(b.right, o.right), std::max(b.bottom, o.bottom)};
  }
  gSel.multiBox = b;
}

// The screen rectangle of a box in view units, a line widened by its width, normalised.
PageViewRect screenRect(const ObjectBox& box, bool isLine, int lineWidth) {
  ObjectBox b = normalisedBox(box);
  if (isLine) {
    // Tested on the box as passed: a horizontal line grows downward and others to the right, the
    // directions in which drawLineObject thickens them.
    if (box.top == box.bottom) b.bottom += lineWidth;
    else b.right += lineWidth;
  }
  return {pageToScreenY(b.top), pageToScreenX(b.left), pageToScreenY(b.bottom), pageToScreenX(b.right)};
}

bool overlapsViewVertically(const PageViewRect& r) {
  const PageView& v = pageView();
  return r.bottom >= v.viewTop && r.top <= v.viewBottom;
}

void repaintRect(const PageViewRect& r) {
  if (!overlapsViewVertically(r)) return;
  const PageView& v = pageView();
  ClipKeeper kept;
  clipToView();
  // With fullRedraw at 0, drawPageObjects clips to redrawRect and draws just the objects meeting
  // it. The flag must go back to 1 afterwards, or later redraws of the view would stay confined to
  // this rectangle.
  editorState().redraw.redrawRect = r;
  fillViewArea(std::max(r.left, v.viewLeft), std::max(r.top, v.viewTop), std::min(r.right, v.viewRight),
               std::min(r.bottom, v.viewBottom));
  editorState().redraw.fullRedraw = 0;
  drawPageObjects();
  editorState().redraw.fullRedraw = 1;
}

void dropSelectionOutOfView() {
  const Handle object = editorState().selectedObject;
  const auto* r = object ? static_cast<const std::uint8_t*>(globalLock(object)) : nullptr;
  if (r == nullptr) return;
  const bool inView = isObjectInView(r);
  // The lock ends before deselectAll, which reads the record again to erase the marks.
  globalUnlock(object);
  if (!inView) deselectAll();
}

// The release after a drag of the single selected object.
void finishSingleDrag(Handle object, const ObjectBox& oldBox, bool moved) {
  // The ruler marks are called for in pairs around a change: this call answers the one in
  // pageClick, also when nothing moved.
  markSelectionOnRulers();
  if (!moved) return;
  markPageModified();
  ObjectBox box = getObjectBox(object);
  const int type = objectTypeOf(object);
  bool resized = box.right - box.left != oldBox.right - oldBox.left || box.bottom - box.top != oldBox.bottom - oldBox.top;
  const bool shifted = box.left != oldBox.left || box.top != oldBox.top;
  if (editorState().workspace.gridFlags & kGridSnap) {
    // With snapping on, a line counts as resized even after a plain move. The box is then read
    // again because snapping may have altered it.
    if (isLineType(type)) resized = true;
    snapSelectedObject(resized ? 1 : 0);
    box = getObjectBox(object);
  }
  if (type == static_cast<int>(ObjectType::Rectangle)) {
    syncFrameBox(object, resized);
    clearObjectRunaround(object);
  } else if (type == static_cast<int>(ObjectType::PageNumber) || type == static_cast<int>(ObjectType::HeaderFooter)) {
    fitTextObject(object);
  } else if (resized && (type == static_cast<int>(ObjectType::Bitmap) || type == static_cast<int>(ObjectType::PictureFile))) {
    // The drag has already written the new box raw. The old one is put back first so that
    // setObjectBox starts from the size the picture had before the drag.
    setObjectBoxRaw(object, oldBox);
    setObjectBox(box, object);
  }
  // A drag that ends where it began leaves the undo kind as it was.
  if (!resized && !shifted) return;
  setUndoKind(kUndoMoved);
  const std::uint16_t flags = objectFlagsOf(object);
  if (flags & kObjFlagObstacle) {
    // Called while the object still carries the obstacle flag, which is cleared just below. The
    // runaround is then cleared in the old box, where the object stood, and the whole view is
    // redrawn instead of two areas.
    keepUndoObstacle();
    if (auto* r = static_cast<std::uint8_t*>(globalLock(object))) {
      doc::putU16(r, kObjFlags, static_cast<std::uint16_t>(flags & ~kObjFlagObstacle));
      globalUnlock(object);
    }
    const int around[4] = {oldBox.left, oldBox.top, oldBox.right, oldBox.bottom};
    clearRunaroundInRect(around);
    redrawView();
  } else {
    // resizeSelectedObject leaves no marks on screen, so they are drawn afresh at the new box.
    resizeSelectedObject(oldBox);
    showObjectMarks();
  }
  // Ends the move tool that dragStep switched on when the object was dragged by its body.
  if (getToolMode() == kToolMove) resetCommandMode();
  dropSelectionOutOfView();
}

}  // namespace

// The selection.

ObjectRef getObjectRef(int n) {
  ObjectRef ref;
  // n counts from 1 and the page list from 0: object 1 is entry 0. An absent entry gives an empty
  // reference with index -1.
  ref.handle = getPageObject(n - 1);
  if (ref.handle == 0) return {};
  ref.index = n - 1;
  ref.type = objectTypeOf(ref.handle);
  return ref;
}

ObjectRef getTopObjectRef() {
  const int count = countofKARDOObject();
  return count > 0 ? getObjectRef(count) : ObjectRef{};
}

ObjectRef selectedRef() {
  ObjectRef ref;
  ref.handle = editorState().selectedObject;
  if (ref.handle == 0) return {};
  ref.index = findPageObject(ref.handle);
  // A selected handle that is not in the page list gives an empty reference, not one with a bad
  // index.
  if (ref.index < 0) return {};
  ref.type = objectTypeOf(ref.handle);
  return ref;
}

bool hasMultiSelection() { return multiSelectionCount() > 0; }

// The list stores no length: it ends at its first zero word, so entries must stay contiguous. An
// absent or unlockable list counts as empty.
int multiSelectionCount() {
  const Handle list = multiList();
  const auto* w = list ? static_cast<const std::uint8_t*>(globalLock(list)) : nullptr;
  if (w == nullptr) return 0;
  int n = 0;
  while (n < kMaxPageObjects && doc::u16At(w, 2 * static_cast<std::size_t>(n)) != 0) ++n;
  globalUnlock(list);
  return n;
}

Handle multiSelectionAt(int i) {
  const Handle list = multiList();
  if (i < 0 || i >= kMaxPageObjects || list == 0) return 0;
  const auto* w = static_cast<const std::uint8_t*>(globalLock(list));
  if (w == nullptr) return 0;
  const Handle h = doc::u16At(w, 2 * static_cast<std::size_t>(i));
  globalUnlock(list);
  return h;
}

// Forgets the selection without touching the screen. Marks still shown would stay there with
// nothing to erase them by, so callers that keep the picture go through deselectAll.
void clearSelection() {
  editorState().selectedObject = 0;
  if (multiList() != 0) globalFree(multiList());
  multiList() = 0;
  gSel.marksShown = false;
}

void selectObject(Handle object) {
  // Done even when the object is already selected, so that undo has its box from before the next
  // change.
  saveUndoBox(object);
  if (object == editorState().selectedObject && !hasMultiSelection()) return;
  deselectAll();
  editorState().selectedObject = object;
  showObjectMarks();
}

void selectAndOutline(Handle object) { selectObject(object); }

void deselectAll() {
  // Must come first: the marks are erased from the very selection that clearSelection throws away.
  hideObjectMarks();
  clearSelection();
}

bool addToMultiSelection(Handle object) {
  if (multiList() == 0) {
    multiList() = globalAlloc(0, kMultiSelectionBytes);
    if (multiList() == 0) return false;
    // The zero fill supplies the end word that multiSelectionCount looks for.
    globalFill(multiList(), 0);
  }
  const int n = multiSelectionCount();
  // An object already listed counts as success and is not added twice; a double entry would be
  // shifted twice by each drag step and its marks would cancel out.
  for (int i = 0; i < n; ++i)
    if (multiSelectionAt(i) == object) return true;
  if (n >= kMaxPageObjects) return false;
  auto* w = static_cast<std::uint8_t*>(globalLock(multiList()));
  if (w == nullptr) return false;
  // Overwrites the end word with the new entry; the next word is still zero. With two entries, the
  // third goes to byte offset 4.
  doc::putU16(w, 2 * static_cast<std::size_t>(n), object);
  globalUnlock(multiList());
  recomputeMultiBox();
  return true;
}

void shiftClickSelect(Handle object) {
  const Handle single = editorState().selectedObject;
  if (single != 0) {
    // The single selection becomes the first entry of the list; its marks stay on screen.
    if (multiList() != 0) globalFree(multiList());
    multiList() = 0;
    editorState().selectedObject = 0;
    if (!addToMultiSelection(single)) return;
    gSel.multiSelectTick = now();
    // Shift-clicking the single selected object only turns it into a list of one.
    if (object == single) return;
  } else if (now() - gSel.multiSelectTick <= static_cast<std::uint32_t>(kShiftClickTicks)) {
    // A further click within 7 ticks of the last addition is ignored. The difference is unsigned,
    // so it stays right when the tick count wraps.
    return;
  }
  for (int i = 0; i < multiSelectionCount(); ++i)
    if (multiSelectionAt(i) == object) return;
  if (!addToMultiSelection(object)) return;
  gSel.multiSelectTick = now();
  // Just the newcomer's marks are drawn: the others are on screen already and would vanish if
  // drawn again.
  if (gSel.marksShown) xorMarksOf(object);
}

// Boxes.

// These read and write the record under the caller's lock when there is one and leave it in place.
ObjectBox getObjectBox(Handle object) {
  const tables::BlockAccess r(object);
  return r ? readObjectBox(r.bytes().data()) : ObjectBox{};
}

void setObjectBoxRaw(Handle object, const ObjectBox& box) {
  if (const tables::BlockAccess r(object); r) writeObjectBox(r.bytes().data(), box);
}

bool isBoxOnPage(const ObjectBox& box) { return boxOnPage(box, getPageWidth(), getPageHeight()); }

bool isValidObjectBox(const ObjectBox& box) {
  // The absolute value lets a box dragged through itself, with right less than left, pass on its
  // size. Exactly 180 twips is accepted, 179 is not.
  return std::abs(viewToTwipsX(box.right - box.left)) >= kMinimumTwips &&
         std::abs(viewToTwipsY(box.bottom - box.top)) >= kMinimumTwips && isBoxOnPage(box);
}

// The screen.

void xorObjectOutline(Handle object) {
  const auto* r = object ? static_cast<const std::uint8_t*>(globalLock(object)) : nullptr;
  if (r == nullptr) return;
  const ObjectBox box = readObjectBox(r);
  const bool line = isLineType(r[kObjType]);
  const int width = r[kObjLineWidth];
  // Everything needed has been copied out, so the record is not held locked while drawing.
  globalUnlock(object);
  const ViewArea& a = pageView().visible;
  const ObjectBox n = normalisedBox(box);
  if (n.bottom < a.top || n.top > a.bottom) return;
  ClipKeeper kept;
  // Hidden so that the pointer's own pixels are not inverted with the page.
  hideMouse();
  clipToView();
  const int x1 = pageToScreenX(box.left), y1 = pageToScreenY(box.top);
  const int x2 = pageToScreenX(box.right), y2 = pageToScreenY(box.bottom);
  if (line) {
    // The outline of a line lies beside it, shifted by its width and at least one pixel, down for
    // a horizontal line and right otherwise.
    const int shift = std::max(width, 1);
    if (y1 == y2) videoXorLine(x1, y1 + shift, x2, y2 + shift);
    else videoXorLine(x1 + shift, y1, x2 + shift, y2);
  } else {
    // One pixel outside the object: screen corners 10 and 50 give an outline from 9 to 51.
    // Repaints must cover that extra pixel, as repaintArea does.
    xorScreenBox(std::min(x1, x2) - 1, std::min(y1, y2) - 1, std::max(x1, x2) + 1, std::max(y1, y2) + 1);
  }
  showMouse();
}

void xorScreenBox(int left, int top, int right, int bottom) {
  // The horizontal edges take the corners, so the vertical ones run from top + 1 to bottom - 1.
  // From 10 to 12 they are the single row 11; with top equal to bottom one line is all that is
  // drawn.
  videoXorLine(left, top, right, top);
  if (bottom > top) videoXorLine(left, bottom, right, bottom);
  if (bottom - top > 1) {
    videoXorLine(left, top + 1, left, bottom - 1);
    if (right > left) videoXorLine(right, top + 1, right, bottom - 1);
  }
}

bool marksShown() { return gSel.marksShown; }

// Erases by drawing again, which works only while the boxes are those the marks were drawn with.
// Change a box after this call, or erase the old marks separately as resizeSelectedObject does.
void hideObjectMarks() {
  if (!gSel.marksShown) return;
  gSel.marksShown = false;
  if (editorState().selectedObject != 0) {
    xorMarksOf(editorState().selectedObject);
    return;
  }
  for (int i = multiSelectionCount() - 1; i >= 0; --i) xorMarksOf(multiSelectionAt(i));
}

void showObjectMarks() {
  if (gSel.marksShown) return;
  if (editorState().selectedObject != 0) {
    xorMarksOf(editorState().selectedObject);
  } else if (hasMultiSelection()) {
    for (int i = 0; i < multiSelectionCount(); ++i) xorMarksOf(multiSelectionAt(i));
  } else {
    // With nothing selected the flag stays false, so a selection made later still gets its marks.
    return;
  }
  gSel.marksShown = true;
}

void showSelectionMarks() { showObjectMarks(); }

void restoreMarksWithin(const PageViewRect& area) {
  if (!gSel.marksShown) return;
  if (editorState().selectedObject != 0) {
    xorSelectionHandles(editorState().selectedObject, &area);
    return;
  }
  for (int i = 0; i < multiSelectionCount(); ++i) xorSelectionHandles(multiSelectionAt(i), &area);
}

void forgetObjectMarks() { gSel.marksShown = false; }

void redrawView() {
  ClipKeeper kept;
  clipToView();
  hideTextCursor();
  clearPageView();
  redrawPageContents();
  // Clearing the view has wiped the marks. Without this, showSelectionMarks would take them as
  // still shown and draw nothing.
  forgetObjectMarks();
  showSelectionMarks();
  redrawTextHighlight();
  if (isEditingText()) redrawTextCursor();
}

void eraseSelectedObject() {
  const Handle object = editorState().selectedObject;
  if (object == 0) return;
  const PageViewRect r = screenRect(getObjectBox(object), isLineType(objectTypeOf(object)), objectLineWidth(object));
  // Set before the visibility test because redrawDirtyArea, called next, works from this
  // rectangle.
  editorState().redraw.redrawRect = r;
  if (!overlapsViewVertically(r)) return;
  const PageView& v = pageView();
  ClipKeeper kept;
  clipToView();
  fillViewArea(std::max(r.left, v.viewLeft), std::max(r.top, v.viewTop), std::min(r.right, v.viewRight),
               std::min(r.bottom, v.viewBottom));
}

void redrawDirtyArea() {
  if (!overlapsViewVertically(editorState().redraw.redrawRect)) return;
  ClipKeeper kept;
  editorState().redraw.fullRedraw = 0;
  drawPageObjects();
  editorState().redraw.fullRedraw = 1;
}

void redrawSelectedObject() {
  // The outline lies one pixel outside the area that gets erased, so it has to be taken off before
  // the repaint.
  hideObjectMarks();
  eraseSelectedObject();
  redrawDirtyArea();
  showSelectionMarks();
}

void markAndRedrawSelected() {
  markPageModified();
  markModified();
  redrawSelectedObject();
}

void repaintArea(const ObjectBox& box, bool isLine, int lineWidth) {
  PageViewRect r = screenRect(box, isLine, lineWidth);
  // One pixel more on each side takes in the selection outline, which runs just outside the box.
  r = {r.top - 1, r.left - 1, r.bottom + 1, r.right + 1};
  repaintRect(r);
}

// A resized frame with frames after it in its chain: those frames are to be composed again, since the text
// they start with moves. True when there were any.
bool uncomposeFollowingFrames(Handle object) {
  const auto* r = static_cast<const std::uint8_t*>(globalLock(object));
  const std::uint16_t id =
      r != nullptr && r[kObjType] == static_cast<std::uint8_t>(ObjectType::Rectangle) ? doc::u16At(r, kObjFrameId) : 0;
  globalUnlock(object);
  const Handle frame = id ? getFrameRecord(id) : 0;
  const auto* f = frame ? static_cast<const std::uint8_t*>(globalLock(frame)) : nullptr;
  std::uint16_t next = f != nullptr ? doc::u16At(f, kFrameNext) : 0;
  if (f != nullptr) globalUnlock(frame);
  // Noted before the walk, which moves next along to the end of the chain.
  const bool any = next != 0;
  // A chain that loops back is walked once: at most one step per possible frame.
  for (int steps = 0; next != 0 && next != id && steps < 4096; ++steps) {
    const Handle h = getFrameRecord(next);
    auto* n = h ? static_cast<std::uint8_t*>(globalLock(h)) : nullptr;
    if (n == nullptr) break;
    // Clearing the composed flag leaves the work to the next composition; nothing is laid out
    // here.
    doc::putU16(n, kFrameFlags, doc::u16At(n, kFrameFlags) & ~kFrameComposed);
    next = doc::u16At(n, kFrameNext);
    globalUnlock(h);
  }
  return any;
}

// The old area is repainted with the object already in its new box (the repaint clips to the old area,
// so what it draws of the object there is right), then the new area: no stale image can remain, whatever
// layers the document hides.
void resizeSelectedObject(const ObjectBox& oldBox) {
  const Handle object = editorState().selectedObject;
  if (object == 0) return;
  const ObjectBox current = getObjectBox(object);
  if (gSel.marksShown) {
    // During a drag dragStep moved only the outline, so the handles still stand at the old box.
    // That box is put back for a moment to erase them there, and the outline is erased at the
    // current one.
    setObjectBoxRaw(object, oldBox);
    xorSelectionHandles(object);
    setObjectBoxRaw(object, current);
    xorObjectOutline(object);
    gSel.marksShown = false;
  }
  const bool line = isLineType(objectTypeOf(object));
  const int width = objectLineWidth(object);
  repaintArea(oldBox, line, width);
  const bool resized = current.right - current.left != oldBox.right - oldBox.left ||
                       current.bottom - current.top != oldBox.bottom - oldBox.top;
  if (resized && uncomposeFollowingFrames(object)) {
    // The chain's text flows anew: every frame of it may show other lines now.
    redrawView();
    // redrawView has drawn the marks again; they are taken off so that both ways out of this
    // function leave none.
    hideObjectMarks();
    return;
  }
  repaintArea(current, line, width);
}

// The click.

ObjectRef pageHitTest(const EventRecord& event) {
  const PageView& v = pageView();
  if (event.x < v.viewLeft || event.x > v.viewRight || event.y < v.viewTop || event.y > v.viewBottom) return {};
  const int x = screenToPageX(event.x), y = screenToPageY(event.y);
  const int layer = documentWord(kHdrLayerWord, 0) & 0xFF;
  // Objects are drawn from entry 0 upward, so searching from the last entry finds the topmost one
  // under the pointer.
  for (int n = countofKARDOObject() - 1; n >= 0; --n) {
    const Handle object = getPageObject(n);
    const auto* r = object ? static_cast<const std::uint8_t*>(globalLock(object)) : nullptr;
    if (r == nullptr) continue;
    const bool skipped = ((r[kObjFlags] & layer) & 0x80) != 0;
    const bool hit = !skipped && objectHitAt(readObjectBox(r), isLineType(r[kObjType]), x, y);
    const int type = r[kObjType];
    globalUnlock(object);
    if (hit) return {object, n, type};
  }
  return {};
}

bool dragStep(int handleNumber, int dx, int dy, ObjectBox& box) {
  if (hasMultiSelection()) {
    const ObjectBox moved{gSel.multiBox.left + dx, gSel.multiBox.top + dy, gSel.multiBox.right + dx,
                          gSel.multiBox.bottom + dy};
    // The group is tested as a whole before an object is touched: either all its members move or
    // none does.
    if (!isValidObjectBox(moved)) {
      beep();
      return false;
    }
    for (int i = 0; i < multiSelectionCount(); ++i) {
      const Handle object = multiSelectionAt(i);
      // The outline is erased at the old box and drawn at the new one, so each box write sits
      // between the two calls.
      xorObjectOutline(object);
      const ObjectBox b = getObjectBox(object);
      setObjectBoxRaw(object, {b.left + dx, b.top + dy, b.right + dx, b.bottom + dy});
      xorObjectOutline(object);
    }
    gSel.multiBox = moved;
    box = moved;
    return true;
  }
  const Handle object = editorState().selectedObject;
  if (object == 0 || handleNumber < 1) return false;
  const bool line = isLineType(objectTypeOf(object));
  // Handle 9 moves the whole object; the first such step switches to the move tool and its cursor.
  if (!line && handleNumber == 9 && getToolMode() != kToolMove) {
    setToolMode(kToolMove);
    setToolCursor(kToolMove);
  }
  const ObjectBox next = draggedBox(handleNumber, line, getObjectBox(object), dx, dy);
  // A line is excused from the minimum size, as a level or upright one has no height or width.
  if (line ? !isBoxOnPage(normalisedBox(next)) : !isValidObjectBox(next)) {
    beep();
    return false;
  }
  xorObjectOutline(object);
  markSelectionOnRulers();
  setObjectBoxRaw(object, next);
  box = next;
  xorObjectOutline(object);
  markSelectionOnRulers();
  return true;
}

void pageClick(const EventRecord& event) {
  const ObjectRef hit = pageHitTest(event);
  if (hit.handle == 0) return;
  const bool shift = (event.shift & 3) != 0;
  // Shift with nothing selected yet acts as a plain click and makes a single selection.
  const bool multi = shift && (editorState().selectedObject != 0 || hasMultiSelection());
  int grabbed = 0;
  if (multi) {
    shiftClickSelect(hit.handle);
    clearEventQueue();
    // A group is dragged as a whole, wherever it was pressed, so no handle is looked up.
    grabbed = 9;
  } else {
    if (hit.handle != editorState().selectedObject || hasMultiSelection()) {
      deselectAll();
      selectAndOutline(hit.handle);
    }
    saveUndoBox(hit.handle);
    markSelectionOnRulers();
    // Zero means that no handle was hit, and the press then selects without dragging.
    grabbed = hitRegion(editorState().handleRegions, packPoint(event.y, event.x));
  }
  const Handle object = editorState().selectedObject;
  const ObjectBox oldBox = object ? getObjectBox(object) : gSel.multiBox;
  const bool fixed = object != 0 && (objectFlagsOf(object) & kNoDragFlag) != 0;
  ObjectBox box = oldBox;
  int lastX = event.x, lastY = event.y;
  bool moved = false;
  const int mouse = isMousePresent();
  // Every poll's events are taken at once: a Shift key held alone adds one to each poll, and one event a
  // poll would let them fill the queue and crowd out the mouse.
  for (bool released = false; !released;) {
    pollInput(mouse);
    EventRecord e;
    while (!released && getEvent(&e)) {
      if (e.type == kEventButtonUp) released = true;
      if (e.type != kEventButtonDown) continue;
      if (e.shift & 4) {
        // Ctrl during the press: the object's shape as imported, or squared.
        restoreOriginalImage();
        resetCommandMode();
        // Earlier drag steps no longer count once the shape is restored, so the release does no
        // move processing.
        moved = false;
        waitButtonRelease();
        released = true;
        continue;
      }
      // A point skipped here does not update lastX and lastY, so the first step covers the whole
      // distance: pressed at 100 and at 106 when the delay ends, dx is 6.
      if (e.time - event.time < static_cast<std::uint32_t>(kDragDelayTicks) || (e.x == lastX && e.y == lastY)) continue;
      if (fixed || grabbed == 0) continue;
      if (dragStep(grabbed, e.x - lastX, e.y - lastY, box)) moved = true;
      lastX = e.x;
      lastY = e.y;
    }
  }
  if (hasMultiSelection()) {
    if (!moved) return;
    for (int i = 0; i < multiSelectionCount(); ++i) {
      const Handle o = multiSelectionAt(i);
      if (objectTypeOf(o) != static_cast<int>(ObjectType::Rectangle)) continue;
      // The group was only moved, so each text frame takes its new place with no change of size.
      syncFrameBox(o, false);
      clearObjectRunaround(o);
    }
    markPageModified();
    redrawView();
    return;
  }
  if (object != 0) finishSingleDrag(object, oldBox, moved);
}

int pagingDistance() {
  const PageView& v = pageView();
  // Seven eighths of the view, so that an eighth stays in sight: a view 400 high pages by 350.
  return (v.viewBottom - v.viewTop) * 7 / 8;
}
