// Edit > Duplicate Many: copies of the selected object in a row, a column, rows and columns, or in steps
// that also change the size, with the distances in the dialogs' unit (inches, picas or millimetres).
#include "editor/commands/duplicate/duplicate_many.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/stories/stories.h"
#include "document/stories/story_records.h"
#include "editor/clipboard/clipboard.h"
#include "editor/commands/document/new_document.h"
#include "editor/interaction/object_commands.h"
#include "editor/interaction/selection.h"
#include "editor/objects/page_objects_view.h"
#include "editor/resources/lyt_resources.h"
#include "editor/shell/editor_shell.h"
#include "editor/shell/messages.h"
#include "editor/shell/screen_frame.h"
#include "editor/state/editor_state.h"
#include "editor/view/page_view.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/input/devices.h"
#include "foundation/listbox/list_box.h"
#include "foundation/resources/format_text.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/services/program_services.h"
#include "foundation/video/video_binding.h"

namespace {

constexpr int kFirstPicture = 7;  // items 7..10 show arrangements 1..4
// Kept back from the free memory in availableBytes, so a run of copies never plans to use the last
// 25 KB.
constexpr int kReserveKB = 25;

// The chosen arrangement, 1 to 4: a row, a column, a grid, or steps with a size change. It
// outlives the dialog, so the next run opens with the last choice marked.
int gArrangement = 1;
// Region numbers indexed by arrangement; element 0 is unused. drawArrangement refills them
// whenever it draws.
int gRegion[5] = {};
// Tick of the last press on the chosen picture, the first half of a possible double click; 0 means
// there is none to pair with.
std::uint32_t gLastPress = 0;

// Fills positions first to last, both inclusive, and writes no terminator. Short text is padded
// with blanks to clear old digits, and long text is cut: 1.5 in an eight-character field becomes
// "1.5000" and two blanks.
void setNumberField(DialogItem* field, double value) {
  if (field == nullptr || field->buffer == nullptr) return;
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  const std::size_t length = std::strlen(text);
  for (int i = field->first; i <= field->last; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - field->first);
    field->buffer[i] = k < length ? text[k] : ' ';
  }
}

double numberOf(DialogItem* field) { return field != nullptr ? parseNumberField(field->buffer) : 0; }

struct Units {
  // Despite the names, these hold view units per dialog unit: at 72 dots per inch with picas the
  // value is 72 / 6 = 12.
  double perInchX, perInchY;  // view units per unit
  const char* label;
};

// Without a usable screen resolution 72 dots per inch is assumed, so the factors are never zero
// and can be divided by. The centimetre setting works in millimetres here, 25.4 to the inch.
Units dialogUnits() {
  const VideoState* state = videoGetState();
  const int unit = editorState().workspace.measureUnit;
  const double perInch = unit == kUnitPicas ? 6.0 : unit == kUnitCentimetres ? 25.4 : 1.0;
  const char* label = unit == kUnitPicas ? "(picas)" : unit == kUnitCentimetres ? "(mm)" : "(inches)";
  const double dpiX = state != nullptr && state->resolutionX > 0 ? state->resolutionX : 72.0;
  const double dpiY = state != nullptr && state->resolutionY > 0 ? state->resolutionY : 72.0;
  return {dpiX / perInch, dpiY / perInch, label};
}

// The pictures of the four arrangements: a box 6 cells wide and 4 high at (3, 3), (11, 3), (3, 9) and
// (11, 9) from the dialog's origin, its region one cell row higher.
void drawArrangement(int k) {
  const DialogState& d = dialogState();
  const int cw = cellWidth(), ch = cellHeight();
  const int column = d.originColumn + (k % 2 == 1 ? 3 : 11), row = d.originRow + (k <= 2 ? 3 : 9);
  const int x1 = (column - 1) * cw, y1 = (row - 1) * ch, x2 = x1 + 6 * cw - 1, y2 = y1 + 4 * ch - 1;
  hideMouse();
  videoSetColor(0);
  const int w = x2 - x1, h = y2 - y1;
  if (k == 1) {
    videoDrawBox(kShapeOutline, x1, y1 + h / 3, x2, y2 - h / 3);
    for (int i = 1; i < 3; ++i) videoLine(x1 + w * i / 3, y1 + h / 3, x1 + w * i / 3, y2 - h / 3);
  } else if (k == 2) {
    videoDrawBox(kShapeOutline, x1 + w / 3, y1, x2 - w / 3, y2);
    for (int i = 1; i < 3; ++i) videoLine(x1 + w / 3, y1 + h * i / 3, x2 - w / 3, y1 + h * i / 3);
  } else if (k == 3) {
    videoDrawBox(kShapeOutline, x1, y1, x2, y2);
    for (int i = 1; i < 3; ++i) {
      videoLine(x1 + w * i / 3, y1, x1 + w * i / 3, y2);
      videoLine(x1, y1 + h * i / 3, x2, y1 + h * i / 3);
    }
  } else {
    videoDrawBox(kShapeOutline, x1, y1, x1 + w * 2 / 3, y1 + h * 2 / 3);
    videoDrawBox(kShapeOutline, x1 + w / 3, y1 + h / 3, x2, y2);
  }
  gRegion[k] = addDialogRegion(x1, y1 - ch, x2, y2);
  // The mark is an inversion of the region just added, so it has to come after the picture and the
  // region number.
  if (k == gArrangement) invertDialogRegion(gRegion[k]);
  showMouse();
}

int gDrawn = 0;
// The handler isn't told which item is being drawn, so it counts: 0, 1, 2, 3 give pictures 1 to 4,
// and 4 wraps to 1 for a redraw. runChoiceDialog sets the count to 0 before opening.
void drawArrangementChoice() {
  // The engine draws the four custom items in order.
  gDrawn = gDrawn % 4 + 1;
  drawArrangement(gDrawn);
}

// Inverting twice restores the picture, so the old region is inverted before gArrangement changes
// and the new one after it. The press time is cleared so that a press made before the change can't
// complete a double click.
void setArrangement(int k) {
  if (k == gArrangement) return;
  hideMouse();
  invertDialogRegion(gRegion[gArrangement]);
  gArrangement = k;
  invertDialogRegion(gRegion[gArrangement]);
  showMouse();
  gLastPress = 0;
}

// On entry d.exchange holds the number of the pressed region; on a double click it is overwritten
// with the code for OK. A press on another picture only selects it.
void pressArrangementChoice() {
  DialogState& d = dialogState();
  int k = 0;
  for (int n = 1; n <= 4; ++n)
    if (gRegion[n] == d.exchange) k = n;
  if (k == 0) return;
  std::uint32_t now = 0;
  getTicks(&now);
  if (k != gArrangement) {
    setArrangement(k);
    // Must follow setArrangement, which clears the time; otherwise a double click on an unselected
    // picture would need a third press.
    gLastPress = now;
    return;
  }
  if (gLastPress != 0 && isDoubleClick(gLastPress, gLastPress, now) != 0) {
    d.exchange = -13;  // OK
    return;
  }
  gLastPress = now;
}

void previousArrangement() { setArrangement(gArrangement > 1 ? gArrangement - 1 : 4); }
void nextArrangement() { setArrangement(gArrangement < 4 ? gArrangement + 1 : 1); }

// Returns 27 for a cancel and also when the dialog can't be loaded or opened, so the caller has
// one value to test. The choice itself is left in gArrangement.
int runChoiceDialog() {
  Handle listHandle = kNoHandle;
  DialogItemList list = getDialogResource(lytres::kDuplicateManyDialog.id, &listHandle);
  if (list == nullptr) return 27;
  for (int k = 0; k < 4; ++k)
    setCustomItemHandlers(drawArrangementChoice, pressArrangementChoice, nullptr, dialogItem(list, kFirstPicture + k));
  gDrawn = 0;
  gLastPress = 0;
  // The dialog goes to the right for an object starting in the left part of the view, otherwise to
  // the left, to keep the object visible.
  const int column = getObjectBox(editorState().selectedObject).left < 320 ? 45 : 10;
  int result = 27;
  if (openDialog(6, column, 19, 16, list) == 0) {
    result = runDialogStepping(list, lytres::kDuplicateManyDialog.focus, previousArrangement, nextArrangement);
    closeDialog();
  } else {
    reportInsufficientMemory();
  }
  globalUnlockFree(listHandle);
  return result;
}

// With 100 KB free the result is 75 * 1024 = 76800 bytes; with 25 KB or less it is 0, which avoids
// wrapping the unsigned subtraction.
std::uint32_t availableBytes() {
  const std::uint32_t kb = globalAvailKB(kMemCon | kMemExp | kMemExt | kMemVir);
  return kb > kReserveKB ? (kb - kReserveKB) * 1024 : 0;
}

bool isTextFrame(Handle object) { return textFrameIdOf(object) != 0; }

// Dialog 2151: memory for only some copies; item 3's text takes the number that fit, as its only number.
void reportFewerCopies(int fit) {
  Handle listHandle = kNoHandle;
  DialogItemList list = getDialogResource(lytres::kFewerCopiesDialog.id, &listHandle);
  if (list == nullptr) return;
  DialogItem* question = dialogItem(list, 3);
  const std::string text = fillFormat(question->text != nullptr ? question->text : "", "d", {std::to_string(fit)});
  // The item borrows the local string's characters, so `text` has to live until the dialog is
  // closed.
  question->text = text.c_str();
  if (openDialog(adjustDialogRow(6), 20, 50, 6, list) == 0) {
    runDialog(list, lytres::kFewerCopiesDialog.focus);
    closeDialog();
  }
  globalUnlockFree(listHandle);
}

// One arrangement dialog: loaded with its unit label, filled by the caller, run; freed at the end.
struct NumberDialog {
  const ResourceUse& dialog;
  Handle handle = kNoHandle;
  DialogItemList list = nullptr;
  NumberDialog(const ResourceUse& use, int labelItem) : dialog(use) {
    list = getDialogResource(dialog.id, &handle);
    if (list != nullptr) dialogItem(list, labelItem)->text = dialogUnits().label;
  }
  // The list is freed only here, after the caller has read the fields, because operator[] reads
  // their buffers after run has closed the dialog.
  ~NumberDialog() {
    if (list != nullptr) globalUnlockFree(handle);
  }
  // A copy would free the same handle a second time.
  NumberDialog(const NumberDialog&) = delete;
  NumberDialog& operator=(const NumberDialog&) = delete;
  double operator[](int n) const { return numberOf(dialogItem(list, n)); }
  // True on OK.
  bool run(int row, int height) {
    // A failed load or open counts as a cancel, so callers may read the numbers only after run
    // returned true.
    if (list == nullptr || openDialog(adjustDialogRow(row), 40, 30, height, list) != 0) return false;
    const int result = runDialog(list, dialog.focus);
    closeDialog();
    return result == 13;
  }
};

}  // namespace

int storiesInUse() {
  int n = 0;
  for (std::uint16_t id = 1; id <= 255; ++id)
    if (getStoryRecord(id) != 0) ++n;
  return n;
}

// Tests everything before the first copy is made: page objects, then stories for a text frame,
// then memory. Each refusal shows its own message, so callers just stop on -1.
int checkRepeatCapacity(int n) {
  const Handle object = editorState().selectedObject;
  if (kMaxPageObjects - countofKARDOObject() < n) {
    showErrorMessage(lytres::kNoRoomForCopies);
    return -1;
  }
  if (isTextFrame(object) && kMaxStories - storiesInUse() < n) {
    showErrorMessage(lytres::kStoryLimit);
    return -1;
  }
  // At least 1, because it is the divisor below. With 76800 bytes available and 10000 per copy,
  // ten copies are refused and 7 is reported.
  const std::uint32_t each = std::max<std::uint32_t>(copyBytes(object), 1);
  // The product is taken in 64 bits so that a large count can't wrap to a small number and pass.
  if (static_cast<std::uint64_t>(n) * each > availableBytes()) {
    reportFewerCopies(static_cast<int>(availableBytes() / each));
    return -1;
  }
  return 0;
}

// Each copy's box is the previous one moved by (dx, dy) and then enlarged by (dw, dh) at its right
// and bottom. Returns -1 when a limit or memory stops the run, but 0 when a copy would leave the
// page; copies already made stay in either case.
int repeatCopies(int count, double dx, double dy, double dw, double dh) {
  const Handle source = editorState().selectedObject;
  std::int16_t clip[4];
  videoGetClip(clip);
  clipToView();
  hideMouse();
  hideObjectMarks();
  const ObjectBox start = getObjectBox(source);
  double left = start.left, top = start.top, right = start.right, bottom = start.bottom;
  int result = 0;
  for (int k = 0; k < count; ++k) {
    if (countofKARDOObject() >= kMaxPageObjects) {
      reportObjectLimit();
      result = -1;
      break;
    }
    // The handler is swapped for this one call, so that running out of memory comes back as a zero
    // handle and the copies so far are kept.
    globalSetFatalHandler(noFatalHandler);
    const Handle copy = duplicateObject(source);
    globalSetFatalHandler(mmFatal);
    if (copy == 0) {
      reportInsufficientMemory();
      result = -1;
      break;
    }
    // Cutting to whole units at each step keeps the distances equal: from 100 with dx 10.6 the
    // copies start at 110, 120 and 130, where a running fraction would give 131 for the third.
    left = std::trunc(left + dx);
    right = std::trunc(right + dx);
    top = std::trunc(top + dy);
    bottom = std::trunc(bottom + dy);
    right = std::trunc(right + dw);
    bottom = std::trunc(bottom + dh);
    const ObjectBox box{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
    auto* r = static_cast<std::uint8_t*>(globalLock(copy));
    const int type = r != nullptr ? r[kObjType] : -1;
    if (r != nullptr) {
      writeObjectBox(r, box);
      // Only a change of size touches these fields of a picture; a copy that is merely moved keeps
      // them as duplicated.
      if ((type == static_cast<int>(ObjectType::Bitmap) || type == static_cast<int>(ObjectType::PictureFile)) &&
          (dw != 0.0 || dh != 0.0)) {
        r[32] = 1;
        doc::putU16(r, kObjScreenCopy, 0);
      }
      globalUnlock(copy);
    }
    // A negative dw or dh shrinks the copies until the corners cross, which ends the run. A line
    // may legitimately run backwards, so its corners are put in order only for the page test.
    const bool inverted = type != static_cast<int>(ObjectType::Line) && (box.left > box.right || box.top > box.bottom);
    if (inverted || !isBoxOnPage(type == static_cast<int>(ObjectType::Line) ? normalisedBox(box) : box)) {
      freeObjectRecord(copy);
      break;
    }
    // Done after the box test, so a copy dropped at the page edge never receives text.
    copyFrameText(source, copy);
    if (addPageObject(copy) < 0) {
      freeObjectRecord(copy);
      reportObjectLimit();
      result = -1;
      break;
    }
    markModified();
    // Cleared so that a 2 found below can only come from drawing this copy. By then the copy is on
    // the page and remains there.
    operationStatus = 0;
    const auto* c = static_cast<const std::uint8_t*>(globalLock(copy));
    const bool inView = c != nullptr && isObjectInView(c);
    globalUnlock(copy);
    if (inView) drawObject(copy);
    if (operationStatus == 2) {
      reportInsufficientMemory();
      result = -1;
      break;
    }
  }
  // Failures inside the loop use break, not return, so that marks, clip and mouse are restored on
  // every path.
  showObjectMarks();
  videoSetClip(clip[0], clip[1], clip[2], clip[3]);
  showMouse();
  return result;
}

// Returns 27 only after the message for invalid numbers; a cancel, a refused capacity check and a
// finished run all return 0.
int runDuplicateManyDialog() {
  const Handle object = editorState().selectedObject;
  if (object == 0) {
    reportNoSelection();
    return 0;
  }
  if (runChoiceDialog() == 27) return 0;
  const Units u = dialogUnits();
  const ObjectBox box = getObjectBox(object);
  // Box edges are inclusive, hence the 1; the absolute value serves lines, whose corners may be
  // reversed.
  const int width = std::abs(box.right - box.left) + 1, height = std::abs(box.bottom - box.top) + 1;
  const auto badCount = [] {
    showErrorMessage(lytres::kInvalidCopies);
    return 27;
  };
  if (gArrangement == 1 || gArrangement == 2) {
    NumberDialog d(lytres::kRowDialog, 3);
    if (d.list != nullptr) setNumberField(dialogItem(d.list, 9), 0);
    if (!d.run(6, 8)) return 0;
    const double count = d[7], spacing = d[9];
    if (count < 1.0) return badCount();
    if (checkRepeatCapacity(static_cast<int>(count)) != 0) return 0;
    // With no spacing neighbours share an edge: a box from 100 to 199 has width 100, dx is 99, and
    // the next copy starts at 199.
    const double dx = gArrangement == 1 ? spacing * u.perInchX + width - 1 : 0;
    const double dy = gArrangement == 2 ? spacing * u.perInchY + height - 1 : 0;
    if (dx > getPageWidth() || dy > getPageHeight()) return badCount();
    repeatCopies(static_cast<int>(count), dx, dy, 0, 0);
    return 0;
  }
  if (gArrangement == 3) {
    NumberDialog d(lytres::kGridDialog, 3);
    if (!d.run(6, 12)) return 0;
    const double across = d[10], down = d[11], spacing = d[12];
    if (across < 1.0 || down < 1.0) return badCount();
    const int na = static_cast<int>(across), nd = static_cast<int>(down);
    if (checkRepeatCapacity(na * nd) != 0) return 0;
    // Row by row: the source moves down a row (and, after the first, back to the first column) so that
    // each row's copies start where the first row's did.
    const double dx = width + spacing * u.perInchX;
    // For 3 across and 2 down, the first row makes 2 copies because the source fills its first
    // cell, and the second row makes 3. The source then stands one column left of the grid, so the
    // first copy of a later row lands in the first column.
    for (int row = 0; row < nd; ++row) {
      if (repeatCopies(row == 0 ? na - 1 : na, dx, 0, 0, 0) == -1) break;
      hideObjectMarks();
      ObjectBox b = getObjectBox(object);
      const int step = static_cast<int>(height + spacing * u.perInchY);
      b = {b.left, b.top + step, b.right, b.bottom + step};
      if (row == 0) b = {b.left - static_cast<int>(dx), b.top, b.right - static_cast<int>(dx), b.bottom};
      // The marks are hidden before the box changes, while they still match the place where they
      // were drawn.
      setObjectBoxRaw(object, b);
      showObjectMarks();
    }
    hideObjectMarks();
    // The source served as a moving start point; its original box is put back even when a row
    // failed.
    setObjectBoxRaw(object, box);
    showObjectMarks();
    return 0;
  }
  NumberDialog d(lytres::kStepDialog, 9);
  if (d.list != nullptr) {
    // The default horizontal step is the object's own width, so unchanged fields give a plain row:
    // 144 view units at 72 per inch show as 2.0000.
    setNumberField(dialogItem(d.list, 12), width / u.perInchX);
    for (int n : {13, 14, 15}) setNumberField(dialogItem(d.list, n), 0);
  }
  if (!d.run(3, 19)) return 0;
  const double count = d[11];
  if (count < 1.0) return badCount();
  if (checkRepeatCapacity(static_cast<int>(count)) != 0) return 0;
  // Unlike the spacing of the other arrangements, these distances run from corner to corner, so
  // the object's size isn't added.
  repeatCopies(static_cast<int>(count), d[12] * u.perInchX, d[13] * u.perInchY, d[14] * u.perInchX, d[15] * u.perInchY);
  return 0;
}
