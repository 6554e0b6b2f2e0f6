#include "editor/clipboard/clipboard.h"

#include <algorithm>
#include <vector>

#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/stories/stories.h"
#include "document/stories/story_records.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "editor/chaining/chains.h"
#include "editor/commands/runaround/runaround.h"
#include "editor/interaction/object_commands.h"
#include "editor/interaction/selection.h"
#include "editor/objects/object_geometry.h"
#include "editor/objects/page_objects_view.h"
#include "editor/shell/editor_shell.h"
#include "editor/resources/lyt_resources.h"
#include "editor/shell/messages.h"
#include "editor/state/editor_state.h"
#include "editor/stories/frame_attributes.h"
#include "editor/text/text_entry.h"
#include "editor/view/page_view.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/input/devices.h"
#include "foundation/video/video_binding.h"

namespace {

struct UndoState {
  int undoKind = kUndoNothing;
  Handle undoObject = 0;
  ObjectBox undoBox;
  bool obstacle = false;  // kind 2: the object was a run-around obstacle before the move
};

ClipboardState gClip;
UndoState gUndo;

int listLength(Handle list) {
  const auto* w = list ? static_cast<const std::uint8_t*>(globalLock(list)) : nullptr;
  if (w == nullptr) return 0;
  const int words = static_cast<int>(globalSize(list) / 2);
  int n = 0;
  while (n < words && doc::u16At(w, 2 * static_cast<std::size_t>(n)) != 0) ++n;
  globalUnlock(list);
  return n;
}

// A list with room for n handles and its ending 0, all 0; 0 when memory ran out.
Handle newList(int n) {
  const Handle list = globalAlloc(0, 2 * static_cast<std::uint32_t>(n + 1));
  if (list) globalFill(list, 0);
  return list;
}

void setListAt(Handle list, int i, Handle h) {
  auto* w = static_cast<std::uint8_t*>(globalLock(list));
  doc::putU16(w, 2 * static_cast<std::size_t>(i), h);
  globalUnlock(list);
}

Handle listAt(Handle list, int i) {
  const auto* w = list ? static_cast<const std::uint8_t*>(globalLock(list)) : nullptr;
  if (w == nullptr) return 0;
  const Handle h = doc::u16At(w, 2 * static_cast<std::size_t>(i));
  globalUnlock(list);
  return h;
}

// A copy whose flags word is 0: kept in the clipboard, it hides on no layer.
Handle plainCopy(Handle object) {
  const Handle copy = duplicateObject(object);
  if (copy == 0) return 0;
  if (auto* r = static_cast<std::uint8_t*>(globalLock(copy))) {
    doc::putU16(r, kObjFlags, 0);
    globalUnlock(copy);
  }
  return copy;
}

void drawAndSelect(Handle object) {
  hideMouse();
  std::int16_t clip[4];
  videoGetClip(clip);
  clipToView();
  drawObject(object);
  videoSetClip(clip[0], clip[1], clip[2], clip[3]);
  showMouse();
  selectAndOutline(object);
}

void centreObjectInView(Handle object) {
  const ObjectBox b = getObjectBox(object);
  const PageView& v = pageView();
  const int w = b.right - b.left + 1, h = b.bottom - b.top + 1;
  const int W = std::min(v.visible.right - v.visible.left + 1, v.pageWidth);
  const int H = std::min(v.visible.bottom - v.visible.top + 1, v.pageHeight);
  const int left = std::max(0, v.visible.left + (W - w) / 2), top = std::max(0, v.visible.top + (H - h) / 2);
  setObjectBoxRaw(object, {left, top, left + w - 1, top + h - 1});
}

}  // namespace

ClipboardState& clipboardState() { return gClip; }

// Undo.

void clearUndo() {
  if (gUndo.undoKind == kUndoRemoved && gUndo.undoObject != 0) freeObjectRecord(gUndo.undoObject);
  gUndo = {};
}

void saveUndoBox(Handle object) {
  clearUndo();
  if (object == 0) return;
  gUndo.undoBox = getObjectBox(object);
  gUndo.undoKind = kUndoMoved;
}

void setUndoKind(int kind) { gUndo.undoKind = kind; }

void keepUndoObstacle() { gUndo.obstacle = true; }

int undoCommand() {
  switch (gUndo.undoKind) {
    case kUndoRemoved: {
      // A full page keeps the record for a later Undo rather than losing it.
      if (gUndo.undoObject == 0 || addPageObject(gUndo.undoObject) < 0) {
        beep();
        return 0;
      }
      const Handle object = gUndo.undoObject;
      gUndo = {};
      deselectAll();
      drawAndSelect(object);
      gUndo = {};
      return 0;
    }
    case kUndoMoved: {
      const Handle object = editorState().selectedObject;
      if (object == 0) break;
      const ObjectBox box = gUndo.undoBox;
      hideObjectMarks();
      const int type = selectedRef().type;
      if (type == static_cast<int>(ObjectType::Bitmap) || type == static_cast<int>(ObjectType::PictureFile)) {
        setObjectBox(box, object);
      } else {
        setObjectBoxRaw(object, box);
        syncFrameBox(object, true);
      }
      markPageModified();
      const bool obstacle = gUndo.obstacle;
      clearUndo();
      saveUndoBox(object);
      if (!obstacle) {
        redrawView();
        return 0;
      }
      // Back in its place the object is an obstacle again, and the text flows around it as before.
      if (auto* r = static_cast<std::uint8_t*>(globalLock(object))) {
        doc::putU16(r, kObjFlags, static_cast<std::uint16_t>(doc::u16At(r, kObjFlags) | kObjFlagObstacle));
        globalUnlock(object);
      }
      rewrapAllFrames();
      return 0;
    }
    case kUndoCreated:
      // Only the object just created may go: with nothing selected nothing is deleted.
      if (editorState().selectedObject == 0) break;
      hideObjectMarks();
      removeSelectedObject();
      clearSelection();
      redrawView();
      clearUndo();
      return 0;
    default: break;
  }
  clearUndo();
  showErrorMessage(lytres::kNothingToUndo);
  return 0;
}

// The clipboard.

void clearClipboard() {
  freeObjectRecord(gClip.clipObject);
  if (gClip.clipObjectList) {
    for (int i = 0, n = listLength(gClip.clipObjectList); i < n; ++i) freeObjectRecord(listAt(gClip.clipObjectList, i));
    globalFree(gClip.clipObjectList);
  }
  gClip = {};
}

int clearClipboardCommand() {
  clearClipboard();
  clearTextClipboard();
  return 0;
}

const Handle* clipboardListHandles() {
  static std::vector<Handle> handles;
  if (gClip.clipObjectList == 0) return nullptr;
  handles.clear();
  for (int i = 0, n = listLength(gClip.clipObjectList); i < n; ++i) handles.push_back(listAt(gClip.clipObjectList, i));
  handles.push_back(0);
  return handles.data();
}

int cutCommand() {
  if (isEditingText()) return cutTextCommand();
  if (hasMultiSelection()) {
    deleteSelectedObjects(1);
    return 0;
  }
  const Handle object = editorState().selectedObject;
  if (object == 0) {
    reportNoSelection();
    return 0;
  }
  const Handle copy = plainCopy(object);
  if (copy == 0) {
    reportInsufficientMemory();
    return 0;
  }
  deleteSelectedObject();
  clearClipboard();
  gClip.clipObject = copy;
  return 0;
}

int copyCommand() {
  if (isEditingText()) return copyTextCommand();
  if (hasMultiSelection()) {
    clearClipboard();
    const int n = multiSelectionCount();
    gClip.clipObjectList = newList(n);
    if (gClip.clipObjectList == 0) {
      reportInsufficientMemory();
      return 0;
    }
    for (int i = 0; i < n; ++i) {
      const Handle copy = plainCopy(multiSelectionAt(i));
      if (copy == 0) {
        reportInsufficientMemory();
        clearClipboard();
        return 0;
      }
      setListAt(gClip.clipObjectList, i, copy);
    }
    return 0;
  }
  const Handle object = editorState().selectedObject;
  if (object == 0) {
    reportNoSelection();
    return 0;
  }
  clearClipboard();
  gClip.clipObject = plainCopy(object);
  if (gClip.clipObject == 0) reportInsufficientMemory();
  return 0;
}

int pasteCommand() {
  // While a frame is edited and no object is on the clipboard, the text clipboard is pasted.
  if (isEditingText() && gClip.clipObject == 0 && gClip.clipObjectList == 0) return pasteTextCommand();
  const int n = gClip.clipObject != 0 ? 1 : listLength(gClip.clipObjectList);
  if (n == 0) {
    beep();
    return 0;
  }
  if (countofKARDOObject() + n > kMaxPageObjects) {
    reportObjectLimit();
    return 0;
  }
  deselectAll();
  endTextEditing();
  if (gClip.clipObject != 0) {
    const Handle copy = duplicateObject(gClip.clipObject);
    if (copy == 0) {
      reportInsufficientMemory();
      return 0;
    }
    centreObjectInView(copy);
    if (addPageObject(copy) < 0) {
      freeObjectRecord(copy);
      return 0;
    }
    drawAndSelect(copy);
    return 0;
  }
  for (int i = 0; i < n; ++i) {
    const Handle copy = duplicateObject(listAt(gClip.clipObjectList, i));
    if (copy == 0) {
      reportInsufficientMemory();
      break;
    }
    if (addPageObject(copy) < 0 || !addToMultiSelection(copy)) {
      freeObjectRecord(copy);
      break;
    }
    hideMouse();
    clipToView();
    drawObject(copy);
    showMouse();
  }
  videoResetClip();
  forgetObjectMarks();
  showObjectMarks();
  return 0;
}

// Removal.

void deleteSelectedObject() {
  hideObjectMarks();
  eraseSelectedObject();
  const int result = removeSelectedObject();
  clearSelection();
  if (result == 0) redrawDirtyArea();
  else redrawView();
}

int removeSelectedObject() {
  const ObjectRef ref = selectedRef();
  if (ref.handle == 0) return 0;
  const int frameId = textFrameIdOf(ref.handle);
  const Handle frame = frameId != 0 ? getFrameRecord(static_cast<std::uint16_t>(frameId)) : 0;
  int result = 0;
  if (frame != 0) {
    const auto* f = static_cast<const std::uint8_t*>(globalLock(frame));
    const std::uint16_t next = f ? doc::u16At(f, kFrameNext) : 0, previous = f ? doc::u16At(f, kFramePrevious) : 0;
    globalUnlock(frame);
    if (previous == 0) result = 1;
    if (next == 0 && previous == 0 && showWarningMessage(lytres::kDeleteOnlyFrame) == 27) return 0;
  }
  if (gUndo.undoKind != kUndoNothing && gUndo.undoObject != 0) clearUndo();
  gUndo = {};
  gUndo.undoKind = kUndoRemoved;
  const bool obstacle = (objectFlagsOf(ref.handle) & 0x02) != 0;
  if (obstacle) {
    // An obstacle's frames lose their run-around; the whole view is redrawn.
    gUndo = {};
    const ObjectBox box = getObjectBox(ref.handle);
    const int around[4] = {box.left, box.top, box.right, box.bottom};
    clearRunaroundInRect(around);
    result = 1;
  }
  if (frame != 0) {
    unlinkFrame(static_cast<std::uint16_t>(frameId), ref.handle);
    gUndo = {};
  }
  if (gUndo.undoKind == kUndoRemoved) {
    gUndo.undoObject = ref.handle;
  } else {
    freePageObject(ref.index);
  }
  removePageObjectEntry(ref.index);
  markPageModified();
  return result;
}

void deleteSelectedObjects(int keep) {
  const int n = multiSelectionCount();
  if (n == 0) return;
  bool hasFrame = false;
  for (int i = 0; i < n && !hasFrame; ++i) hasFrame = textFrameIdOf(multiSelectionAt(i)) != 0;
  if (hasFrame && showWarningMessage(lytres::kDeleteFrames) == 27) return;
  if (keep == 1) {
    clearClipboard();
    gClip.clipObjectList = newList(n);
    if (gClip.clipObjectList == 0) {
      reportInsufficientMemory();
      return;
    }
  }
  hideObjectMarks();
  for (int i = 0; i < n; ++i) {
    const Handle object = multiSelectionAt(i);
    if (const int id = textFrameIdOf(object)) {
      unlinkFrame(static_cast<std::uint16_t>(id), object);
    }
    const int index = findPageObject(object);
    if (keep == 1) {
      setListAt(gClip.clipObjectList, i, object);
      if (index >= 0) removePageObjectEntry(index);
    } else if (index >= 0) {
      freePageObject(index);
      removePageObjectEntry(index);
    }
  }
  markPageModified();
  clearSelection();
  redrawView();
}
