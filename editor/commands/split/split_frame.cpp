/*
 * Cuts a text frame in two and runs the dialog in which the direction is picked. The dialog
 * command checks the selection, gives two custom items their draw and mouse handlers, and passes
 * the picked direction on when the dialog is not cancelled. The handlers work through shared
 * state: drawing a picture stores its region number, and a press is matched against those numbers
 * to move the marked choice. The split itself shortens the first box, duplicates the page object,
 * gives the copy a new frame of the same story and links that frame behind the old one.
 */
#include "editor/commands/split/split_frame.h"

#include <cstring>

#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/stories/stories.h"
#include "document/stories/story_records.h"
#include "editor/chaining/chains.h"
#include "editor/objects/page_objects_view.h"
#include "editor/state/editor_state.h"
#include "editor/text/text_entry.h"
#include "editor/workspace/workspace.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/input/devices.h"
#include "foundation/listbox/list_box.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/services/program_services.h"
#include "foundation/video/video_binding.h"

using doc::i16At;
using doc::putU16;
using doc::u16At;

namespace {

constexpr int kDialogId = 403;
constexpr int kFirstChoiceItem = 3;  // the two custom items, 3rd and 4th of the list
constexpr int kMsgNoSelection = 456;
constexpr int kMsgNotAFrame = 953;
constexpr int kMsgPageFull = 1363;

// Kept between runs, so the dialog opens with the choice last marked.
int gChoice = kSplitTopBottom;
// Indexed by the choice itself, 1 or 2; slot 0 is not used.
int gRegion[3] = {};
std::uint32_t gLastPress = 0;
// The choice last pressed with the mouse. It is 0 when the dialog starts, so a first press on the
// picture already marked cannot count as a double click.
int gPressedItem = 0;

void message(int id) {
  if (textEditorHooks().errorMessage) textEditorHooks().errorMessage(id);
}

// The pictures of the two choices, 8 cells by 6 rows each.
struct Picture {
  int x1, y1, x2, y2;
};
Picture pictureOf(int choice) {
  const DialogState& d = dialogState();
  const int cw = cellWidth(), ch = cellHeight();
  // The pictures start 9 columns apart and are 8 wide, leaving one column between them. With cells
  // 8 wide and origin column 10, the first covers x 88 to 151 and the second 160 to 223.
  const int x1 = (d.originColumn + 1 + 9 * (choice - 1)) * cw, y1 = (d.originRow + 2) * ch;
  return {x1, y1, x1 + 8 * cw - 1, y1 + 6 * ch - 1};
}

void drawChoice(int choice) {
  const Picture p = pictureOf(choice);
  hideMouse();
  videoSetColor(7);
  videoSetFillPattern(kSolidPattern);
  videoDrawBox(kShapeFilled, p.x1, p.y1, p.x2, p.y2);
  videoSetColor(0);
  videoDrawBox(kShapeOutline, p.x1, p.y1, p.x2, p.y2);
  const int x1 = p.x1 + 2, y1 = p.y1 + 2, x2 = p.x2 - 2, y2 = p.y2 - 2;
  videoDrawBox(kShapeOutline, x1, y1, x2, y2);
  const int w = x2 - x1 + 1, h = y2 - y1 + 1;
  // The grey box covers the middle third, the strip that a split leaves empty: it lies across for
  // top and bottom, upright for side by side.
  int bx1 = x1 + 3, bx2 = x2 - 3, by1 = y1 + h / 3, by2 = y1 + 2 * h / 3;
  if (choice == kSplitSideBySide) bx1 = x1 + w / 3, bx2 = x1 + 2 * w / 3, by1 = y1 + 2, by2 = y2 - 2;
  videoDrawBox(kShapeOutline, bx1, by1, bx2, by2);
  videoSetFillPattern(kGreyPattern);
  videoDrawBox(kShapeFilled, bx1, by1, bx2, by2);
  videoSetFillPattern(kSolidPattern);
  gRegion[choice] = addDialogRegion(p.x1, p.y1, p.x2, p.y2);
  if (choice == gChoice) invertDialogRegion(gRegion[choice]);
  showMouse();
}

void drawFirst() { drawChoice(kSplitTopBottom); }
void drawSecond() { drawChoice(kSplitSideBySide); }

void moveChoice(int choice) {
  // Cleared even when the choice stays the same, so a key move breaks off a double click that has
  // begun.
  gLastPress = 0;
  if (choice == gChoice) return;
  hideMouse();
  // Inverting a second time restores the picture, so the old choice is inverted back before the
  // new one is marked. This is also why an unchanged choice returns early: it would lose its mark.
  invertDialogRegion(gRegion[gChoice]);
  gChoice = choice;
  invertDialogRegion(gRegion[gChoice]);
  showMouse();
}

void pressChoice() {
  DialogState& d = dialogState();
  // The exchange field brings in the region that was hit and carries the answer out. Any region
  // other than the second picture's is taken as the first picture.
  const int choice = d.exchange == gRegion[kSplitSideBySide] ? kSplitSideBySide : kSplitTopBottom;
  std::uint32_t now = 0;
  getTicks(&now);
  if (choice == gChoice && gPressedItem == choice && isDoubleClick(gLastPress, gLastPress, now) != 0) {
    d.exchange = -13;  // OK
    return;
  }
  moveChoice(choice);
  gPressedItem = choice;
  // Set after moveChoice, which clears it.
  gLastPress = now;
}

// Replaces the press time, so a double click is measured from the release of the first click to
// the second press.
void releaseChoice() { getTicks(&gLastPress); }
void choiceLeft() { moveChoice(kSplitTopBottom); }
void choiceRight() { moveChoice(kSplitSideBySide); }

}  // namespace

Handle splitFrameObject(Handle object, int choice) {
  const std::uint16_t frameId = textFrameIdOf(object);
  if (frameId == 0) return 0;
  // Checked before the box is touched, since the split adds one object to the page.
  if (countofKARDOObject() >= kMaxPageObjects) {
    message(kMsgPageFull);
    return 0;
  }
  const Handle frameHandle = getFrameRecord(frameId);
  const auto* f = frameHandle ? static_cast<const std::uint8_t*>(globalLock(frameHandle)) : nullptr;
  if (!f) return 0;
  // Story and attributes are copied out while the frame is locked, because they are needed after
  // it is unlocked.
  const std::uint16_t storyId = u16At(f, kFrameStory);
  std::uint8_t attrs[kTextAttrsSize];
  std::memcpy(attrs, f + kFrameAttrs, kTextAttrsSize);
  globalUnlock(frameHandle);

  auto* r = static_cast<std::uint8_t*>(globalLock(object));
  if (!r) return 0;
  const int x1 = i16At(r, kObjBox), y1 = i16At(r, kObjBox + 2), x2 = i16At(r, kObjBox + 4), y2 = i16At(r, kObjBox + 6);
  const int w = x2 - x1 + 1, h = y2 - y1 + 1;
  int box[4] = {x1, y1, x2, y2};
  if (choice == kSplitSideBySide) {
    // Each part gets about a third. For x 0 to 89, w is 90 and s is 30: the old frame keeps 0 to
    // 30, the new one takes 60 to 89, and 31 to 59 stays empty.
    const int s = (w - w / 3 + 1) / 2;
    box[0] = x2 - s + 1;
    putU16(r, kObjBox + 4, static_cast<std::uint16_t>(x1 + s));
  } else {
    // The same for the height, but the new part is one row taller: y 0 to 89 gives 0 to 30 and 59
    // to 89.
    const int s = (h - h / 3 + 1) / 2;
    box[1] = y2 - s;
    putU16(r, kObjBox + 6, static_cast<std::uint16_t>(y1 + s));
  }
  globalUnlock(object);
  syncFrameBox(object, true);

  // The copy still carries the shortened box and the old frame's id; both are overwritten before
  // it is added to the page.
  const Handle copy = globalDuplicate(object);
  const std::uint16_t newId = copy ? createTextFrame(20, storyId, 0) : 0;
  // Each step runs only if the one before succeeded, so a null here stands for a failed copy,
  // frame or lock, and what was made is freed.
  auto* c = newId ? static_cast<std::uint8_t*>(globalLock(copy)) : nullptr;
  if (!c) {
    if (newId) freeFrame(newId);
    if (copy) globalFree(copy);
    programServices().fatalOutOfMemory();
    return 0;
  }
  for (int k = 0; k < 4; ++k) putU16(c, kObjBox + 2 * k, static_cast<std::uint16_t>(box[k]));
  putU16(c, kObjFrameId, newId);
  globalUnlock(copy);
  addPageObject(copy);
  syncFrameBox(copy, true);
  if (const Handle nh = getFrameRecord(newId)) {
    if (auto* nf = static_cast<std::uint8_t*>(globalLock(nh))) {
      std::memcpy(nf + kFrameAttrs, attrs, kTextAttrsSize);
      globalUnlock(nh);
    }
  }
  // Linked first, then marked from the old frame on, so that the composition to come reaches the
  // new frame as well.
  linkFrameAfter(storyId, frameId, newId);
  invalidateFrameChain(frameId);
  markPageModified();
  markModified();
  return copy;
}

int runSplitFrameDialog(int row) {
  const Handle selected = editorState().selectedObject;
  if (selected == 0) {
    message(kMsgNoSelection);
    return 0;
  }
  if (textFrameIdOf(selected) == 0) {
    message(kMsgNotAFrame);
    return 0;
  }
  gLastPress = 0;
  gPressedItem = 0;
  Handle listHandle = kNoHandle;
  DialogItemList list = getDialogResource(kDialogId, &listHandle);
  if (list == nullptr) return 0;
  // Items are numbered from 1 but the list is indexed from 0, so the 3rd item is list[2].
  setCustomItemHandlers(drawFirst, pressChoice, releaseChoice, list[kFirstChoiceItem - 1]);
  setCustomItemHandlers(drawSecond, pressChoice, releaseChoice, list[kFirstChoiceItem]);
  const auto* r = static_cast<const std::uint8_t*>(globalLock(selected));
  // Puts the dialog away from the frame: a left edge below 319 opens it at column 37, others at
  // 15.
  const int left = r ? i16At(r, kObjBox) : 0;
  if (r) globalUnlock(selected);
  // Starts as cancelled, so a dialog that fails to open leaves the frame whole.
  int result = 27;
  if (openDialog(row, left < 319 ? 37 : 15, 20, 10, list) == 0) {
    setDialogLeftHandler(choiceLeft);
    setDialogRightHandler(choiceRight);
    result = runDialog(list, 5);
    // The arrow handlers are global to the dialog engine, so they are taken out again before
    // another dialog can run.
    setDialogLeftHandler(nullptr);
    setDialogRightHandler(nullptr);
    closeDialog();
  }
  globalUnlockFree(listHandle);
  if (result == 27) return 0;
  endTextEditing();
  splitFrameObject(selected, gChoice);
  editorState().selectedObject = 0;
  redrawPageView();
  return 0;
}
