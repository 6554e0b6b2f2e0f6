#include "editor/commands/objects/pixel_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>

#include "document/file/working_copy.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/pictures/bitmap.h"
#include "document/pictures/scaler.h"
#include "editor/interaction/object_commands.h"
#include "editor/interaction/selection.h"
#include "editor/objects/page_objects_view.h"
#include "editor/resources/lyt_resources.h"
#include "editor/shell/editor_shell.h"
#include "editor/shell/messages.h"
#include "editor/state/editor_state.h"
#include "editor/text/text_entry.h"
#include "editor/toolbox/toolbox.h"
#include "editor/workspace/workspace.h"
#include "foundation/critical/critical_error.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/input/cursors.h"
#include "foundation/input/devices.h"
#include "foundation/input/events.h"
#include "foundation/input/regions.h"
#include "foundation/scrollbars/scroll_bar.h"
#include "foundation/scrollbars/view_scrolling.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/tables/block_access.h"
#include "foundation/video/video_binding.h"

namespace {

constexpr int kCellWidth = 8;
constexpr int kButtonWidth = 64;
constexpr int kBlack = 0, kWhite = 7;
constexpr int kNoCell = -1, kNoValue = 255;

constexpr int kKeyTab = 9, kKeyEnter = 13, kKeyEsc = 27, kKeyShiftTab = 0x0F00;
constexpr int kKeyHome = 0x4700, kKeyUp = 0x4800, kKeyPgUp = 0x4900, kKeyLeft = 0x4B00, kKeyRight = 0x4D00;
constexpr int kKeyDown = 0x5000, kKeyPgDn = 0x5100, kKeyCtrlLeft = 0x7300, kKeyCtrlRight = 0x7400;

bool inside(const PixelBox& b, int x, int y) { return b.x1 <= x && x <= b.x2 && b.y1 <= y && y <= b.y2; }

struct DotEditor {
  std::uint8_t* bits = nullptr;  // the picture's bitmap, locked while the editor runs
  int width = 0, height = 0;     // W and H, dots
  int firstColumn = 0, firstRow = 0;
  int columns = 0, rows = 0;     // n and m: the window's size
  int cellHeight = 1;
  PixelBox preview, grid, buttons, ok, cancel;
  bool focusOnCancel = false;
  int lastCell = kNoCell;        // the cell the press was in last
  int dragValue = kNoValue;      // the value the drag paints: 0 black, 1 white
  bool changed = false;
  int verticalThumb = 1, horizontalThumb = 1;  // the positions on screen
  Handle scrollRegions = 0;

  bool fitsAcross() const { return width <= columns; }
  bool fitsDown() const { return height <= rows; }
};

void fillBox(const PixelBox& b, int colour) {
  videoSetColor(static_cast<std::uint16_t>(colour));
  videoSetFillPattern(kSolidPattern);
  videoDrawBox(kShapeFilled, b.x1, b.y1, b.x2, b.y2);
}

// The editor's boxes from the page view's work area: cells 8 pixels wide and a tenth of an inch high.
void layoutDotEditor(DotEditor& e) {
  const PageView& v = pageView();
  const VideoState* video = videoGetState();
  int resolution = video != nullptr ? video->resolutionY : 80;
  if (editorState().viewScale == ViewScale::Enlarged) resolution /= 2;
  else if (editorState().viewScale == ViewScale::Condensed) resolution *= 2;
  e.cellHeight = std::max(2, resolution / 10);
  const int viewWidth = v.viewRight - v.viewLeft + 1, viewHeight = v.viewBottom - v.viewTop + 1;
  e.columns = std::max(8, (viewWidth - 24) / 9 / 8 * 8);
  const int gridHeight = std::max(1, (viewHeight - 10) / e.cellHeight) * e.cellHeight;
  e.rows = gridHeight / e.cellHeight;
  const int top = v.viewTop + 4;
  e.preview = {v.viewLeft + 8, top, v.viewLeft + e.columns + 7, top + e.rows - 1};
  const int gridLeft = (e.preview.x2 + 2 + 7) / 8 * 8;
  e.grid = {gridLeft, top, gridLeft + e.columns * kCellWidth - 1, top + gridHeight - 1};
  e.buttons = {e.preview.x1, e.preview.y2 + 6, e.preview.x2, e.grid.y2};
  const int ch = cellHeight();
  const int left = e.buttons.x1 + (e.buttons.x2 - e.buttons.x1 + 1 - kButtonWidth) / 2;
  const int okTop = (e.buttons.y1 + e.buttons.y2) / 2 - ch * 3 / 2;
  e.ok = {left, okTop, left + kButtonWidth - 1, okTop + ch - 1};
  e.cancel = {left, okTop + 2 * ch, left + kButtonWidth - 1, okTop + 3 * ch - 1};
}

void drawEditorFrames(const DotEditor& e) {
  videoSetColor(kBlack);
  videoSetLineStyle(kLineStyleSolid);
  for (const PixelBox* b : {&e.grid, &e.preview, &e.buttons})
    videoDrawBox(kShapeOutline, b->x1 - 2, b->y1 - 2, b->x2 + 2, b->y2 + 2);
}

void invertFocus(const DotEditor& e) {
  const PixelBox& b = e.focusOnCancel ? e.cancel : e.ok;
  invertPixelRect(b.x1, b.y1, b.x2, b.y2);
}

void drawEditorButtons(const DotEditor& e) {
  drawTextAt("<  OK  >", e.ok.x1, e.ok.y1, 255);
  drawTextAt("<Cancel>", e.cancel.x1, e.cancel.y1, 255);
}

void toggleButtonFocus(DotEditor& e) {
  invertFocus(e);
  e.focusOnCancel = !e.focusOnCancel;
  invertFocus(e);
}

// The thumb of a window at `first` over `extent` dots of which `shown` fit: 1 when the picture is not
// larger than the window, so nothing divides by the difference.
int thumbFor(int first, int extent, int shown) {
  if (extent <= shown) return 1;
  return std::clamp(first * 100 / (extent - shown), 1, 100);
}

void updateEditorThumbs(DotEditor& e) {
  const int vertical = thumbFor(e.firstRow, e.height, e.rows);
  const int horizontal = thumbFor(e.firstColumn, e.width, e.columns);
  drawScrollThumb(e.scrollRegions, kRegionVerticalTrack, e.verticalThumb, vertical);
  drawScrollThumb(e.scrollRegions, kRegionHorizontalTrack, e.horizontalThumb, horizontal);
  e.verticalThumb = vertical;
  e.horizontalThumb = horizontal;
}

bool insidePicture(const DotEditor& e, int x, int y) { return x >= 0 && y >= 0 && x < e.width && y < e.height; }

// Window cell (column, row) and its preview pixel in `colour`; a cell leaves its last column and row
// white, so that black cells stand apart.
void drawDot(const DotEditor& e, int column, int row, int colour) {
  const int x = e.grid.x1 + column * kCellWidth, y = e.grid.y1 + row * e.cellHeight;
  videoSetColor(static_cast<std::uint16_t>(colour));
  videoSetFillPattern(kSolidPattern);
  videoDrawBox(kShapeFilled, x, y, x + kCellWidth - 2, y + e.cellHeight - 2);
  videoPutPixel(e.preview.x1 + column, e.preview.y1 + row);
}

// The black dots of window columns c1..c2 and rows r1..r2.
void drawBlackDots(const DotEditor& e, int c1, int r1, int c2, int r2) {
  for (int row = r1; row <= r2; ++row) {
    for (int column = c1; column <= c2; ++column) {
      const int x = e.firstColumn + column, y = e.firstRow + row;
      if (insidePicture(e, x, y) && getSourcePixel(x, y) == 0) drawDot(e, column, row, kBlack);
    }
  }
}

void drawDotGrid(DotEditor& e) {
  hideMouse();
  fillBox(e.grid, kWhite);
  fillBox(e.preview, kWhite);
  drawBlackDots(e, 0, 0, e.columns - 1, e.rows - 1);
  updateEditorThumbs(e);
  showMouse();
}

// The preview drawn again from the bitmap, for a window moved by one dot.
void drawDotPreview(const DotEditor& e) {
  fillBox(e.preview, kWhite);
  videoSetClip(e.preview.x1, e.preview.y1, e.preview.x2, e.preview.y2);
  putMonoImage(e.preview.x1 - e.firstColumn, e.preview.y1 - e.firstRow, e.bits, kWriteModeNormal);
  videoResetClip();
}

// Window cell (column, row) under a press: the first cell of a press turns its dot over, and the cells a
// drag reaches after it take the value that dot took.
void paintCell(DotEditor& e, int column, int row) {
  const int dx = e.firstColumn + column, dy = e.firstRow + row;
  if (!insidePicture(e, dx, dy)) return;
  const int value = getSourcePixel(dx, dy) != 0 ? 1 : 0;
  if (e.dragValue != kNoValue && value == e.dragValue) return;
  const int now = 1 - value;
  setDestPixel(dx, dy, now);
  hideMouse();
  drawDot(e, column, row, now != 0 ? kWhite : kBlack);
  showMouse();
  e.changed = true;
  e.dragValue = now;
}

// A press in the grid at (x, y). Nothing happens while the pointer stays in the cell it was in last; a
// drag faster than a cell between two reports of the pointer paints the cells on its way too.
void toggleDot(DotEditor& e, int x, int y) {
  const int column = (x - e.grid.x1) / kCellWidth, row = (y - e.grid.y1) / e.cellHeight;
  const int cell = row * e.columns + column;
  if (cell == e.lastCell) return;
  if (e.lastCell != kNoCell) {
    const int fromColumn = e.lastCell % e.columns, fromRow = e.lastCell / e.columns;
    const int steps = std::max(std::abs(column - fromColumn), std::abs(row - fromRow));
    for (int i = 1; i < steps; ++i) {
      paintCell(e, fromColumn + static_cast<int>(std::lround(static_cast<double>(column - fromColumn) * i / steps)),
                fromRow + static_cast<int>(std::lround(static_cast<double>(row - fromRow) * i / steps)));
    }
  }
  e.lastCell = cell;
  paintCell(e, column, row);
}

// One dot in a direction of the scroll-bar arrows: the grid image moves the other way by one cell, and
// only the uncovered column or row is drawn anew.
void scrollDotEditor(DotEditor& e, int direction) {
  switch (direction) {
    case kScrollViewRight:
      if (e.firstColumn + e.columns >= e.width) return;
      ++e.firstColumn;
      break;
    case kScrollViewLeft:
      if (e.firstColumn <= 0) return;
      --e.firstColumn;
      break;
    case kScrollViewUp:
      if (e.firstRow <= 0) return;
      --e.firstRow;
      break;
    case kScrollViewDown:
      if (e.firstRow + e.rows >= e.height) return;
      ++e.firstRow;
      break;
    default: return;
  }
  const bool across = direction == kScrollViewRight || direction == kScrollViewLeft;
  const int screenDirection = direction == kScrollViewRight ? kScrollLeft
                              : direction == kScrollViewLeft ? kScrollRight
                              : direction == kScrollViewUp   ? kScrollDown
                                                             : kScrollUp;
  const PixelBox& g = e.grid;
  hideMouse();
  videoScrollRect(g.x1, g.y1, g.x2, g.y2, across ? kCellWidth : e.cellHeight, screenDirection, 255);
  drawDotPreview(e);
  const int n = e.columns - 1, m = e.rows - 1;
  if (across) {
    const int column = direction == kScrollViewRight ? n : 0;
    drawBlackDots(e, column, 0, column, m);
  } else {
    const int row = direction == kScrollViewDown ? m : 0;
    drawBlackDots(e, 0, row, n, row);
  }
  updateEditorThumbs(e);
  showMouse();
}

// Paging by a whole window along one side (its first dot, the dots shown and the picture's extent);
// nothing moves along a side that fits the window.
void pageDots(DotEditor& e, int& first, int shown, int extent, bool forward) {
  if (forward ? first >= extent - shown : first == 0) return;
  first = forward ? first + shown : std::max(0, first - shown);
  drawDotGrid(e);
}
void pageDotsDown(DotEditor& e) { pageDots(e, e.firstRow, e.rows, e.height, true); }
void pageDotsUp(DotEditor& e) { pageDots(e, e.firstRow, e.rows, e.height, false); }
void pageDotsRight(DotEditor& e) { pageDots(e, e.firstColumn, e.columns, e.width, true); }
void pageDotsLeft(DotEditor& e) { pageDots(e, e.firstColumn, e.columns, e.width, false); }

// The window's first dot for thumb position p (1..100) over a picture larger than the window.
int firstForThumb(int p, int extent, int shown) {
  if (p <= 1) return 0;
  if (p >= 100) return extent - shown;
  return p * (extent - shown) / 100;
}

// A thumb the track left at p along one side (the picture is larger than the window that way).
void scrollToThumb(DotEditor& e, int& thumb, int& first, int shown, int extent, int p) {
  thumb = p;
  const int moved = firstForThumb(p, extent, shown);
  if (moved == first) return updateEditorThumbs(e);
  first = moved;
  drawDotGrid(e);
}

// A press on OK or Cancel: the focus goes there, and the editor ends at the release.
int pressEditorButton(DotEditor& e, bool cancel) {
  if (e.focusOnCancel != cancel) toggleButtonFocus(e);
  waitButtonRelease();
  return cancel ? kBitEditorCancelled : kBitEditorKept;
}

// 0 to go on, or the editor's result.
int pressEvent(DotEditor& e, EventRecord& event) {
  const int x = event.x, y = event.y;
  const int region = hitRegion(e.scrollRegions, packPoint(y, x));
  if (region == kRegionDownArrow || region == kRegionUpArrow || region == kRegionLeftArrow ||
      region == kRegionRightArrow) {
    scrollDotEditor(e, region);
    return 0;
  }
  if (region == kRegionVerticalTrack) {
    if (e.fitsDown()) return 0;
    const int p = trackScrollThumb(e.scrollRegions, &event, e.verticalThumb, kRegionVerticalTrack);
    if (p >= 1) scrollToThumb(e, e.verticalThumb, e.firstRow, e.rows, e.height, p);
    return 0;
  }
  if (region == kRegionHorizontalTrack) {
    if (e.fitsAcross()) return 0;
    const int p = trackScrollThumb(e.scrollRegions, &event, e.horizontalThumb, kRegionHorizontalTrack);
    if (p == kThumbPageRight) pageDotsRight(e);
    else if (p == kThumbPageLeft) pageDotsLeft(e);
    else if (p >= 1) scrollToThumb(e, e.horizontalThumb, e.firstColumn, e.columns, e.width, p);
    return 0;
  }
  if (inside(e.grid, x, y)) {
    toggleDot(e, x, y);
    return 0;
  }
  if (inside(e.ok, x, y)) return pressEditorButton(e, false);
  if (inside(e.cancel, x, y)) return pressEditorButton(e, true);
  if (inside(e.preview, x, y)) {
    waitButtonRelease();
    return kBitEditorKept;
  }
  return 0;
}

int keyEvent(DotEditor& e, int code) {
  switch (code) {
    case kKeyUp: scrollDotEditor(e, kScrollViewUp); break;
    case kKeyDown: scrollDotEditor(e, kScrollViewDown); break;
    case kKeyLeft: scrollDotEditor(e, kScrollViewLeft); break;
    case kKeyRight: scrollDotEditor(e, kScrollViewRight); break;
    case kKeyPgUp: pageDotsUp(e); break;
    case kKeyPgDn: pageDotsDown(e); break;
    case kKeyCtrlLeft: pageDotsLeft(e); break;
    case kKeyCtrlRight: pageDotsRight(e); break;
    case kKeyHome:
      e.firstColumn = e.firstRow = 0;
      drawDotGrid(e);
      break;
    case kKeyTab:
    case kKeyShiftTab: toggleButtonFocus(e); break;
    case kKeyEnter: return e.focusOnCancel ? kBitEditorCancelled : kBitEditorKept;
    case kKeyEsc: return kBitEditorCancelled;
    default: break;
  }
  return 0;
}

int runEvents(DotEditor& e) {
  const int mouse = isMousePresent();
  for (;;) {
    pollInput(mouse);
    EventRecord event;
    if (!getEvent(&event)) continue;
    int result = 0;
    if (event.type == kEventKey) {
      result = keyEvent(e, event.code);
    } else if (event.type == kEventButtonDown) {
      result = pressEvent(e, event);
    } else if (event.type == kEventButtonUp) {
      e.lastCell = kNoCell;
      e.dragValue = kNoValue;
    }
    if (result != 0) return result;
  }
}

// A picture shown at another size than its bitmap's gets the bitmap it is shown with: its bitmap scaled to
// the box as the page view scales pictures (the page view's screen copy is made the same way). The page
// view draws a bitmap unscaled when it has the box's size, or is within a dot of it and not marked as
// resized; so does the editor, whatever the view scale. False when the scaled bitmap cannot be built.
bool takeShownBitmap(Handle object, bool& changed) {
  auto* r = static_cast<std::uint8_t*>(globalLock(object));
  if (r == nullptr) return false;
  const Handle data = doc::u16At(r, kObjData);
  const int boxWidth = doc::i16At(r, kObjBox + 4) - doc::i16At(r, kObjBox) + 1;
  const int boxHeight = doc::i16At(r, kObjBox + 6) - doc::i16At(r, kObjBox + 2) + 1;
  const bool marked = r[kObjScaledFlag] != 0;
  globalUnlock(object);
  if (boxWidth <= 0 || boxHeight <= 0) return true;
  const auto* bits = static_cast<const std::uint8_t*>(globalLock(data));
  if (bits == nullptr) return false;
  const int dw = std::abs(bitmapWidth(bits) - boxWidth), dh = std::abs(bitmapHeight(bits) - boxHeight);
  globalUnlock(data);
  if ((dw == 0 && dh == 0) || (!marked && dw <= 1 && dh <= 1)) return true;
  const std::uint16_t options =
      static_cast<std::uint16_t>((editorState().pictureScaleOptions | kScaleWholeTarget) & ~kScaleReplaceMode);
  globalSetFatalHandler(noFatalHandler);
  const Handle shown = scaleBitmapHandle(data, boxWidth, boxHeight, -1, 0, 0, options, 0, boxHeight - 1);
  globalSetFatalHandler(mmFatal);
  if (shown == 0) return false;
  std::uint32_t size = 0;
  if (const auto* scaledBits = static_cast<const std::uint8_t*>(globalLock(shown))) {
    size = bitmapBlockSize(bitmapWidth(scaledBits), bitmapHeight(scaledBits));
    globalUnlock(shown);
  }
  r = static_cast<std::uint8_t*>(globalLock(object));
  if (r == nullptr) {
    globalFree(shown);
    return false;
  }
  const Handle copy = doc::u16At(r, kObjScreenCopy);
  doc::putU16(r, kObjScreenCopy, 0);
  doc::putU16(r, kObjData, shown);
  doc::putU32(r, kObjDataLength, size);
  r[kObjScaledFlag] = 0;
  globalUnlock(object);
  if (copy != 0) globalFree(copy);
  globalFree(data);
  changed = true;
  return true;
}

// The page read again from the working file, with the object at `index` (0-based) selected; false, the
// user told, when it cannot be read. Reading a page counts as a change of the document, which it is not
// here: a document that had no changes has none afterwards.
bool readPageBack(int index) {
  const bool modified = isModified();
  deselectAll();
  freePageObjects();
  if (const int result = readKARDOPage(documentState().currentPage - 1, 1); result != 0) {
    showErrorMessage(result == 3 || result == 4 ? lytres::kNoMemoryToRead : lytres::kPageUnreadable);
    return false;
  }
  if (!modified) clearModified();
  if (const Handle object = getPageObject(index); object != 0) selectObject(object);
  return true;
}

Handle bitmapOf(Handle object) {
  const tables::BlockAccess r(object);
  return r ? doc::u16At(r.bytes().data(), kObjData) : 0;
}

}  // namespace

int runBitImageEditor(Handle object) {
  DotEditor e;
  if (!bitmapHandleValid(bitmapOf(object))) {  // a damaged document's rows may run past the block
    beep();
    return kBitEditorCancelled;
  }
  if (!takeShownBitmap(object, e.changed)) return kBitEditorNoMemory;
  const Handle bitmap = bitmapOf(object);
  e.bits = static_cast<std::uint8_t*>(globalLock(bitmap));
  if (e.bits == nullptr) return kBitEditorNoMemory;
  e.width = bitmapWidth(e.bits);
  e.height = bitmapHeight(e.bits);

  WorkspaceSettings& ws = editorState().workspace;
  const bool toolbox = ws.toolboxShown != 0, rulers = ws.rulersShown != 0;
  const int toolMode = getToolMode();
  const int keptVertical = verticalThumbPosition(), keptHorizontal = horizontalThumbPosition();
  e.verticalThumb = keptVertical;
  e.horizontalThumb = keptHorizontal;
  e.scrollRegions = editorState().workAreaRegions;

  videoResetClip();
  videoSetColor(kWhite);
  videoSetFillPattern(kSolidPattern);
  videoSetLineStyle(kLineStyleSolid);
  if (toolbox) hideToolbox();
  if (rulers) hideRulers();
  layoutDotEditor(e);
  setToolMode(kToolCreate);
  selectBitmaps(e.bits, e.bits, 0);

  const PageView& v = pageView();
  hideMouse();
  fillBox({v.viewLeft, v.viewTop, v.viewRight, v.viewBottom}, kWhite);
  showStatusText("Change dots by clicking on them.");
  drawEditorFrames(e);
  drawEditorButtons(e);
  invertFocus(e);
  showMouse();
  drawDotGrid(e);

  const int result = runEvents(e);

  hideMouse();
  videoResetClip();
  fillBox({v.viewLeft, v.viewTop, v.viewRight, v.viewBottom}, kWhite);
  drawScrollThumb(e.scrollRegions, kRegionVerticalTrack, e.verticalThumb, keptVertical);
  drawScrollThumb(e.scrollRegions, kRegionHorizontalTrack, e.horizontalThumb, keptHorizontal);
  showMouse();
  globalUnlock(bitmap);
  if (e.changed && result == kBitEditorKept) {
    markPageModified();
    markModified();
  }
  if (toolbox) showToolbox();
  if (rulers) showRulers();
  if (result != kBitEditorCancelled) redrawWorkspace();
  setToolMode(toolMode);
  if (toolMode == 0) setArrowCursor();
  else setToolCursor(toolMode);
  return result;
}

int editBitImageCommand() {
  if (hasMultiSelection()) {
    showErrorMessage(lytres::kSeveralSelected);
    return 0;
  }
  const Handle selected = editorState().selectedObject;
  const int type = objectTypeOf(selected);
  if (type == static_cast<int>(ObjectType::PictureFile)) {
    showErrorMessage(lytres::kPictureFileNotEditable);
    return 0;
  }
  if (type != static_cast<int>(ObjectType::Bitmap)) {
    showErrorMessage(lytres::kNotABitImage);
    return 0;
  }
  endTextEditing();
  const int index = findPageObject(selected);
  // Without the page in the working file a Cancel could not undo the dots: the editor does not run.
  if (isPageModified() && writeCurrentPage() != 0) {
    showErrorMessage(lytres::kPageWriteFailed);
    return 0;
  }
  const bool read = readPageBack(index);
  if (!read || editorState().selectedObject == 0) {
    redrawWorkspace();
    return 0;
  }
  setToolMode(kToolPointer);
  setArrowCursor();
  requireProgramDisk();
  const int result = runBitImageEditor(editorState().selectedObject);
  releaseProgramDisk();
  if (result == kBitEditorKept) return 0;
  readPageBack(index);
  redrawWorkspace();
  if (result == kBitEditorNoMemory) reportInsufficientMemory();
  return 0;
}
