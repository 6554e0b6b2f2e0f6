// The polygon, arc and perspective option dialogs.
#include "textart/dialogs/shape_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/dialogs/dialog_engine.h"
#include "foundation/input/devices.h"
#include "foundation/listbox/list_box.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/video/video_binding.h"
#include "textart/layout/polygon_shape.h"
#include "textart/math/tracers.h"
#include "textart/math/view_geometry.h"

namespace {

constexpr int kOptionTopRow = 7;
constexpr int kOptionColumn = 10;
constexpr int kOptionWidth = 34;
constexpr int kMinusResult = 1;
constexpr int kPlusResult = 2;
constexpr int kEnter = 13;
constexpr int kEsc = 27;
constexpr int kFocusField = 6, kFocusMinus = 3, kFocusPlus = 4, kFocusOk = 5;
constexpr std::uint16_t kPreviewColour = 0x2A2A;

// The form of a dialog with one number, stepped by two buttons. `preview` must draw in
// exclusive-or and depend only on its arguments and the dialog's place, because a second call with
// the same value is what erases the first.
struct NumberDialog {
  ResourceUse resource;
  int height;
  int low, high, step;
  int width;  // the places of the bracketed number in the field
  void (*preview)(int value, int shapeType);
};

// The text screen over the graphics screen: the driver's count, else the screen in cells.
int screenTextRows() {
  const VideoState* state = videoGetState();
  if (state == nullptr) return 25;
  // A driver that reports no text rows leaves them to be counted: 480 pixels with 16-pixel cells
  // make 30. The divisor is held at 1 or more against a cell height of zero.
  return state->textRows ? state->textRows : state->screenHeight / std::max(1, cellHeight());
}
int screenTextColumns() {
  const VideoState* state = videoGetState();
  if (state == nullptr) return 80;
  return state->textColumns ? state->textColumns : state->screenWidth / std::max(1, cellWidth());
}

// Cell (row, column), counted from 1, to its top-left pixel.
int cellLeft(int column) { return (column - 1) * cellWidth(); }
int cellTop(int row) { return (row - 1) * cellHeight(); }

// Draws the polygon in a square six cell heights on a side, 84 pixels with 14-pixel cells.
void previewPolygon(int sides, int) {
  const DialogState& d = dialogState();
  const int size = 6 * cellHeight();
  const int top = cellTop(d.originRow + 1);
  const int centre = cellLeft(d.originColumn + 16);
  // The shape is drawn in twips, so the square's corners go from screen pixels to page pixels and
  // then to twips.
  const PackedPoint a = viewToTwipsPoint(screenToPagePoint(packPoint(centre - size / 2, top)));
  const PackedPoint b = viewToTwipsPoint(screenToPagePoint(packPoint(centre + size / 2, top + size)));
  // Write mode and colour are shared video settings; they are put back so that the dialog's own
  // drawing is not done in exclusive-or.
  const std::uint16_t mode = videoGetWriteMode(), colour = videoGetColor();
  videoSetWriteMode(kWriteModeXor);
  videoSetColor(kPreviewColour);
  drawPolygonShape(sides, 0, {pointX(a), pointY(a), pointX(b), pointY(b)}, nullptr, 1, 0xFFFF);
  videoSetWriteMode(mode);
  videoSetColor(colour);
}


void previewSweep(int sweep, int shapeType) {
  const DialogState& d = dialogState();
  const int top = cellTop(d.originRow + 1), bottom = cellTop(d.originRow + 4);
  // Column 26 is kOptionColumn + 16 as a fixed number, so moving the dialog means changing it here
  // too; previewPolygon follows the dialog's origin instead.
  const int centre = cellLeft(26);
  const int half = (bottom - top) / 2;
  const std::uint16_t mode = videoGetWriteMode(), colour = videoGetColor();
  videoSetWriteMode(kWriteModeXor);
  videoSetColor(kPreviewColour);
  drawArcPixels(packPoint(centre - half, top), packPoint(centre + half, bottom), sweepPreviewAngles(sweep, shapeType), 0);
  videoSetWriteMode(mode);
  videoSetColor(colour);
}

// The list ends with a null pointer; a template without a text field gives null.
DialogItem* firstField(DialogItemList items) {
  for (DialogItemList p = items; *p != nullptr; ++p)
    if ((*p)->type == kItemTextField) return *p;
  return nullptr;
}

// Shows the number and its preview and runs until Enter on a value in range or Esc. `value` is
// changed only by Enter, and every way out after loading releases the template.
int runNumberDialog(const NumberDialog& form, int& value, int shapeType) {
  Handle list = kNoHandle;
  DialogItemList items = getDialogResource(form.resource.id, &list);
  if (items == nullptr) return kEsc;
  DialogItem* field = firstField(items);
  if (field == nullptr || field->buffer == nullptr ||
      openDialog(dialogTopRow(kOptionTopRow), kOptionColumn, kOptionWidth, form.height, items) != 0) {
    globalUnlockFree(list);
    return kEsc;
  }
  // Measured before the first write, as the template's text sets how much the buffer holds.
  const std::size_t fieldSize = std::strlen(field->buffer) + 1;
  int current = std::clamp(value, form.low, form.high);
  int shown = 0;
  bool drawn = false;
  int focus = kFocusField;
  int result = kEsc;
  for (;;) {
    hideMouse();
    // The old preview is erased by drawing it again, then the new one is drawn. An unchanged value
    // draws nothing, since a single extra call would wipe the preview out.
    if (!drawn || shown != current) {
      if (drawn) form.preview(shown, shapeType);
      form.preview(current, shapeType);
      shown = current;
      drawn = true;
    }
    // The number is padded to a fixed width: 45 in three places gives "[ 45]".
    std::snprintf(field->buffer, fieldSize, "[%*d]", form.width, current);
    field->caret = field->first;
    const DialogState& d = dialogState();
    drawCellText(d.originRow + field->row, d.originColumn + field->column, field->buffer);
    showMouse();
    const int key = runDialog(items, focus);
    // A typed value out of range counts as the nearest end before it is stepped.
    const int typed = parseBracketNumber(field->buffer);
    // For a sweep of 15..360 in steps of 5, a typed 400 counts as 360 and minus gives 355; plus
    // from 360 reaches 365, beeps and stays at 360. The focus stays on the button for the next
    // press.
    if (key == kMinusResult || key == kPlusResult) {
      const int from = std::clamp(typed, form.low, form.high);
      current = key == kMinusResult ? from - form.step : from + form.step;
      if (current < form.low || current > form.high) beep();
      current = std::clamp(current, form.low, form.high);
      focus = key == kMinusResult ? kFocusMinus : kFocusPlus;
      continue;
    }
    if (key == kEsc) break;
    // Enter does not accept a value out of range: it beeps, shows the nearest end and moves to OK,
    // so a second Enter takes the corrected number.
    if (typed < form.low || typed > form.high) {
      beep();
      current = std::clamp(typed, form.low, form.high);
      focus = kFocusOk;
      continue;
    }
    current = typed;
    result = kEnter;
    break;
  }
  // The preview is erased before the dialog closes, while the dialog's origin, from which it is
  // placed, is still valid.
  hideMouse();
  if (drawn) form.preview(shown, shapeType);
  showMouse();
  closeDialog();
  globalUnlockFree(list);
  if (result == kEnter) value = current;
  return result;
}

// The direction dialog's choice: region 3 (growing) or 4 (shrinking), and the times of the last press and
// release on an icon, for the double press.
int directionChoice = 3;
std::uint32_t lastPress = 0, lastRelease = 0;
// False until the first press in a run, so a press time left from an earlier run cannot make a
// double press.
bool pressedBefore = false;

// Stands in as the icons' draw procedure, because drawDirectionIcons paints both at once after the
// dialog is open.
void ignoreDialogEvent() {}

// Inverting the old region again restores it before the new one is marked, so exactly one icon
// stays inverted.
void moveDirectionChoice(int to) {
  if (to == directionChoice) return;
  invertDialogRegion(directionChoice);
  directionChoice = to;
  invertDialogRegion(directionChoice);
}

void otherDirectionChoice() { moveDirectionChoice(directionChoice == 3 ? 4 : 3); }

// A press on the other icon only moves the choice, but its time is kept, so a quick second press
// there ends the dialog.
void directionPress() {
  std::uint32_t now = 0;
  getTicks(&now);
  const int region = dialogState().exchange;
  if (region != directionChoice) {
    moveDirectionChoice(region);
  } else if (pressedBefore && isDoubleClick(lastPress, lastRelease, now)) {
    dialogState().exchange = -1;  // ends the run as Enter
  }
  lastPress = now;
  pressedBefore = true;
}

void directionRelease() { getTicks(&lastRelease); }

// Draws two slanted lines per icon and adds the regions in order, growing first, to match choices
// 3 and 4. With 14-pixel cells h is 56 and t is 18, so the narrow side is 20 pixels high against
// 56 on the wide side.
void drawDirectionIcons() {
  const DialogState& d = dialogState();
  const int w = 10 * cellWidth(), h = 4 * cellHeight(), t = h / 3;
  const int y1 = cellTop(d.originRow + 2), y2 = y1 + h - 1;
  const std::uint16_t colour = videoGetColor();
  videoSetColor(0);
  for (int icon = 0; icon < 2; ++icon) {
    const int x1 = cellLeft(d.originColumn + (icon == 0 ? 4 : 19)), x2 = x1 + w - 1;
    if (icon == 0) {  // growing
      videoLine(x1, y1 + t, x2, y1);
      videoLine(x1, y2 - t, x2, y2);
    } else {  // shrinking
      videoLine(x1, y1, x2, y1 + t);
      videoLine(x1, y2, x2, y2 - t);
    }
    addDialogRegion(x1, y1, x2, y2);
  }
  videoSetColor(colour);
}

}  // namespace

// On a screen of 26 or more text rows a dialog opens three rows lower: row 7 becomes 10.
int dialogTopRow(int row) { return screenTextRows() >= 26 ? row + 3 : row; }
// On 80 columns a dialog 34 wide starts at column 43.
int dialogRightColumn(int width) { return screenTextColumns() - width - 3; }

// The first and last characters are dropped whatever they are, and leading blanks are skipped: "[
// 45]" gives 45. An empty field, or one without leading digits, gives 0.
int parseBracketNumber(const char* text) {
  const std::size_t length = std::strlen(text);
  if (length < 2) return 0;
  const std::string inner(text + 1, std::min<std::size_t>(length - 2, 20));
  return static_cast<int>(std::strtol(inner.c_str(), nullptr, 10));
}

// The sweep is spread evenly about 0 degrees for shape type 4 and about 180 for the others: 90
// gives 315 to 45, or 135 to 225. Halving drops a fraction, so 45 is shown as 22 degrees to each
// side.
PackedPoint sweepPreviewAngles(int sweep, int shapeType) {
  const int h = sweep / 2;
  return shapeType == 4 ? packPoint(360 - h, h) : packPoint(180 - h, 180 + h);
}

int polygonSidesDialog(int& sides) {
  static constexpr NumberDialog form{kSidesDialog, 12, kMinPolygonSides, kMaxPolygonSides, 1, 2, previewPolygon};
  // The shape type has no effect here, since previewPolygon ignores it.
  return runNumberDialog(form, sides, 3);
}

int arcSweepDialog(int& sweep, int shapeType) {
  static constexpr NumberDialog form{kSweepDialog, 9, 15, 360, 5, 3, previewSweep};
  return runNumberDialog(form, sweep, shapeType);
}

int perspectiveDirectionDialog(int& direction) {
  Handle list = kNoHandle;
  DialogItemList items = getDialogResource(kDirectionDialog.id, &list);
  if (items == nullptr) return kEsc;
  for (DialogItemList p = items; *p != nullptr; ++p)
    if ((*p)->type == kItemCustom) setCustomItemHandlers(ignoreDialogEvent, directionPress, directionRelease, *p);
  if (openDialog(dialogTopRow(kOptionTopRow), dialogRightColumn(kOptionWidth), kOptionWidth, 10, items) != 0) {
    globalUnlockFree(list);
    return kEsc;
  }
  hideMouse();
  drawDirectionIcons();
  directionChoice = direction != 0 ? 3 : 4;
  pressedBefore = false;
  // The regions must exist before one can be inverted, so this follows drawDirectionIcons.
  invertDialogRegion(directionChoice);
  showMouse();
  setDialogLeftHandler(otherDirectionChoice);
  setDialogRightHandler(otherDirectionChoice);
  const int result = runDialog(items, kDirectionDialog.focus);
  closeDialog();
  globalUnlockFree(list);
  direction = directionChoice == 3 ? 1 : 0;
  return result;
}
