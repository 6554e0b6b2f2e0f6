/*
 * Flips, mirrors and turns the selected object. Both commands check the flags, ask through
 * runChoiceDialog and then change a picture's bitmap through transformPicture, which has
 * transformBitmap build a new block and transformInnerBoxes adapt the crop record. Flags are
 * written last and take in only the steps that succeeded, so they keep describing the bitmap as it
 * stands. The dialog's drawing handler takes no arguments: it reads gIcons, gCells and the shared
 * ChoiceSet, which must be set before the dialog opens.
 */
#include "editor/commands/objects/flip_rotate.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "document/composition/frames.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/pictures/bitmap.h"
#include "editor/commands/objects/choice_set.h"
#include "editor/interaction/object_commands.h"
#include "editor/interaction/selection.h"
#include "editor/resources/lyt_resources.h"
#include "editor/shell/editor_shell.h"
#include "editor/shell/messages.h"
#include "editor/shell/screen_frame.h"
#include "editor/state/editor_state.h"
#include "editor/toolbox/icon_file.h"
#include "editor/view/page_view.h"
#include "foundation/input/cursors.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/video/video_binding.h"

namespace {

constexpr std::uint8_t kCroppedMark = 0x40;
constexpr std::size_t kCropRecord = kObjPictureWords;

bool isPictureType(int type) {
  return type == static_cast<int>(ObjectType::Bitmap) || type == static_cast<int>(ObjectType::PictureFile);
}

// Dialog choices: icon boxes of 34 pixels at the custom items' cells.
const std::uint8_t* gIcons = nullptr;

struct Cell {
  int column, row;  // from the dialog's origin
};
// Borrowed, like gIcons, from the caller of runChoiceDialog; the caller's arrays must outlive the
// dialog.
const Cell* gCells = nullptr;

struct Pixel {
  int x, y;
};
// Columns and rows of a Cell count from 1, hence the - 1: column 3 in a dialog whose origin is
// column 20 starts at cell 22.
Pixel choicePixel(int k) {
  const DialogState& d = dialogState();
  return {(d.originColumn + gCells[k].column - 1) * cellWidth(), (d.originRow + gCells[k].row - 1) * cellHeight()};
}

void drawIconChoice() {
  const int k = activeChoices().drawn++;
  const Pixel c = choicePixel(k);
  hideMouse();
  videoSetFillPattern(kSolidPattern);
  // The solid ground has to be there first, as xorIcon combines the icon with what the screen
  // holds.
  videoSetColor(0);
  videoDrawBox(kShapeFilled, c.x - 1, c.y - 1, c.x + 33, c.y + 33);
  xorIcon(c.x, c.y, gIcons[k]);
  activeChoices().place(k, c.x - 3, c.y - 3, c.x + 35, c.y + 35);
  showMouse();
}

// 13 with the choice (0-based), or 27.
int runChoiceDialog(const ResourceUse& dialog, int row, int column, int width, int height, const std::uint8_t* icons,
                    const Cell* cells, int count, int& choice) {
  Handle listHandle = kNoHandle;
  DialogItemList list = getDialogResource(dialog.id, &listHandle);
  if (list == nullptr) return 27;
  for (int i = 0; list[i] != nullptr; ++i)
    if (list[i]->type == kItemCustom) setCustomItemHandlers(drawIconChoice, pressChoice, nullptr, list[i]);
  startChoices(count, choice, invertChoice);
  gIcons = icons;
  gCells = cells;
  int result = 27;
  if (openDialog(row, column, width, height, list) == 0) {
    result = runDialogStepping(list, dialog.focus, previousChoice, nextChoice);
    closeDialog();
  } else {
    reportInsufficientMemory();
  }
  globalUnlockFree(listHandle);
  videoSetFillPattern(kSolidPattern);
  // Written on cancel as well, so the caller must look at the result before using it.
  choice = activeChoices().current;
  return result;
}

// Shifts a span that crosses either end of 0..size - 1, keeping its length and direction; a may
// exceed b, as in a line that runs backwards. With size 600, 580 and 620 are shifted by 599 - 620
// = -21 to 559 and 599.
void keepOnAxis(int& a, int& b, int size) {
  const int start = std::min(a, b), end = std::max(a, b);
  int shift = 0;
  if (start < 0) shift = -start;
  else if (end >= size) shift = size - 1 - end;
  a += shift;
  b += shift;
}

void keepObjectOnPage(Handle object) {
  ObjectBox b = getObjectBox(object);
  keepOnAxis(b.left, b.right, getPageWidth());
  keepOnAxis(b.top, b.bottom, getPageHeight());
  setObjectBoxRaw(object, b);
}

}  // namespace

// Builds the transformed bitmap of a picture and, only then, stores it with its crop record; false (the
// object as it was) when it cannot be built.
bool transformPicture(Handle object, int code) {
  auto* r = static_cast<std::uint8_t*>(globalLock(object));
  if (r == nullptr) return false;
  const Handle cached = doc::u16At(r, kObjScreenCopy);
  // The screen copy shows the picture before the change. Its handle leaves the record before the
  // block is freed, so the record never names freed memory.
  doc::putU16(r, kObjScreenCopy, 0);
  const Handle old = doc::u16At(r, kObjData);
  globalUnlock(object);
  if (cached != 0) globalFree(cached);
  if (old == 0) return true;  // a picture without a bitmap of its own is only marked
  if (!bitmapHandleValid(old)) {  // a damaged document's rows may run past the block
    beep();
    return false;
  }
  setWaitCursor();
  // The record is unlocked during this allocation, so r is fetched again below rather than reused.
  const Handle turned = transformBitmap(old, code);
  std::uint32_t transformedSize = 0;
  if (const auto* bits = turned != 0 ? static_cast<const std::uint8_t*>(globalLock(turned)) : nullptr) {
    transformedSize = bitmapBlockSize(bitmapWidth(bits), bitmapHeight(bits));
    globalUnlock(turned);
  }
  setArrowCursor();
  if (turned == 0) {
    showErrorText("Insufficient memory available.");
    return false;
  }
  r = static_cast<std::uint8_t*>(globalLock(object));
  if (r == nullptr) {
    globalFree(turned);
    return false;
  }
  // The crop record must be adapted exactly once per stored bitmap, so it waits until the new one
  // is certain.
  transformInnerBoxes(r, code);
  doc::putU16(r, kObjData, static_cast<std::uint16_t>(turned));
  doc::putU32(r, kObjDataLength, transformedSize);
  globalUnlock(object);
  globalFree(old);
  return true;
}

Handle transformBitmap(Handle bitmap, int code) {
  if (code == 0 || code == 360 || bitmap == 0) return 0;
  auto* source = static_cast<std::uint8_t*>(globalLock(bitmap));
  if (source == nullptr) return 0;
  const int w = bitmapWidth(source), h = bitmapHeight(source);
  const bool quarter = code == kTurnClockwise || code == kTurnAnticlockwise;
  const Handle result = createBitmap(quarter ? h : w, quarter ? w : h);
  auto* destination = result != 0 ? static_cast<std::uint8_t*>(globalLock(result)) : nullptr;
  if (destination == nullptr) {
    globalUnlock(bitmap);
    if (result != 0) globalFree(result);
    return 0;
  }
  if (code == kFlipTopBottom) {
    flipBitmapCopy(source, destination);
  } else {
    // transformRows is given only a range of rows; the two bitmaps and the code reach it through
    // selectBitmaps, which therefore goes first.
    selectBitmaps(source, destination, static_cast<std::uint16_t>(code));
    transformRows(0, h);
  }
  globalUnlock(result);
  globalUnlock(bitmap);
  return result;
}

void transformInnerBoxes(std::uint8_t* r, int code) {
  if (r[kObjType] != static_cast<int>(ObjectType::PictureFile) || (r[kObjFlagsByte] & kCroppedMark) == 0) return;
  auto word = [&](int i) { return doc::i16At(r, kCropRecord + 2 * static_cast<std::size_t>(i)); };
  auto put = [&](int i, int v) { doc::putU16(r, kCropRecord + 2 * static_cast<std::size_t>(i), static_cast<std::uint16_t>(v)); };
  // The words after the shown part hold the whole picture's size, not its last pixel.
  const int W = word(6), H = word(7);
  int l = word(0), t = word(1), rt = word(2), b = word(3);
  // A half turn enters both this branch and the next. With H 100, a part from 10 to 40 down
  // becomes 60 to 90; exchanging the two edges as they are mirrored keeps top above bottom.
  if (code == kFlipTopBottom || code == kTurnHalf) {
    const int nt = H - b, nb = H - t;
    t = nt;
    b = nb;
  }
  if (code == kMirrorLeftRight || code == kTurnHalf) {
    const int nl = W - rt, nr = W - l;
    l = nl;
    rt = nr;
  }
  if (code == kTurnClockwise || code == kTurnAnticlockwise) {
    // Takes a corner to its place in the turned picture. Clockwise with W 200 and H 100, (10, 20)
    // goes to (80, 10) and (50, 60) to (40, 50); the ordering at the end makes that left 40, top
    // 10, right 80, bottom 50.
    auto turn = [&](int x, int y, int& nx, int& ny) {
      if (code == kTurnClockwise) {
        nx = H - y;
        ny = x;
      } else {
        nx = y;
        ny = W - x;
      }
    };
    int x1, y1, x2, y2;
    turn(l, t, x1, y1);
    turn(rt, b, x2, y2);
    l = x1;
    t = y1;
    rt = x2;
    b = y2;
    put(6, H);
    put(7, W);
  }
  put(0, std::min(l, rt));
  put(2, std::max(l, rt));
  put(1, std::min(t, b));
  put(3, std::max(t, b));
}

int getObjectRotation(std::uint16_t flags) { return (flags >> 10) & 0x0F; }

// The old turns are cleared before the new ones are set, the other flags staying: 270 degrees is
// 3, stored as 0x0C00.
std::uint16_t withObjectRotation(std::uint16_t flags, int degrees) {
  return static_cast<std::uint16_t>((flags & ~0x3C00) | ((degrees / 90) & 0x0F) << 10);
}

int rotateSelectedObject(int angle) {
  const Handle object = editorState().selectedObject;
  const int type = objectTypeOf(object);
  const ObjectBox old = getObjectBox(object);
  const bool quarter = angle == 90 || angle == 270;
  // Sizes go through twips because a view unit may differ across and down; both end pixels count,
  // hence the + 1.
  const int width = viewToTwipsX(std::abs(old.right - old.left) + 1);
  const int height = viewToTwipsY(std::abs(old.bottom - old.top) + 1);
  if (quarter && twipsToViewX(height) > getPageWidth()) {
    showErrorMessage(lytres::kTooWideToTurn);
    return -1;
  }
  hideObjectMarks();
  // The bitmap first: nothing of the object changes when it cannot be turned.
  if (isPictureType(type) && !transformPicture(object, angle)) {
    showSelectionMarks();
    return -1;
  }
  ObjectBox b = old;
  if (type == static_cast<int>(ObjectType::Line)) {
    // Each pass keeps (left, top) in place: a level line is stood downwards, any other is laid to
    // the left. At equal scales, 10 to 19 across at height 5 has length 10 and becomes 5 to 14
    // down; a second pass gives 10 back to 1 across.
    for (int q = 0; q < angle / 90; ++q) {
      if (b.top == b.bottom) {
        const int length = viewToTwipsX(std::abs(b.right - b.left) + 1);
        b.right = b.left;
        b.bottom = b.top + twipsToViewY(length) - 1;
      } else {
        const int length = viewToTwipsY(std::abs(b.bottom - b.top) + 1);
        b.bottom = b.top;
        b.right = b.left - twipsToViewX(length) + 1;
      }
    }
  } else if (quarter) {
    b.bottom = b.top + twipsToViewY(width) - 1;
    b.right = b.left + twipsToViewX(height) - 1;
  }
  setObjectBoxRaw(object, b);
  keepObjectOnPage(object);
  if (type == static_cast<int>(ObjectType::Rectangle)) syncFrameBox(object, true);
  markPageModified();
  markModified();
  if (quarter) {
    resizeSelectedObject(old);
    showSelectionMarks();
  } else {
    redrawSelectedObject();
  }
  return 0;
}

int flipObjectCommand() {
  const Handle object = editorState().selectedObject;
  const int type = objectTypeOf(object);
  const std::uint16_t flags = objectFlagsOf(object);
  if (object == 0) {
    beep();
    return 0;
  }
  if (!isPictureType(type)) {
    showErrorMessage(lytres::kOnlyPicturesFlip);
    return 0;
  }
  if (getObjectRotation(flags) != 0) {
    showErrorMessage(lytres::kTurnedOrFlipped);
    return 0;
  }
  static constexpr std::uint8_t kIcons[] = {icon::kFlipAsImported, icon::kFlipMirror, icon::kFlipTopBottom};
  int choice = (flags & kMirroredFlag) != 0 ? 1 : (flags & kFlippedFlag) != 0 ? 2 : 0;  // both: Mirrored
  static constexpr Cell kCells[] = {{3, 2}, {3, 7}, {3, 12}};
  if (runChoiceDialog(lytres::kFlipDialog, adjustDialogRow(5), 30, 20, 19, kIcons, kCells, 3, choice) != 13) return 0;
  // Each step stores its flag only when its bitmap was built.
  std::uint16_t now = flags;
  auto apply = [&](int code, std::uint16_t flag, bool set) {
    if (!transformPicture(object, code)) return false;
    now = static_cast<std::uint16_t>(set ? now | flag : now & ~flag);
    return true;
  };
  hideObjectMarks();
  // The stored bitmap already carries earlier flips, and each operation undoes itself when
  // repeated, so the imported picture comes back by applying again what the flags record.
  if (choice == 0) {
    if ((now & kFlippedFlag) != 0) apply(kFlipTopBottom, kFlippedFlag, false);
    if ((now & kMirroredFlag) != 0) apply(kMirrorLeftRight, kMirroredFlag, false);
  } else if (choice == 1 && (now & kMirroredFlag) == 0) {
    apply(kMirrorLeftRight, kMirroredFlag, true);
  } else if (choice == 2 && (now & kFlippedFlag) == 0) {
    apply(kFlipTopBottom, kFlippedFlag, true);
  }
  setObjectFlags(object, now);
  markPageModified();
  markModified();
  redrawSelectedObject();
  return 0;
}

int rotateObjectCommand() {
  const Handle object = editorState().selectedObject;
  const std::uint16_t flags = objectFlagsOf(object);
  if (object == 0) {
    beep();
    showErrorMessage(lytres::kNothingToTurn);
    return 0;
  }
  if ((flags & (kMirroredFlag | kFlippedFlag)) != 0) {
    showErrorMessage(lytres::kTurnedOrFlipped);
    return 0;
  }
  const int turns = getObjectRotation(flags);
  // The field can hold up to 15, but there are only four choices.
  int choice = std::min(turns, 3);
  static constexpr Cell kCells[] = {{3, 4}, {10, 4}, {18, 4}, {26, 4}};
  if (runChoiceDialog(lytres::kRotateDialog, 6, 20, 36, 13, icon::kRotateChoices, kCells, 4, choice) != 13) return 0;
  const int target = choice * 90;
  // The object is turned by the difference from its present state, brought into 0..270. From 270
  // to a target of 90 the difference is -180, which becomes 180.
  const int angle = ((target - 90 * turns) % 360 + 360) % 360;
  if (angle == 0) return 0;
  // The flags take the absolute target, not the angle turned, and only when the turn succeeded.
  if (rotateSelectedObject(angle) == 0) setObjectFlags(object, withObjectRotation(objectFlagsOf(object), target));
  return 0;
}
