// The list dialog: one list box with OK and Cancel, over a dialog resource whose first item is the framed
// box that gives the dialog's size, whose second item frames the list, and whose first two active items
// are OK and Cancel (regions 1 and 2).
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/input/cursors.h"
#include "foundation/input/devices.h"
#include "foundation/input/events.h"
#include "foundation/input/regions.h"
#include "foundation/listbox/list_box.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/scrollbars/scroll_bar.h"

namespace {

constexpr int kTab = 9, kEnter = 13, kEsc = 27, kShiftTab = 0x0F00;
enum Focus { kFocusOk = 1, kFocusCancel = 2, kFocusList = 3 };

bool isSoundListDialog(DialogItemList list) {
  return list && list[0] && list[1] && list[0]->type == kItemBox && list[1]->type == kItemBox &&
         list[1]->row2 > list[1]->row + 1 && list[1]->column2 > list[1]->column + 1;
}

struct ListDialog {
  ListBox box;
  Handle items = kNoHandle;
  int count = 0;
  int focus = kFocusList;
  int highlighted = kFocusOk;  // the button shown inverted

  void highlight(int button) {
    if (button == highlighted) return;
    invertDialogRegion(highlighted);
    highlighted = button;
    invertDialogRegion(highlighted);
  }

  bool onList(std::uint32_t point) const {
    return hitRegion(box.rowRegions, point) > 0 || hitRegion(box.scrollBarRegions, point) > 0;
  }

  // Runs until Enter or Esc; returns the ending key.
  int run() {
    const int mouse = isMousePresent();
    for (;;) {
      if (focus == kFocusList) {
        highlight(kFocusOk);
        const int key = runListBox(items, count, &box);
        if (key == kEnter || key == kEsc) return key;
        if (key == kTab) focus = kFocusOk;
        if (key == kShiftTab) focus = kFocusCancel;
        if (key == 0) focus = kFocusOk;
        continue;
      }
      EventRecord event;
      if (!getEvent(&event)) {
        pollInput(mouse);
        if (!getEvent(&event)) continue;
      }
      if (event.type == kEventKey) {
        if (event.code == kEnter || event.code == kEsc) return event.code;
        if (event.code == kTab) focus = focus == kFocusOk ? kFocusCancel : kFocusList;
        if (event.code == kShiftTab) focus = focus == kFocusCancel ? kFocusOk : kFocusList;
        if (focus != kFocusList) highlight(focus);
        continue;
      }
      if (event.type != kEventButtonDown) continue;
      const std::uint32_t point = packPoint(event.y, event.x);
      const int region = hitRegion(dialogState().regions, point);
      if (region == kFocusOk || region == kFocusCancel) {
        focus = region;
        highlight(region);
        return region == kFocusOk ? kEnter : kEsc;
      }
      if (onList(point)) {
        putBackEvent(&event);
        focus = kFocusList;
      }
    }
  }
};

}  // namespace

int runListDialog(std::uint16_t dialogId, int row, int column, Handle items, int count) {
  Handle listHandle = kNoHandle;
  DialogItemList list = getDialogResource(dialogId, &listHandle);
  if (!isSoundListDialog(list)) {
    if (listHandle) globalUnlockFree(listHandle);
    return kEsc;
  }
  ListDialog dialog;
  dialog.items = items;
  dialog.count = count < 0 ? 0 : count;
  const DialogItem& frame = *list[1];
  dialog.box.topRow = row + frame.row + 1;
  dialog.box.leftColumn = column + frame.column + 1;
  dialog.box.visibleRows = frame.row2 - frame.row - 1;
  dialog.box.width = frame.column2 - frame.column - 1;

  const int toolMode = getToolMode();
  setArrowCursor();
  setToolMode(0);
  if (openDialog(row, column, list[0]->column2, list[0]->row2, list) != 0) {
    globalUnlockFree(listHandle);
    setToolMode(toolMode);
    return kEsc;
  }
  hideMouse();
  clearScrollBarParts();
  dialog.box.scrollBarRegions = createRegionList(kScrollBarSlots);
  const int x = (dialog.box.leftColumn + dialog.box.width) * cellWidth() + 1;
  const int y = (dialog.box.topRow - 2) * cellHeight();
  drawScrollBar(x, y, x, y + (dialog.box.visibleRows + 2) * cellHeight() - 1, 0);
  registerScrollBarParts(dialog.box.scrollBarRegions);
  runListBox(items, dialog.count, &dialog.box);

  clearEventQueue();
  showMouse();
  invertDialogRegion(kFocusOk);
  if (dialog.count > 0) {
    invertRegion(dialog.box.rowRegions, 1);
    dialog.box.current = dialog.box.previous = dialog.box.highlightedRow = 1;
  }
  const int key = dialog.run();
  int result = kEsc;
  if (key != kEsc && dialog.focus != kFocusCancel && dialog.count > 0) result = kEnter + 256 * dialog.box.current;

  closeDialog();
  freeRegionList(dialog.box.scrollBarRegions);
  freeRegionList(dialog.box.rowRegions);
  globalUnlockFree(listHandle);
  waitButtonRelease();
  setToolMode(toolMode);
  if (toolMode != 0) {
    setToolCursor(toolMode);
  } else {
    setArrowCursor();
  }
  return result;
}
