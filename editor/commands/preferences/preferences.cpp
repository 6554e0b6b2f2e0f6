/*
 * Runs the dialogs for screen colours, the grid, the measuring unit and the display settings. Each
 * command reads the present values, fills a dialog resource, runs it through runAt and copies the
 * answers out before the resource is freed. Colours then go to the user settings, the unit to the
 * workspace, and grid and display choices mainly to the document header. The header is locked just
 * for short reads and writes, never while a dialog is open. The Colors dialog works through
 * handlers that share file-level working colours, which are stored only after it is accepted.
 */
#include "editor/commands/preferences/preferences.h"

#include <cstdio>
#include <cstring>

#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/record_bytes.h"
#include "editor/commands/document/new_document.h"
#include "editor/resources/lyt_resources.h"
#include "editor/shell/editor_shell.h"
#include "editor/shell/messages.h"
#include "editor/shell/screen_frame.h"
#include "editor/state/editor_state.h"
#include "editor/workspace/workspace.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/input/devices.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/services/program_services.h"
#include "foundation/settings/user_settings.h"
#include "foundation/settings/user_settings_record.h"
#include "foundation/video/video_binding.h"

namespace {

// Smallest grid step in twips, a tenth of an inch at 1440 twips to the inch.
constexpr int kMinimumGrid = 144;
// Element numbers start at 1, so the three colour rows are elements 5 to 7 at list indexes 4 to 6.
constexpr int kFirstColourItem = 5;
constexpr int kSwatchColumn = 16;
// The 16 palette colours take two cells each, so the palette covers columns 19 to 50 of the
// dialog.
constexpr int kPaletteColumn = 19;

// The three colour rows of the Colors dialog: their working colours and hit regions.
std::uint16_t gWorking[3] = {};
// The region numbers given out when the rows are drawn; pressColorItem looks up the pressed row
// here.
int gRegion[3] = {};

int colourRowOfIndex(int listIndex) { return listIndex - (kFirstColourItem - 1); }

// Pixel position of a dialog cell; columns and rows count from 1, hence the - 1.
int cellX(int column) { return (dialogState().originColumn + column - 1) * cellWidth(); }
int cellY(int row) { return (dialogState().originRow + row - 1) * cellHeight(); }
int rowOfColour(int k) { return 2 + 2 * k; }

// Both callers hide the mouse around this call, since it draws straight to the screen.
void drawSwatch(int k) {
  const int x = cellX(kSwatchColumn), y = cellY(rowOfColour(k)), cw = cellWidth(), ch = cellHeight();
  videoSetFillPattern(kSolidPattern);
  videoSetColor(gWorking[k]);
  videoDrawBox(kShapeFilled, x, y, x + 2 * cw - 1, y + ch - 1);
  videoSetColor(0);
  videoDrawBox(kShapeOutline, x, y, x + 2 * cw - 1, y + ch - 1);
}

// Draws a row's swatch and its palette and registers the palette as one hit region. While an item
// is drawn exchange holds its list index; in pressColorItem it holds a region number.
void drawColorItem() {
  const int k = colourRowOfIndex(dialogState().exchange);
  if (k < 0 || k > 2) return;
  hideMouse();
  drawSwatch(k);
  const int x = cellX(kPaletteColumn), y = cellY(rowOfColour(k)), cw = cellWidth(), ch = cellHeight();
  for (int colour = 0; colour < 16; ++colour) {
    const int left = x + 2 * cw * colour;
    videoSetColor(static_cast<std::uint16_t>(colour));
    videoDrawBox(kShapeFilled, left, y, left + 2 * cw - 1, y + ch - 1);
    videoSetColor(0);
    videoDrawBox(kShapeOutline, left, y, left + 2 * cw - 1, y + ch - 1);
  }
  gRegion[k] = addDialogRegion(x, y, x + 32 * cw - 1, y + ch - 1);
  showMouse();
}

// Finds the row from the region and the colour from the mouse position. It changes the working
// colour and its swatch, so cancelling needs nothing undone.
void pressColorItem() {
  int k = -1;
  for (int n = 0; n < 3; ++n)
    if (gRegion[n] == dialogState().exchange) k = n;
  if (k < 0) return;
  MouseState mouse;
  getMouseEvent(&mouse);
  // With 8-pixel cells each colour is 16 pixels wide, so a press 83 pixels into the palette gives
  // 83 / 16 = colour 5.
  const int colour = (mouse.x - cellX(kPaletteColumn)) / (2 * cellWidth());
  if (colour < 0 || colour > 15) return;
  gWorking[k] = static_cast<std::uint16_t>(colour);
  hideMouse();
  drawSwatch(k);
  showMouse();
}

// The choice is complete on the press, but setCustomItemHandlers is given a handler for the
// release as well.
void releaseColorItem() {}

// Falls back to colour 0 when the program has not supplied the service.
std::uint16_t currentColour(ScreenColor which) {
  const auto colour = programServices().screenColor;
  return colour != nullptr ? colour(which) : 0;
}

// Opens a dialog at `row` (3 rows lower on tall screens) and runs it: its answer, 27 when it cannot open.
int runAt(DialogItemList list, int row, int column, int width, int height, int focus, bool tallAdjust) {
  // Applies when the caller asks for it and the screen has more than 25 text rows.
  const int at = tallAdjust && textRows() > 25 ? row + 3 : row;
  if (openDialog(at, column, width, height, list) != 0) {
    reportInsufficientMemory();
    return 27;
  }
  const int answer = runDialog(list, focus);
  closeDialog();
  return answer;
}

// Pair each call with unlockHeader and drop the pointer there. A header that cannot be locked is
// treated as fatal, so callers do not test the result.
std::uint8_t* lockHeader() {
  const Handle header = getDocHeader();
  auto* h = header != kNoHandle ? static_cast<std::uint8_t*>(globalLock(header)) : nullptr;
  if (h == nullptr) fatalOutOfMemory();
  return h;
}

void unlockHeader() { globalUnlock(getDocHeader()); }

}  // namespace

// Twips per unit and the name to show. An inch is 1440 twips, so a pica, a sixth of it, is 240 and
// a centimetre is 1440 / 2.54 = 566.929. Any other value counts as inches.
MeasureUnit measureUnitOf(int unit) {
  switch (unit) {
    case kUnitPicas: return {240, "picas"};
    case kUnitCentimetres: return {566.929, "cm"};
    default: return {1440, "inches"};
  }
}

void reportIniNotSaved() { showErrorMessage(lytres::kIniNotSaved); }

int runColorsDialog() {
  const VideoState* video = videoGetState();
  // Refused before the dialog is loaded when there is no video state or the colour class is below
  // 3.
  if (video == nullptr || video->colorClass < 3) {
    showErrorMessage(lytres::kColorsNeedColourDisplay);
    return 0;
  }
  Handle listHandle = kNoHandle;
  DialogItemList list = getDialogResource(lytres::kColorsDialog.id, &listHandle);
  if (list == nullptr) return 0;
  // Must be set before the dialog opens, because drawSwatch reads these while the rows are drawn.
  gWorking[0] = currentColour(ScreenColor::MenuBar);
  gWorking[1] = currentColour(ScreenColor::ScrollBars);
  gWorking[2] = currentColour(ScreenColor::Rulers);
  for (int k = 0; k < 3; ++k)
    setCustomItemHandlers(drawColorItem, pressColorItem, releaseColorItem, dialogItem(list, kFirstColourItem + k));
  const int answer = runAt(list, 6, 10, 51, 10, 8, true);
  globalUnlockFree(listHandle);
  if (answer == 27) return 0;
  const Handle ini = getUserIni();
  auto* bytes = ini != kNoHandle ? static_cast<std::uint8_t*>(globalLock(ini)) : nullptr;
  if (bytes != nullptr) {
    const std::span<std::uint8_t> block{bytes, globalSize(ini)};
    // The first row sets the menu bar, menu and dialog colours together, so these three settings
    // stay equal.
    setSettingsWord(block, kIniMenuBarColour, gWorking[0]);
    setSettingsWord(block, kIniMenuColour, gWorking[0]);
    setSettingsWord(block, kIniDialogColour, gWorking[0]);
    setSettingsWord(block, kIniScrollBarColour, gWorking[1]);
    setSettingsWord(block, kIniRulerColour, gWorking[2]);
    globalUnlock(ini);
  }
  // Runs whether or not the settings could be locked; the message about saving comes afterwards.
  redrawInScreenColours();
  if (bytes == nullptr || saveUserIni() != kIniOk) reportIniNotSaved();
  return 0;
}

// Stores whether the grid is shown and, separately, its step. The old size and flag are kept to
// decide at the end whether a redraw is needed.
int runGridsDialog() {
  const std::uint8_t* h = lockHeader();
  const int size = doc::i16At(h, kHdrGridSize);
  const std::uint16_t flags = doc::u16At(h, kHdrGridFlags);
  const int pageWidth = doc::u16At(h, kHdrPageWidth), pageHeight = doc::u16At(h, kHdrPageHeight);
  unlockHeader();
  Handle listHandle = kNoHandle;
  DialogItemList list = getDialogResource(lytres::kGridsDialog.id, &listHandle);
  if (list == nullptr) return 0;
  const MeasureUnit unit = measureUnitOf(editorState().workspace.measureUnit);
  dialogItem(list, 3)->text = unit.name;
  DialogItem* field = dialogItem(list, 4);
  // Twips to the chosen unit: 720 twips show as 0.5 inches or 3 picas.
  if (field->buffer != nullptr) formatNumberField(field->buffer, size / unit.twips, field->last + 1);
  dialogItem(list, 5)->checked = (flags & kGridShown) != 0 ? 1 : 0;
  const int answer = runAt(list, 8, 35, 29, 8, 4, false);
  // Read before the list is freed, even though a cancelled dialog does not use them.
  const bool shown = dialogItem(list, 5)->checked != 0;
  const double typed = field->buffer != nullptr ? parseNumberField(field->buffer) : 0;
  globalUnlockFree(listHandle);
  if (answer == 27) return 0;

  WorkspaceSettings& w = editorState().workspace;
  // Replaces the shown bit and keeps the workspace's other grid flags; the header then gets the
  // same word.
  w.gridFlags = static_cast<std::uint16_t>((w.gridFlags & ~kGridShown) | (shown ? kGridShown : 0));
  std::uint8_t* header = lockHeader();
  doc::putU16(header, kHdrGridFlags, w.gridFlags);
  unlockHeader();
  markModified();
  const double twips = typed * unit.twips;
  int newSize = size;
  // The step must be at least 144 twips and smaller than both page sides. Typing 0.25 inches gives
  // 360 and is taken; 0.05 gives 72 and is refused, which keeps the old step while the shown flag
  // stays stored.
  if (twips >= kMinimumGrid && twips < pageWidth && twips < pageHeight) {
    newSize = static_cast<int>(twips);
    header = lockHeader();
    doc::putU16(header, kHdrGridSize, static_cast<std::uint16_t>(newSize));
    unlockHeader();
    setGridStep(newSize);
  } else {
    showErrorMessage(lytres::kGridOutOfRange);
  }
  const bool flagsChanged = (flags & kGridShown) != (w.gridFlags & kGridShown);
  // A new step matters to the screen only while the grid is shown; switching the grid on or off
  // always redraws.
  if (flagsChanged || (shown && newSize != size)) redrawPageView();
  return 0;
}

int runUnitsDialog() {
  Handle listHandle = kNoHandle;
  DialogItemList list = getDialogResource(lytres::kUnitsDialog.id, &listHandle);
  if (list == nullptr) return 0;
  WorkspaceSettings& w = editorState().workspace;
  // The units are neighbouring elements starting at 1 + kUnitInches, and just the current one is
  // preselected.
  for (int unit = kUnitInches; unit <= kUnitCentimetres; ++unit) dialogItem(list, 1 + unit)->selected = w.measureUnit == unit;
  const int answer = runAt(list, 7, 10, 21, 9, 5, false);
  int chosen = w.measureUnit;
  for (int unit = kUnitInches; unit <= kUnitCentimetres; ++unit)
    if (dialogItem(list, 1 + unit)->selected != 0) chosen = unit;
  globalUnlockFree(listHandle);
  // Only the answer 13 is accepted here, where the other dialogs accept anything but 27.
  if (answer != 13) return 0;
  w.measureUnit = chosen;
  redrawRulersIfShown();
  return 0;
}

// Elements 2 to 7 are check boxes for text, pictures, scaled copies, picture scaling and the two
// layer bits. All but the scaling choice are kept in the document header.
int runDisplaySettingsDialog() {
  constexpr std::uint16_t kLayer1 = 0x4000, kLayer2 = 0x8000, kSamplingScaling = 0x8001;
  const std::uint8_t* h = lockHeader();
  const std::uint16_t text = doc::u16At(h, kHdrTextDisplay), pictures = doc::u16At(h, kHdrShowPictures);
  const std::uint16_t copies = doc::u16At(h, kHdrKeepScaledCopies), layers = doc::u16At(h, kHdrLayerWord);
  unlockHeader();
  Handle listHandle = kNoHandle;
  DialogItemList list = getDialogResource(lytres::kDisplaySettingsDialog.id, &listHandle);
  if (list == nullptr) return 0;
  EditorState& s = editorState();
  dialogItem(list, 2)->checked = text != 0;
  dialogItem(list, 3)->checked = pictures != 0;
  dialogItem(list, 4)->checked = copies != 0;
  dialogItem(list, 5)->checked = s.pictureScaleOptions != kSamplingScaling;
  // The layer bits work the other way round from the boxes: a set bit means unchecked.
  dialogItem(list, 6)->checked = (layers & kLayer1) == 0;
  dialogItem(list, 7)->checked = (layers & kLayer2) == 0;
  const int answer = runAt(list, 6, 10, 38, 12, 8, true);
  // Indexed by element number, so entries 0 and 1 stay unused.
  bool on[8] = {};
  for (int n = 2; n <= 7; ++n) on[n] = dialogItem(list, n)->checked != 0;
  globalUnlockFree(listHandle);
  if (answer == 27) return 0;

  std::uint16_t newLayers = layers;
  // Changes two bits and keeps the rest of the word. From 0x4000, checking element 6 and
  // unchecking element 7 gives 0x8000.
  newLayers = static_cast<std::uint16_t>(on[6] ? newLayers & ~kLayer1 : newLayers | kLayer1);
  newLayers = static_cast<std::uint16_t>(on[7] ? newLayers & ~kLayer2 : newLayers | kLayer2);
  std::uint8_t* header = lockHeader();
  doc::putU16(header, kHdrTextDisplay, on[2] ? 1 : 0);
  doc::putU16(header, kHdrShowPictures, on[3] ? 1 : 0);
  doc::putU16(header, kHdrKeepScaledCopies, on[4] ? 1 : 0);
  doc::putU16(header, kHdrLayerWord, newLayers);
  unlockHeader();
  s.pictureScaleOptions = on[5] ? 1 : kSamplingScaling;
  // The scaled copies and scaling choices do not cause a redraw by themselves.
  if ((text != 0) != on[2] || (pictures != 0) != on[3] || layers != newLayers) redrawPageView();
  return 0;
}
