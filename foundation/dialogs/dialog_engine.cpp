#include "foundation/dialogs/dialog_engine.h"

#include <string>

#include "foundation/debug/debug.h"
#include "foundation/dialogs/text_field.h"
#include "foundation/input/cursors.h"
#include "foundation/input/devices.h"
#include "foundation/input/events.h"
#include "foundation/input/regions.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/video/video_binding.h"
#include "platform/bios/bios.h"

namespace {

constexpr std::uint8_t kSolidPattern[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr int kTextPitch = 8;
constexpr int kMaxListItems = 48;  // as many as a dialog resource holds
constexpr char kRadioMark = 7;

DialogState state;

void doNothing() {}

int absRow(const DialogItem& item) { return state.originRow + item.row; }
int absColumn(const DialogItem& item) { return state.originColumn + item.column; }
int textLength(const char* text) { return text ? static_cast<int>(std::char_traits<char>::length(text)) : 0; }

int itemCount(DialogItemList list) {
  int count = 0;
  while (count < kMaxListItems && list[count]) ++count;
  return count;
}

bool isFocusable(std::uint8_t type) {
  return type == kItemTextField || type == kItemPushButton || type == kItemCheckBox || type == kItemLabelledCheckBox;
}
bool isCheckBox(std::uint8_t type) { return type == kItemCheckBox || type == kItemLabelledCheckBox; }
bool isActive(std::uint8_t type) { return isFocusable(type) || type == kItemRadioButton || type == kItemCustom; }

// The next item of a kind from `index` in steps of `step`, wrapping at both ends of the list; `index`
// itself when more than three wraps find none.
template <class Kind>
int nextItemOfKind(DialogItemList list, int index, int step, Kind kind) {
  const int count = itemCount(list);
  int at = index;
  for (int wraps = 0; wraps <= 3;) {
    at += step;
    if (at >= count) {
      at = -1;
      ++wraps;
      continue;
    }
    if (at < 0) {
      at = count - 1;
      ++wraps;
    }
    if (at >= 0 && kind(list[at]->type)) return at;
  }
  return index;
}

int nextFocusItem(int index, DialogItemList list, int step) { return nextItemOfKind(list, index, step, isFocusable); }
int nextRadioItem(int index, DialogItemList list, int step) {
  return nextItemOfKind(list, index, step, [](std::uint8_t type) { return type == kItemRadioButton; });
}

int regionOf(int index) {
  for (int n = 0; n < state.activeCount; ++n) {
    if (state.active[n] == index) return n + 1;
  }
  return 0;
}

int cellX(int column) { return (column - 1) * cellWidth(); }
int cellY(int row) { return (row - 1) * cellHeight(); }

void addCellRowRegion(int row, int x1, int x2) { addDialogRegion(x1, cellY(row), x2, cellY(row) + cellHeight() - 1); }

void drawRadioButton(const DialogItem& item) {
  std::string text = "( ) ";
  if (item.selected) text[1] = kRadioMark;
  if (item.text) text += item.text;
  drawCellText(absRow(item), absColumn(item), text.c_str());
}

void drawCheckMark(const DialogItem& item, int row, int column) {
  drawCellText(row, column + 1, item.checked ? "X" : " ");
}

void drawLine(const DialogItem& item) {
  const std::uint16_t kept = videoGetColor();
  videoSetColor(0);
  const int half = cellHeight() / 2;
  const int y1 = cellY(state.originRow + item.row) + half;
  const int y2 = cellY(state.originRow + item.row2) + half;
  const int column1 = state.originColumn + item.column, column2 = state.originColumn + item.column2;
  if (item.column == item.column2) {
    const int x = cellX(column1) + cellWidth() / 2;
    videoLine(x, y1, x, y2);
  } else {
    videoLine(cellX(column1), y1, column2 * cellWidth() - 1, y2);
  }
  videoSetColor(kept);
}

void drawBox(const DialogItem& item) {
  const int column1 = state.originColumn + item.column, row1 = state.originRow + item.row;
  const int column2 = state.originColumn + item.column2, row2 = state.originRow + item.row2;
  drawTitledBox(column1, row1, column2, row2, item.text);
  if (!item.fill) return;
  const std::uint16_t kept = videoGetColor();
  const int top = item.text ? row1 * cellHeight() : cellY(row1) + 1;
  videoSetColor(kMonoScreenColor);
  videoSetFillPattern(kSolidPattern);
  videoDrawBox(kShapeFilled, cellX(column1) + 1, top, column2 * cellWidth() - 2, row2 * cellHeight() - 2);
  videoSetColor(kept);
}

void reportCorruptItem() {
  beep();
  debugWrite("Corrupt dialog resource!");
  bios::dosReadKey();
}

void drawItem(DialogItemList list, int index) {
  DialogItem& item = *list[index];
  const int row = absRow(item), column = absColumn(item);
  switch (item.type) {
    case kItemLine: drawLine(item); return;
    case kItemBox: drawBox(item); return;
    case kItemStaticText:
      if (item.textMode) {
        drawCellText(row, column, item.text);
      } else {
        drawCellTextNormal(row, column, item.text);
      }
      return;
    case kItemTextField:
      drawCellText(row, column, item.buffer);
      addCellRowRegion(row, cellX(column), (column + item.width) * cellWidth() - 1);
      return;
    case kItemRadioButton: {
      state.hasRadio = true;
      drawRadioButton(item);
      if (item.selected) state.selectedRadio = index;
      const int x = column * cellWidth();
      addCellRowRegion(row, x, x + kTextPitch * (4 + textLength(item.text)));
      return;
    }
    case kItemPushButton: {
      if (item.text) drawCellText(row, column, item.text);
      const int x = cellX(column);
      addCellRowRegion(row, x, x + kTextPitch * textLength(item.text) - 1);
      return;
    }
    case kItemCheckBox: {
      drawCellText(row, column, "[ ]");
      drawCheckMark(item, row, column);
      const int x = (column - 3) * cellWidth();
      addCellRowRegion(row, x, x + 9 * cellWidth());
      return;
    }
    case kItemCustom:
      state.hasCustom = true;
      state.exchange = index;
      if (item.draw) item.draw();
      return;
    case kItemLabelledCheckBox: drawLabelledCheckBox(row, column, &item, 1); return;
    default: reportCorruptItem(); return;
  }
}

// The focus mark: a push button's region inverted, a check box's mark cell inverted; a text field shows
// its caret while it is edited, other items none. Showing and hiding are the same inversion.
void toggleFocusMark(int index) {
  DialogItem& item = *state.list[index];
  if (item.type == kItemPushButton && item.text) invertDialogRegion(regionOf(index));
  if (isCheckBox(item.type)) invertCheckBoxCell(&item);
}

void moveFocus(int index) {
  if (index == state.focus) return;
  toggleFocusMark(state.focus);
  state.focus = index;
  toggleFocusMark(index);
}

void selectRadio(int index) {
  if (index == state.selectedRadio) return;
  hideMouse();
  if (state.selectedRadio >= 0) {
    state.list[state.selectedRadio]->selected = 0;
    drawRadioButton(*state.list[state.selectedRadio]);
  }
  state.selectedRadio = index;
  if (index >= 0) {
    state.list[index]->selected = 1;
    drawRadioButton(*state.list[index]);
  }
  showMouse();
}

void stepRadio(int step) {
  if (!state.hasRadio) return;
  selectRadio(nextRadioItem(state.selectedRadio, state.list, step));
}

void arrowUpDown(int step) {
  DialogItem& focus = *state.list[state.focus];
  if (isCheckBox(focus.type)) {
    setCheckBox(&focus, step < 0 ? 1 : 0);
    return;
  }
  stepRadio(step);
}

// A key of the run; true when it ends the run with `result`.
bool runKey(int code, int& result) {
  DialogItem& focus = *state.list[state.focus];
  switch (code) {
    case 0: return false;
    case kKeyEsc: result = kKeyEsc; return true;
    case kKeyEnter:
      toggleFocusMark(state.focus);
      result = focus.type == kItemPushButton ? focus.result : kKeyEnter;
      return true;
    case kKeyTab: moveFocus(nextFocusItem(state.focus, state.list, 1)); return false;
    case kKeyShiftTab: moveFocus(nextFocusItem(state.focus, state.list, -1)); return false;
    case kKeyUp: arrowUpDown(-1); return false;
    case kKeyDown: arrowUpDown(1); return false;
    case kKeyLeft:
      state.left();
      if (!state.hasCustom) arrowUpDown(-1);
      return false;
    case kKeyRight:
      state.right();
      if (!state.hasCustom) arrowUpDown(1);
      return false;
    default: beep(); return false;
  }
}

bool runPress(int region, int& result) {
  const int index = state.active[region - 1];
  DialogItem& item = *state.list[index];
  if (isFocusable(item.type)) moveFocus(index);
  if (item.type == kItemRadioButton) selectRadio(index);
  if (item.type != kItemCustom) return false;
  state.exchange = region;
  if (item.press) item.press();
  toggleFocusMark(state.focus);
  state.focus = index;
  if (state.exchange >= 0) return false;
  result = kKeyEnter;
  return true;
}

bool runRelease(int region, int& result) {
  const int index = state.active[region - 1];
  DialogItem& item = *state.list[index];
  switch (item.type) {
    case kItemRadioButton: selectRadio(index); return false;
    case kItemPushButton:
      if (index != state.focus) toggleFocusMark(state.focus);
      invertDialogRegion(region);
      result = item.result;
      return true;
    case kItemCheckBox:
    case kItemLabelledCheckBox: toggleCheckBox(&item); return false;
    case kItemCustom:
      state.exchange = region;
      if (item.release) item.release();
      state.focus = index;
      if (state.exchange >= 0) return false;
      result = -state.exchange;
      return true;
    default: return false;
  }
}

}  // namespace

DialogState& dialogState() { return state; }

void beep() { bios::beep(); }

int openDialog(int row, int column, int width, int height, DialogItemList list) {
  state.regions = kNoHandle;
  hideMouse();
  ClipKeeper clip;
  setFullScreenClip();
  state.left = state.right = &doNothing;
  state.originRow = row;
  state.originColumn = column;
  state.hasRadio = state.hasCustom = false;
  state.selectedRadio = -1;
  state.focus = 0;
  state.list = list;
  if (saveCellRect(column, row, column + width, row + height) != kSaveDone) {
    showMouse();
    return kKeyEsc;
  }
  const int count = itemCount(list);
  state.activeCount = 0;
  for (int i = 0; i < count && state.activeCount < kMaxActiveItems; ++i) {
    if (isActive(list[i]->type)) state.active[state.activeCount++] = static_cast<std::int16_t>(i);
  }
  state.regions = createRegionList(state.activeCount > 0 ? state.activeCount : 1);
  if (state.regions == kNoHandle) {
    closeDialog();
    showMouse();
    return kKeyEsc;
  }
  for (int i = 0; i < count; ++i) drawItem(list, i);
  showMouse();
  return 0;
}

int runDialog(DialogItemList list, int initialFocus) {
  const int toolMode = getToolMode();
  setToolMode(0);
  setArrowCursor();
  ClipKeeper clip;
  setFullScreenClip();
  state.list = list;
  const int startRadio = state.selectedRadio;
  state.focus = initialFocus - 1;
  if (state.focus < 0 || state.focus >= itemCount(list)) state.focus = nextFocusItem(-1, list, 1);
  const int startFocus = state.focus;
  const int mouse = isMousePresent();
  flushInput(mouse);
  toggleFocusMark(state.focus);

  int result = kKeyEsc;
  bool pressWaiting = false;  // the field editor ended on a press, which waits in the queue
  for (bool ended = false; !ended;) {
    EventRecord event;
    DialogItem& focus = *list[state.focus];
    if (focus.type == kItemTextField && !pressWaiting) {
      focus.row = static_cast<std::int16_t>(absRow(focus));
      focus.column = static_cast<std::int16_t>(absColumn(focus));
      const int code = editDialogField(&focus);
      focus.row = static_cast<std::int16_t>(focus.row - state.originRow);
      focus.column = static_cast<std::int16_t>(focus.column - state.originColumn);
      if (code == 0) {
        pressWaiting = true;
        continue;
      }
      if (code == kKeyEnter) {
        result = kKeyEnter;
        break;
      }
      event = EventRecord{kEventKey, static_cast<std::uint16_t>(code)};
    } else if (!getEvent(&event)) {
      pollInput(mouse);
      if (!getEvent(&event)) continue;
    }
    pressWaiting = false;
    if (event.type == kEventKey) {
      ended = runKey(event.code, result);
      continue;
    }
    const int region = hitRegion(state.regions, packPoint(event.y, event.x));
    if (region < 1 || region > state.activeCount) continue;
    if (event.type == kEventButtonDown) ended = runPress(region, result);
    if (event.type == kEventButtonUp) ended = runRelease(region, result);
  }

  if (result == kKeyEsc) {
    if (state.selectedRadio != startRadio) selectRadio(startRadio);
    if (state.focus != startFocus) {
      toggleFocusMark(state.focus);
      state.focus = startFocus;
      toggleFocusMark(startFocus);
    }
  }
  setToolMode(toolMode);
  if (toolMode != 0) {
    setToolCursor(toolMode);
  } else {
    setArrowCursor();
  }
  return result;
}

void closeDialog() {
  restoreCellRect(state.originColumn, state.originRow);
  if (state.regions != kNoHandle) freeRegionList(state.regions);
  state.regions = kNoHandle;
  state.activeCount = 0;
  state.list = nullptr;
}

void setCustomItemHandlers(DialogHandler draw, DialogHandler press, DialogHandler release, DialogItem* item) {
  item->draw = draw;
  item->press = press;
  item->release = release;
}

int addDialogRegion(int x1, int y1, int x2, int y2) { return addRegion(state.regions, y1, x1, y2, x2); }

void invertDialogRegion(int n) {
  ClipKeeper clip;
  setFullScreenClip();
  invertRegion(state.regions, n);
}

void stepDialogFocus(int step) { moveFocus(nextFocusItem(state.focus, state.list, step)); }

void setDialogLeftHandler(DialogHandler handler) { state.left = handler ? handler : &doNothing; }
void setDialogRightHandler(DialogHandler handler) { state.right = handler ? handler : &doNothing; }

int runDialogStepping(DialogItemList list, int initialFocus, DialogHandler left, DialogHandler right) {
  setDialogLeftHandler(left);
  setDialogRightHandler(right);
  const int result = runDialog(list, initialFocus);
  setDialogLeftHandler(nullptr);
  setDialogRightHandler(nullptr);
  return result;
}

void setCheckBox(DialogItem* item, int value) {
  hideMouse();
  item->checked = value ? 1 : 0;
  invertCheckBoxCell(item);
  drawCheckMark(*item, absRow(*item), absColumn(*item));
  invertCheckBoxCell(item);
  showMouse();
}

void toggleCheckBox(DialogItem* item) { setCheckBox(item, item->checked ? 0 : 1); }

void invertCheckBoxCell(DialogItem* item) {
  const int x = absColumn(*item) * cellWidth();
  const int y = cellY(absRow(*item));
  hideMouse();
  for (int row = y; row < y + cellHeight(); ++row) videoXorLine(x, row, x + kTextPitch - 1, row);
  showMouse();
}

void drawLabelledCheckBox(int row, int column, DialogItem* item, int addRegion) {
  drawCellText(row, column, "[ ]");
  drawCheckMark(*item, row, column);
  if (item->text) drawCellText(row, column + 4, item->text);
  if (!addRegion) return;
  const int x = cellX(column);
  addCellRowRegion(row, x, x + (textLength(item->text) + 4) * cellWidth());
}
