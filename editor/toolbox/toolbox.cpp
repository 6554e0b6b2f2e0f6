/*
 * Draws the row of tool cells, finds the cell under a point, shows it pressed and runs its tool.
 * drawToolbox installs an icon table and a matching handler table, and hit testing, pressing and
 * running then use those tables with cell numbers counted from 1. createToolboxRegions supplies
 * the hit regions that drawing enables or disables. Most tools only set a mode, cursor and prompt
 * and mark a tool as pending.
 */
#include "editor/toolbox/toolbox.h"

#include "editor/chaining/chains.h"
#include "editor/commands/objects/pen_and_fill.h"
#include "editor/interaction/creation.h"
#include "editor/interaction/selection.h"
#include "editor/shell/editor_shell.h"
#include "editor/commands/print/handoff.h"
#include "editor/resources/lyt_resources.h"
#include "editor/shell/messages.h"
#include "editor/state/editor_state.h"
#include "editor/text/text_entry.h"
#include "editor/toolbox/icon_file.h"
#include "editor/workspace/workspace.h"
#include "foundation/critical/critical_error.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/input/cursors.h"
#include "foundation/input/devices.h"
#include "foundation/input/events.h"
#include "foundation/input/regions.h"
#include "foundation/menus/menu_engine.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/video/video_binding.h"

namespace {

// Line Style and Fill Pattern close the frame being typed in; their dialogs run from the program disk.
int lineStyleTool() {
  endTextEditing();
  showStatusMessage(lytres::kLineStylePrompt);
  requireProgramDisk();
  runLineStyleDialog();
  releaseProgramDisk();
  // Replaces the prompt shown above; fillPatternTool shows none and so has nothing to restore.
  showMenuPrompt();
  return 0;
}

int fillPatternTool() {
  endTextEditing();
  requireProgramDisk();
  runFillPatternDialog();
  releaseProgramDisk();
  return 0;
}

// The main toolbox: icon numbers, ended by 0, and the tool of each cell.
constexpr std::uint8_t kMainIcons[] = {icon::kPointer,   icon::kText,        icon::kTextFrame,  icon::kRectangle,
                                       icon::kRoundedRectangle, icon::kEllipse, icon::kLine, icon::kLineStyle,
                                       icon::kFillPattern, icon::kLinkFrames, icon::kUnlinkFrame, icon::kAlign,
                                       icon::kMatchSize, icon::kRunAround, icon::kTextArt, 0};
// Must stay in the order of kMainIcons, since a cell number indexes both tables. The icon table's
// closing 0 has no handler here.
constexpr ToolHandler kMainHandlers[] = {pointerTool,    textTool,        textFrameTool,  rectangleTool,
                                         roundedRectangleTool, ellipseTool, lineTool,     lineStyleTool,
                                         fillPatternTool, linkFramesTool, unlinkFrameTool, alignTool,
                                         matchSizeTool,  runaroundTool,   textArtTool};

// Only pointers are kept, so tables given to drawToolbox must outlive their use.
const std::uint8_t* gIcons = kMainIcons;
const ToolHandler* gHandlers = kMainHandlers;
// The cell drawn as pressed, counted from 1, or -1 for none.
int gPressedCell = -1;
Handle gToolboxRegions = kNoHandle;
const char* gIconFile = "IK.ICO";

int bandLeft() { return 4 * cellWidth(); }
int bandTop() { return cellHeight() + 3; }
// A cell takes 34 pixels: a 32-pixel icon and a one-pixel border on either side. With 8-pixel
// character cells, cell 1 starts at 32 and cell 2 at 66.
int cellX(int n) { return bandLeft() + 34 * (n - 1); }

// Counts up to the closing 0, which a table must have or the loop runs past its end.
int iconCount(const std::uint8_t* icons) {
  int n = 0;
  while (icons[n] != 0) ++n;
  return n;
}

// Common start of the tools that act on frames picked afterwards: typing, a half-made object and
// the selection are all dropped first.
void enterToolMode(int mode, const ResourceUse& prompt) {
  endTextEditing();
  setToolMode(mode);
  setToolCursor(mode);
  cancelPendingCreation();
  deselectAll();
  showStatusMessage(prompt);
  shellState().toolPending = true;
}

}  // namespace

// Returns 0 on success and 1 on failure, when the stored icons and mode stay unchanged. The stored
// handle is replaced without being freed, so a block still held should go through releaseIcons
// first.
int loadToolboxIcons() {
  int mode = 0;
  const Handle icons = ::loadIcons(&mode, &gIconFile);
  if (icons == kNoHandle) return 1;
  editorState().icons = icons;
  editorState().iconColourMode = mode;
  return 0;
}

const char* iconFileName() { return gIconFile; }

int loadToolboxPatterns() {
  const Handle patterns = ::loadPatterns();
  if (patterns == kNoHandle) return 1;
  editorState().patterns = patterns;
  return 0;
}

Handle createToolboxRegions() {
  gToolboxRegions = createRegionList(kToolboxRegionSlots);
  if (gToolboxRegions == kNoHandle) return kNoHandle;
  // Regions are added in cell order, so a region's number is its cell number. Each starts disabled
  // until drawToolbox gives the cell an icon.
  for (int k = 1; k <= kToolboxCells; ++k) {
    const int x = cellX(k);
    addRegion(gToolboxRegions, bandTop(), x, bandTop() + 32, x + 32);
    disableRegion(gToolboxRegions, k);
  }
  return gToolboxRegions;
}

void releaseIcons() {
  if (editorState().icons != kNoHandle) globalFree(editorState().icons);
  // Clearing the handle prevents a second free and makes the next drawToolbox load the icons
  // again.
  editorState().icons = kNoHandle;
}

void reloadIcons() { loadToolboxIcons(); }

void releaseToolboxMemory() {
  releaseIcons();
  if (editorState().patterns != kNoHandle) globalFree(editorState().patterns);
  editorState().patterns = kNoHandle;
  if (gToolboxRegions != kNoHandle) freeRegionList(gToolboxRegions);
  gToolboxRegions = kNoHandle;
  if (editorState().workAreaRegions != kNoHandle) freeRegionList(editorState().workAreaRegions);
  editorState().workAreaRegions = kNoHandle;
}

void initToolbox() {
  gIcons = kMainIcons;
  gHandlers = kMainHandlers;
  resetRulerCache();
  // The flag is turned off before the call, so showToolbox starts as for a toolbox not yet on
  // screen. The rulers are treated the same way.
  if (editorState().workspace.toolboxShown) {
    editorState().workspace.toolboxShown = 0;
    showToolbox();
  }
  if (editorState().workspace.rulersShown) {
    editorState().workspace.rulersShown = 0;
    showRulers();
  }
}

void drawToolbox(const std::uint8_t* icons, const ToolHandler* handlers) {
  gIcons = icons;
  gHandlers = handlers;
  // The icons may have been released since the last drawing, so they are loaded on demand.
  if (editorState().icons == kNoHandle) loadToolboxIcons();
  hideMouse();
  videoResetClip();
  // The drawing colour is saved here and put back at the end.
  const std::uint16_t colour = videoGetColor();
  const int top = bandTop();
  videoSetFillPattern(kSolidPattern);
  videoSetColor(7);
  videoDrawBox(kShapeFilled, 0, cellHeight() + 1, pageView().viewRight - 1, top - 1 + 34);
  const int count = iconCount(icons);
  for (int k = 1; k <= count; ++k) {
    const int x = cellX(k);
    // The icons are drawn with the driver's AND mode, so the cell under them is paper.
    videoSetColor(0);
    videoDrawBox(kShapeOutline, x - 1, top - 1, x + 32, top + 32);
    videoSetColor(15);
    videoDrawBox(kShapeFilled, x, top, x + 31, top + 31);
    drawIcon(x, top, icons[k - 1]);
    enableRegion(gToolboxRegions, k);
  }
  // Cells beyond the table are disabled, so a short toolbox leaves no live cells from a longer
  // one.
  for (int k = count + 1; k <= kToolboxCells; ++k) disableRegion(gToolboxRegions, k);
  videoSetColor(7);
  // Starts where the first unused cell's border would be; with 5 icons that is 169 pixels right of
  // bandLeft().
  const int restLeft = cellX(count + 1) - 1;
  if (restLeft < pageView().viewRight - 1)
    videoDrawBox(kShapeFilled, restLeft, cellHeight() + 1, pageView().viewRight - 1, top - 1 + 34);
  videoSetColor(colour);
  showMouse();
}

void drawMainToolbox() { drawToolbox(kMainIcons, kMainHandlers); }

// Returns the cell number, or 0 when the toolbox is hidden or no cell with an icon is hit.
// packPoint takes the row first.
int toolCellAt(int x, int y) {
  if (gToolboxRegions == kNoHandle || !editorState().workspace.toolboxShown) return 0;
  const int n = hitRegion(gToolboxRegions, packPoint(y, x));
  return n > 0 && n <= iconCount(gIcons) ? n : 0;
}

// Draws the icon one pixel right and down to look pressed. Repeated calls for the same cell draw
// nothing, and another pressed cell is released first. n must be a real cell, since 0 would index
// before the table.
void pressToolCell(int n) {
  if (n == gPressedCell) return;
  releaseToolCell();
  gPressedCell = n;
  hideMouse();
  videoResetClip();
  drawIconImage(cellX(n) + 1, bandTop() + 1, gIcons[n - 1], kWriteModeNormal);
  showMouse();
}

void releaseToolCell() {
  if (gPressedCell <= 0) return;
  hideMouse();
  videoResetClip();
  const int x = cellX(gPressedCell), top = bandTop();
  videoSetColor(15);
  videoSetFillPattern(kSolidPattern);
  // Reaches one pixel further than the fill in drawToolbox, because the shifted icon covered the
  // right and bottom border, which is then redrawn.
  videoDrawBox(kShapeFilled, x, top, x + 32, top + 32);
  videoSetColor(0);
  videoDrawBox(kShapeOutline, x - 1, top - 1, x + 32, top + 32);
  drawIcon(x, top, gIcons[gPressedCell - 1]);
  showMouse();
  gPressedCell = -1;
}

// Gives the handler's result, or 0 for a number outside the current table.
int runToolHandler(int n) {
  if (n < 1 || n > iconCount(gIcons)) return 0;
  return gHandlers[n - 1]();
}

void restorePointerTool() {
  setToolMode(kToolPointer);
  setArrowCursor();
  shellState().toolPending = false;
  showMenuPrompt();
}

int pointerTool() {
  cancelPendingCreation();
  if (getToolMode() != kToolPointer) {
    endTextEditing();
    restorePointerTool();
  }
  // From another toolbox, the pointer also leads back to the main one.
  if (gIcons != kMainIcons) drawMainToolbox();
  waitButtonRelease();
  return 0;
}

// Unlike the tools that use enterToolMode, this neither ends typing nor drops the selection.
int textTool() {
  cancelPendingCreation();
  setToolMode(kToolText);
  setToolCursor(kToolText);
  showStatusMessage(lytres::kTextToolPrompt);
  shellState().toolPending = true;
  return 0;
}

int linkFramesTool() {
  enterToolMode(kToolLinkFrames, lytres::kLinkFirstPrompt);
  // Forgets a link begun earlier, so the next frame picked counts as the first.
  resetFrameLink();
  return 0;
}

int unlinkFrameTool() {
  enterToolMode(kToolUnlinkFrame, lytres::kUnlinkPrompt);
  return 0;
}

int alignTool() {
  enterToolMode(kToolAlign, lytres::kAlignPrompt);
  return 0;
}

// Shows the same prompt as alignTool; only the tool mode tells the two apart.
int matchSizeTool() {
  enterToolMode(kToolMatchSize, lytres::kAlignPrompt);
  return 0;
}

int runaroundTool() {
  enterToolMode(kToolRunAround, lytres::kRunAroundPrompt);
  return 0;
}

// The text-art hand-off needs 142 KB of conventional memory at start; the hand-off itself comes with the
// print job and hand-offs.
int textArtTool() {
  // 141 KB is refused and 142 KB is enough.
  if (shellState().startFreeKB <= 141) {
    showErrorMessage(lytres::kTextArtNoMemory);
    return 0;
  }
  // Only a result of 13 leaves the editor for the hand-off; any other returns to it.
  if (launchTextArtEditor() == 13) exitForHandoff();
  return 0;
}

// Not in the main toolbox's handler table, but enters its mode in the same way as the tools.
int cropImageCommand() {
  enterToolMode(kToolCrop, lytres::kCropPrompt);
  return 0;
}
