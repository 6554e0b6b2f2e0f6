// Undo, Delete, Duplicate and the command keys of the text-art editor.
#include "textart/edit/undo.h"

#include <algorithm>

#include "foundation/debug/debug.h"
#include "foundation/memory/memory_manager.h"
#include "platform/bios/bios.h"
#include "textart/edit/object_commands.h"
#include "textart/edit/object_geometry.h"
#include "textart/edit/selection.h"
#include "textart/layout/text_layout.h"
#include "textart/math/view_geometry.h"
#include "textart/model/effect_object.h"
#include "textart/model/object_list.h"
#include "textart/program/qvp_program.h"
#include "textart/program/screen_frame.h"
#include "textart/render/effect_renderer.h"
#include "textart/resources/qvp_resources.h"

namespace {

constexpr int kDuplicateOffset = 5;  // view pixels right and down
constexpr int kNoSelectionResult = 28;

// The kind tells which fields hold. While it is RemovedObject the record owns keptObject, which is
// in no list.
UndoState undo;
// A straight line's two ends before the press: its box alone cannot tell a rising line from a falling one.
PointXY savedEnds[2];

// Only the upper limit of the page is kept here; a caller going down must work out the lowest
// origin itself. An unchanged origin causes no redraw.
void scrollTo(int originY) {
  ViewState& v = viewState();
  const int clamped = std::max(originY, 0);
  if (clamped == v.originY) return;
  v.originY = s16(clamped);
  lfRedrawAfterScroll();
}

}  // namespace

const UndoState& undoState() { return undo; }

// Frees a removed object that is still held. Whoever wants it back must take the handle and reset
// the record first, as lfUndoCommand does.
void lfClearUndo() {
  if (undo.kind == UndoKind::RemovedObject && undo.keptObject != kNoHandle) freeEffectObject(undo.keptObject);
  undo = UndoState{};
}

void lfSaveUndoBox(Handle object) {
  lfClearUndo();
  LockedObject locked(object);
  if (!locked) return;
  const EffectObjectRef o = locked.record();
  undo.savedBox = o.box();
  undo.savedAngle = o.angle();
  savedEnds[0] = o.lineStart();
  savedEnds[1] = o.lineEnd();
  // Set last, so an object that cannot be locked leaves the record empty rather than half filled.
  undo.kind = UndoKind::BoxAndAngle;
}

void setUndoCreated() {
  lfClearUndo();
  undo.kind = UndoKind::CreatedObject;
}

int lfDeleteSelectedObject() {
  const ObjectSelection selected = selection();
  if (selected.handle == kNoHandle) return kNoSelectionResult;
  lfHideObjectMarks();
  BoxRect bounds;
  objectRedrawBounds(bounds, selected.handle);
  redrawAroundDrag(selected.handle, bounds.left, bounds.top, bounds.right, bounds.bottom);
  clipToView();
  // Must come before keptObject is overwritten: an object held from an earlier deletion is freed
  // here and would otherwise be lost.
  lfClearUndo();
  const Handle removed = removeEffectObject(selected.index);
  undo.kind = UndoKind::RemovedObject;
  undo.keptObject = removed;
  clipToView();
  clearSelectionRef();
  lfMarkModified();
  return 0;
}

// Returns 0 in every case, also when the duplicate failed, since the message has been shown by
// then.
int lfDuplicateCommand() {
  if (selection().handle == kNoHandle) {
    lfShowErrorMessage(qvpres::kNoSelection.id);
    return 0;
  }
  lfDuplicateSelection(selection().handle);
  return 0;
}

int lfDuplicateSelection(Handle object) {
  // Tested before anything is touched, so at the limit the selection and its marks stay as they
  // are. A failure further down leaves nothing selected.
  if (countEffectObjects() >= kMaxEffectObjects) {
    lfShowErrorMessage(qvpres::kTooManyObjects.id);
    return 1;
  }
  lfHideObjectMarks();
  clearSelectionRef();
  const Handle copy = duplicateEffectObject(object);
  if (copy == kNoHandle) {
    lfShowErrorMessage(qvpres::kNoMemoryToDuplicate.id);
    return 1;
  }
  const int dx = lfViewToTwipsX(kDuplicateOffset), dy = lfViewToTwipsY(kDuplicateOffset);
  bool line = false;
  {
    LockedObject locked(copy);
    EffectObjectRef o = locked.record();
    o.setBox(shiftedBox(o.box(), dx, dy));
    o.setBounds(shiftedBox(o.bounds(), dx, dy));
    line = o.shapeType() == kShapeLine;
    if (line) {
      o.setLineStart({s16(o.lineStart().x + dx), s16(o.lineStart().y + dy)});
      o.setLineEnd({s16(o.lineEnd().x + dx), s16(o.lineEnd().y + dy)});
    }
    // Box, bounds and placed characters all move by the same distance, so only a line needs a new
    // layout, which is done below once the copy is in the list.
    shiftPlacements(o.characters(), dx, dy);
  }
  if (addEffectObject(copy) != 0) {
    // The list did not take the copy, so it still belongs to this function and has to be freed
    // here.
    freeEffectObject(copy);
    lfShowErrorMessage(qvpres::kTooManyObjects.id);
    return 1;
  }
  if (line) layoutEffectObject(copy);
  redrawObjectInView(copy);
  const int count = countEffectObjects();
  selection() = {copy, s16(count - 1)};
  lfShowObjectMarks();
  return 0;
}

int lfUndoCommand() {
  switch (undo.kind) {
    case UndoKind::None: lfShowErrorMessage(qvpres::kNothingToUndo.id); return 0;
    case UndoKind::RemovedObject: {
      const Handle kept = undo.keptObject;
      // Emptied before the object returns to the list; otherwise the next lfClearUndo would free
      // an object in use.
      undo = UndoState{};
      lfHideObjectMarks();
      clearSelectionRef();
      if (addEffectObject(kept) != 0) {
        freeEffectObject(kept);
        lfShowErrorMessage(qvpres::kTooManyObjects.id);
        return 0;
      }
      // Selected as it was: the stored shape option of the next new object is not applied to it.
      redrawObjectInView(kept);
      // The object was appended, so it is now last and its index is the count less one, whatever
      // its place was before the deletion.
      selection() = {kept, s16(countEffectObjects() - 1)};
      lfShowObjectMarks();
      return 0;
    }
    case UndoKind::BoxAndAngle: {
      // The record names no object: the saved box is applied to whatever is selected now.
      const Handle object = selection().handle;
      if (object == kNoHandle) {
        lfClearUndo();
        lfShowErrorMessage(qvpres::kNothingToUndo.id);
        return 0;
      }
      lfHideObjectMarks();
      {
        LockedObject locked(object);
        // At angle 0 an object's bounds are its box, so the saved box can be handed to
        // setObjectBounds as the new bounds without being refitted for a turn.
        locked.record().setAngle(0);
      }
      setObjectBounds(object, undo.savedBox, false);
      {
        // The saved angle back, the bounds round the turned box, a line's own ends; the text is laid out
        // in that state, as it was before.
        LockedObject locked(object);
        EffectObjectRef o = locked.record();
        o.setAngle(undo.savedAngle);
        o.setBox(undo.savedBox);
        o.setBounds(rotatedBoundingBox(undo.savedBox, undo.savedAngle));
        if (o.shapeType() == kShapeLine) {
          o.setLineStart(savedEnds[0]);
          o.setLineEnd(savedEnds[1]);
        }
      }
      // Comes after the angle, box, bounds and ends are back, because the layout works from them.
      layoutEffectObject(object);
      lfRedrawView();
      lfShowObjectMarks();
      lfClearUndo();
      return 0;
    }
    case UndoKind::CreatedObject:
      // Deleting leaves a RemovedObject record behind. Clearing it next frees the object, so
      // undoing a creation cannot itself be undone.
      lfDeleteSelectedObject();
      lfClearUndo();
      return 0;
  }
  return 0;
}

void lfRedrawAfterScroll() {
  lfUpdateVisibleArea();
  lfRedrawView();
  drawRulers();
}

int lfHandleCommandKey(int key) {
  ViewState& v = viewState();
  switch (key) {
    case 5: sendToBack(); return 0;
    case 6: bringToFront(); return 0;
    case 8:
    case 0x5300: lfDeleteSelectedObject(); return 0;
    case 0x3B00: lfHelpIndexCommand(); return 0;
    case 0x4300: lfScaleObjectCommand(); return 0;
    case 0x4400: lfSaveCommand(); return 0;
    case 0x4700: scrollTo(0); return 0;
    case 0x4900:
      // Goes up by the visible height plus one: from origin 3000 with visibleBottom 5000 to 999. A
      // result below 0 is brought to 0 by scrollTo.
      if (v.originY == 0) bios::beep();
      else scrollTo(v.originY - (v.visibleBottom - v.originY + 1));
      return 0;
    // The origin that puts the page's end at the foot of the view. It is negative for a page
    // shorter than the view, and scrollTo then uses 0.
    case 0x4F00: scrollTo(lfViewToTwipsY(lfGetPageHeight() - (v.viewBottom - v.viewTop))); return 0;
    case 0x5100: {
      const int h = v.visibleBottom - v.originY;
      const int pageHeight = lfViewToTwipsY(lfGetPageHeight());
      // A full step only while another whole view fits below it. With h 2000 and a page of 6000,
      // origin 1000 goes to 3000, but 3000 goes to 4000, the last full view.
      scrollTo(v.originY + 2 * h < pageHeight ? v.originY + h : pageHeight - h);
      return 0;
    }
    case 0x5400:
      debugClearScreen();
      globalDumpUsage();
      globalDumpHandles();
      return 0;
    case 0x5E00: lfRedrawView(); return 0;
    default: break;
  }
  // Character keys are reached only after the commands above had their turn. They open the text of
  // the selected object and count as handled.
  if (key >= 0x20 && key <= 0x7F) {
    if (selection().handle == kNoHandle) {
      lfShowErrorMessage(qvpres::kNoSelection.id);
      return 0;
    }
    // The key goes back into the keyboard buffer, where the text dialog takes it as its first one.
    bios::stuffKey(static_cast<std::uint16_t>(key));
    editObjectTextTool();
    return 0;
  }
  return key;
}
