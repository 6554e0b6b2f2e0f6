/*
 * Runs two modal dialogs, one for line width and style and one for fill pattern, and writes the
 * accepted choice into an object's record, the current pen, or both. Each dialog works out its
 * opening choice from the object or pen, starts the shared choice set, runs, and reads the result
 * back before its item list is freed. The draw handlers take no argument: they learn which sample
 * to draw from the choice set's counter, so the set has to be started before the dialog is drawn.
 * Fill patterns come from one table shared through the editor state, which a pattern file can
 * overwrite between two runs of the dialog.
 */
#include "editor/commands/objects/pen_and_fill.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "editor/commands/objects/choice_set.h"
#include "editor/interaction/creation.h"
#include "editor/interaction/object_commands.h"
#include "editor/interaction/selection.h"
#include "editor/resources/lyt_resources.h"
#include "editor/shell/editor_shell.h"
#include "editor/shell/messages.h"
#include "editor/shell/screen_frame.h"
#include "editor/state/editor_state.h"
#include "editor/toolbox/toolbox.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/fileselect/file_selector.h"
#include "foundation/icons/icon_file.h"
#include "foundation/input/devices.h"
#include "foundation/input/events.h"
#include "foundation/input/cursors.h"
#include "foundation/listbox/list_box.h"
#include "foundation/menus/menu_engine.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/video/video_binding.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"

namespace {

constexpr std::uint16_t kSolidLine = 0xFFFF, kDottedLine = 0xAAAA;
constexpr std::uint8_t kColourSeven = 0x2A;

// Null for handle 0 as well as for a failed lock, so callers need one test. Each non-null result
// must be paired with globalUnlock.
std::uint8_t* lockObject(Handle object) {
  return object != 0 ? static_cast<std::uint8_t*>(globalLock(object)) : nullptr;
}

bool isLine(int type) { return type == static_cast<int>(ObjectType::Line); }
bool isFillable(int type) { return type >= 3 && type <= 5; }      // box, rounded box, ellipse
bool takesLineStyle(int type) { return type == 0 || (type >= 2 && type <= 5); }

// Colour and fill pattern are video state that outlives the call, so a swatch's settings would
// carry over into whatever is drawn next.
void restoreDialogPen() {
  videoSetFillPattern(kSolidPattern);
  videoSetColor(0);
}

// Line Style.

void drawWidthSample() {
  const int n = activeChoices().drawn++;  // the engine draws the four samples in order
  const DialogState& d = dialogState();
  const int cw = cellWidth(), ch = cellHeight();
  const int x1 = (d.originColumn + 1) * cw, x2 = x1 + 9 * cw;
  // Samples stand two text rows apart: n = 0 falls 4 rows below the dialog's origin and n = 3
  // falls 10 rows below it.
  const int y1 = (d.originRow + 2 * (n + 6) - 8) * ch;
  hideMouse();
  videoSetColor(0);
  // Sample n is n + 1 pixels thick, matching the stored width, which is the choice index plus 1.
  for (int k = 0; k <= n; ++k) videoLine(x1, y1 + k, x2, y1 + k);
  activeChoices().place(n, x1 - 4, y1 - 4, x2 + 4, y1 + n + 4);
  showMouse();
}

// Fill Pattern.

std::array<std::uint8_t, 8> tablePattern(int k) {
  std::array<std::uint8_t, 8> rows{};
  // Solid rows are the fallback when the table is missing, cannot be locked or is too short to
  // hold pattern k.
  rows.fill(0xFF);
  const Handle table = editorState().patterns;
  const auto* p = table != 0 ? static_cast<const std::uint8_t*>(globalLock(table)) : nullptr;
  if (p == nullptr) return rows;
  // The whole pattern must lie inside the block: k = 31 needs 256 bytes.
  if (globalSize(table) >= static_cast<std::uint32_t>(k + 1) * 8) std::memcpy(rows.data(), p + 8 * k, 8);
  globalUnlock(table);
  return rows;
}

struct SwatchBox {
  int x1, y1, x2, y2;
};
SwatchBox swatchBox(int k) {
  const DialogState& d = dialogState();
  const int cw = cellWidth(), ch = cellHeight();
  const int r = k / 8, c = k % 8;
  // Eight swatches to a row, each 4 cells wide with a gap of one cell, and rows two and a half
  // cells apart. For k = 10, r = 1 and c = 2, so the swatch starts 10 cells right of the origin
  // and 2.5 cells below it.
  const int x = d.originColumn * cw + 5 * c * cw, y = d.originRow * ch + 2 * r * ch + (r * ch) / 2;
  return {x, y, x + 4 * cw, y + 2 * ch};
}

void drawSwatch() {
  const int k = activeChoices().drawn++;
  const SwatchBox b = swatchBox(k);
  const std::array<std::uint8_t, 8> rows = tablePattern(k);
  hideMouse();
  videoSetFillPattern(kSolidPattern);
  videoSetColor(0);
  videoDrawBox(kShapeFilled, b.x1, b.y1, b.x2, b.y2);
  videoSetFillPattern(rows.data());
  videoSetColor(7);
  // Inset by one pixel, so the black box beneath stays visible as a border.
  videoDrawBox(kShapeFilled, b.x1 + 1, b.y1 + 1, b.x2 - 1, b.y2 - 1);
  restoreDialogPen();
  activeChoices().place(k, b.x1, b.y1, b.x2, b.y2);
  showMouse();
}

// A double frame 2 and 3 pixels outside the swatch, by exclusive-or.
void markSwatch(int k) {
  const SwatchBox b = swatchBox(k);
  // The mode in force is put back at the end; otherwise later drawing would also be combined by
  // exclusive-or.
  const std::uint16_t mode = videoGetWriteMode();
  videoSetColor(0);
  videoSetWriteMode(kWriteModeXor);
  for (int d = 2; d <= 3; ++d) videoDrawBox(kShapeOutline, b.x1 - d, b.y1 - d, b.x2 + d, b.y2 + d);
  videoSetWriteMode(mode);
}

// "Open a Pattern": a *.PAT file of the program folder; the current drive and folder come back after it.
void openPatternFile() {
  const int drive = dos::currentDrive();
  const std::string folder = dos::currentFolder(drive);
  char path[kSelectorPathSize] = {};
  if (selectFileToOpen("P:\\", "*.PAT", "Open a Pattern", path) == 13) loadPatternFile(path);
  dos::setCurrentDrive(drive);
  // The drive number counts from 0 for A, so drive 2 with folder WORK gives C:\WORK.
  dos::setCurrentFolder(std::string(1, static_cast<char>('A' + drive)) + ":\\" + folder);
}

// 13 with the choice (0-based) and the check box, 1 for "Open a Pattern", 27.
int askFillPattern(int& choice, bool& filled) {
  Handle listHandle = kNoHandle;
  DialogItemList list = getDialogResource(lytres::kFillPatternDialog.id, &listHandle);
  if (list == nullptr) return 27;
  for (int k = 0; k < kPatternCount; ++k)
    setCustomItemHandlers(drawSwatch, pressChoice, nullptr, dialogItem(list, 7 + k));
  dialogItem(list, 3)->checked = filled ? 1 : 0;
  startChoices(kPatternCount, choice, markSwatch);
  int result = 27;
  if (openDialog(adjustDialogRow(6), 15, 55, 14, list) == 0) {
    showStatusMessage(lytres::kFillPatternPrompt);
    result = runDialogStepping(list, lytres::kFillPatternDialog.focus, previousChoice, nextChoice);
    closeDialog();
    showMenuPrompt();
  } else {
    reportInsufficientMemory();
  }
  // Read back whatever the result, while the list still exists. The caller uses the values only
  // after 13; after 1 it works them out again.
  choice = activeChoices().current;
  filled = dialogItem(list, 3)->checked != 0;
  globalUnlockFree(listHandle);
  restoreDialogPen();
  return result;
}

// The choice a dialog opens on: the current fill, or the pattern of the pending or selected object.
void initialFill(Handle selected, int& choice, bool& filled) {
  const PenState& pen = currentPen();
  // The pen's index is 1-based with 0 for no fill: 5 opens on choice 4, and 0 on choice 0 with the
  // box unchecked.
  choice = pen.fillIndex > 0 && pen.fillIndex <= kPatternCount ? pen.fillIndex - 1 : 0;
  filled = pen.fillIndex != 0;
  const Handle pending = pendingCreation();
  // In create mode a pending object takes precedence over the selected one.
  const Handle source = getToolMode() == kToolCreate && pending != 0 ? pending : selected;
  const std::uint8_t* r = lockObject(source);
  if (r == nullptr) return;
  const bool fromPending = source == pending;
  if ((fromPending && !isLine(r[kObjType])) || (!fromPending && isFillable(r[kObjType]))) {
    const int k = findTablePattern(std::span<const std::uint8_t, 8>(r + kObjPattern, 8));
    // A pattern that is no longer in the table, as after loading another file, leaves the pen's
    // choice standing.
    if (k >= 0) choice = k;
    filled = fromPending ? r[kObjFill] != 0 : true;
  }
  globalUnlock(source);
}

void applyFill(std::uint8_t* r, int choice, bool filled) {
  r[kObjFill] = filled ? 1 : 0;
  // Switching the fill off leaves the record's old pattern bytes in place.
  if (!filled) return;
  const std::array<std::uint8_t, 8> rows = tablePattern(choice);
  std::memcpy(r + kObjPattern, rows.data(), rows.size());
  r[kObjPattern + 8] = 0;
}

}  // namespace

int findTablePattern(std::span<const std::uint8_t, 8> rows) {
  // With duplicate patterns the lowest index wins.
  for (int k = 0; k < kPatternCount; ++k) {
    const std::array<std::uint8_t, 8> p = tablePattern(k);
    if (std::memcmp(p.data(), rows.data(), 8) == 0) return k;
  }
  return -1;
}

bool loadPatternFile(const char* dosPath) {
  int handle = -1;
  if (dos::openFile(dosPath, dos::OpenMode::Read, handle) != dos::kNoError) return false;
  std::array<std::uint8_t, kPatternFileSize> bytes{};
  std::size_t count = 0;
  // The file goes into a local buffer first, so a failed read never touches the table.
  const bool read = dos::readFile(handle, bytes, count) == dos::kNoError;
  dos::closeFile(handle);
  const Handle table = editorState().patterns;
  auto* p = read && table != 0 ? static_cast<std::uint8_t*>(globalLock(table)) : nullptr;
  if (p == nullptr) return false;
  // The smallest of the three sizes bounds the copy. A 20-byte file replaces patterns 0 and 1 and
  // the first four rows of pattern 2; an empty one changes nothing and still returns true.
  std::memcpy(p, bytes.data(), std::min<std::size_t>({count, kPatternFileSize, globalSize(table)}));
  globalUnlock(table);
  return true;
}

int runLineStyleDialog() {
  if (multiSelectionCount() > 0) {
    showErrorMessage(lytres::kSeveralSelected);
    return 0;
  }
  const Handle selected = editorState().selectedObject;
  const int type = objectTypeOf(selected);
  PenState& pen = currentPen();
  int width = pen.lineWidth, choice = 0;  // choice: 0 black solid, 1 colour 7 solid, 2 black dotted
  if (selected != 0 && takesLineStyle(type)) {
    const std::uint8_t* r = lockObject(selected);
    if (r == nullptr) return 0;
    width = r[kObjLineWidth];
    // Any style other than solid opens as dotted, whatever the colour; colour only separates the
    // two solid choices.
    choice = doc::u16At(r, kObjLineStyle) != kSolidLine ? 2 : r[kObjColour] == 0 ? 0 : 1;
    globalUnlock(selected);
  } else if (selected == 0) {
    choice = pen.lineStyle == kDottedLine ? 2 : pen.colour == kColourSeven ? 1 : 0;
  }
  // The width becomes an index 0..3 below, so a stored 0 opens on the first sample and a 9 on the
  // fourth.
  width = std::clamp(width, 1, 4);

  Handle listHandle = kNoHandle;
  DialogItemList list = getDialogResource(lytres::kLineStyleDialog.id, &listHandle);
  if (list == nullptr) return 0;
  for (int k = 0; k < 4; ++k) setCustomItemHandlers(drawWidthSample, pressChoice, nullptr, dialogItem(list, 6 + k));
  for (int k = 0; k < 3; ++k) dialogItem(list, 10 + k)->selected = k == choice ? 1 : 0;
  startChoices(4, width - 1, invertChoice);
  int result = 27;
  if (openDialog(adjustDialogRow(5), 15, 31, 17, list) == 0) {
    result = runDialog(list, lytres::kLineStyleDialog.focus);
    closeDialog();
  } else {
    reportInsufficientMemory();
  }
  // If no button is selected, the opening choice stays.
  for (int k = 0; k < 3; ++k)
    if (dialogItem(list, 10 + k)->selected != 0) choice = k;
  globalUnlockFree(listHandle);
  restoreDialogPen();
  if (selected == 0) waitButtonRelease();
  if (result != 13) return 0;

  // The pen takes the choice even when an object is selected; the object's fields are then copied
  // from the pen.
  pen.colour = choice == 1 ? kColourSeven : 0;
  pen.lineStyle = choice == 2 ? kDottedLine : kSolidLine;
  pen.lineWidth = static_cast<std::uint8_t>(activeChoices().current + 1);
  if (selected == 0 || !takesLineStyle(type)) return 0;
  // Locked anew, since the lock taken for the opening values was released before the dialog ran.
  std::uint8_t* r = lockObject(selected);
  if (r == nullptr) return 0;
  r[kObjColour] = pen.colour;
  // Rounded boxes and ellipses keep their width.
  if (type <= 3) r[kObjLineWidth] = pen.lineWidth;
  doc::putU16(r, kObjLineStyle, pen.lineStyle);
  globalUnlock(selected);
  markPageModified();
  markModified();
  if (isLine(type)) {
    redrawView();
    showSelectionMarks();
  } else {
    redrawSelectedObject();
  }
  return 0;
}

int runFillPatternDialog() {
  if (multiSelectionCount() > 0) {
    showErrorMessage(lytres::kSeveralSelected);
    return 0;
  }
  const Handle selected = editorState().selectedObject;
  const int type = objectTypeOf(selected);
  if (selected != 0 && isLine(type)) {
    showErrorMessage(lytres::kLineCannotBeFilled);
    return 0;
  }
  int choice = 0, result = 1;
  bool filled = false;
  // Result 1 loads a pattern file and opens the dialog again. The opening choice is then searched
  // for in the new table, so a swatch picked before the load is not kept.
  while (result == 1) {
    initialFill(selected, choice, filled);
    result = askFillPattern(choice, filled);
    if (result == 1) openPatternFile();
  }
  if (selected == 0) waitButtonRelease();
  if (result != 13) return 0;

  const bool pending = getToolMode() == kToolCreate && pendingCreation() != 0;
  // A fillable selected object takes the fill alone: the pen and any pending creation stay as they
  // were.
  if (selected != 0 && isFillable(type)) {
    std::uint8_t* r = lockObject(selected);
    if (r == nullptr) return 0;
    applyFill(r, choice, filled);
    globalUnlock(selected);
    markAndRedrawSelected();
    return 0;
  }
  if (selected != 0 && !pending) return 0;
  // The reverse of the mapping in initialFill: choice 4 is stored as 5, and 0 means no fill.
  currentPen().fillIndex = filled ? choice + 1 : 0;
  if (pending) {
    const Handle object = pendingCreation();
    std::uint8_t* r = lockObject(object);
    if (r == nullptr) return 0;
    // A pending line keeps its record unchanged, though the pen has already taken the new fill.
    if (!isLine(r[kObjType])) applyFill(r, choice, filled);
    globalUnlock(object);
  }
  return 0;
}
