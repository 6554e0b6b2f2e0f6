/*
 * Draws the fixed parts of the editor screen and connects the shared modules to the editor.
 * installScreenServices fills tables of callbacks through which the view, scrolling, workspace and
 * text code reach the marks, menus and messages. drawScreenFrame lays out the work area, menus,
 * toolbox and scroll bars from the screen and cell size, and finishScreenFrame then draws the
 * workspace and sets the check marks. The colours are kept in gColours, which loadColorSettings
 * fills and the screenColor service reads; redrawInScreenColours applies changed ones.
 */
#include "editor/shell/screen_frame.h"

#include <cstring>
#include <string>

#include "editor/clipboard/clipboard.h"
#include "editor/interaction/selection.h"
#include "editor/shell/editor_shell.h"
#include "editor/shell/menus.h"
#include "editor/shell/messages.h"
#include "editor/resources/lyt_resources.h"
#include "editor/objects/page_objects_view.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/dialogs/message_boxes.h"
#include "document/file/working_copy.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "editor/objects/object_drawing.h"
#include "editor/state/editor_state.h"
#include "editor/text/text_entry.h"
#include "foundation/input/cursors.h"
#include "foundation/input/devices.h"
#include "editor/toolbox/toolbox.h"
#include "editor/view/page_view.h"
#include "editor/workspace/workspace.h"
#include "foundation/input/events.h"
#include "foundation/input/regions.h"
#include "foundation/menus/menu_engine.h"
#include "foundation/scrollbars/scroll_bar.h"
#include "foundation/scrollbars/view_scrolling.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/settings/user_settings.h"
#include "foundation/settings/user_settings_record.h"
#include "foundation/video/video_binding.h"

namespace {

// The defaults on a colour display, in ScreenColor order, each replaced by its IK.INI word unless -1.
constexpr std::uint16_t kDefaultColours[5] = {9, 14, 14, 1, 14};
// Entry i names the setting that replaces kDefaultColours[i], so both arrays must keep the same
// order.
constexpr std::uint16_t kColourSettings[5] = {kIniScrollBarColour, kIniMenuBarColour, kIniMenuColour,
                                              kIniDialogColour, kIniRulerColour};
std::uint16_t gColours[5] = {kMonoScreenColor, kMonoScreenColor, kMonoScreenColor, kMonoScreenColor,
                             kMonoScreenColor};

void loadColorSettings() {
  const VideoState* state = videoGetState();
  // Below colour class 3 gColours is left as it is, which at the start means the mono value
  // throughout.
  if (state == nullptr || state->colorClass < 3) return;
  // The defaults go in first, so the return below leaves them in force when the settings are
  // missing or cannot be locked.
  std::memcpy(gColours, kDefaultColours, sizeof gColours);
  const Handle ini = getUserIni();
  const auto* bytes = ini != kNoHandle ? static_cast<const std::uint8_t*>(globalLock(ini)) : nullptr;
  if (bytes == nullptr) return;
  for (int i = 0; i < 5; ++i) {
    const std::uint16_t word = settingsWord({bytes, globalSize(ini)}, kColourSettings[i]);
    // 0xFFFF is -1 in 16 bits, the sign that the default stays.
    if (word != 0xFFFF) gColours[i] = word;
  }
  globalUnlock(ini);
}

std::uint16_t shellScreenColor(ScreenColor which) { return gColours[static_cast<int>(which)]; }

int screenWidth() { return videoGetState()->screenWidth; }
int screenHeight() { return videoGetState()->screenHeight; }

// The "*" of the corner box, drawn through the driver's text output.
void drawCornerLabel(int x1, int y1) {
  videoSetColor(0);
  // Centres the text cell in a height of 16: a 14-pixel cell starts 1 pixel down, an 8-pixel cell
  // 4.
  videoDrawText(x1 + 4, y1 + (16 - cellHeight()) / 2, "*", kWriteModeNormal);
}

bool pageIndicator(PageIndicator* out) {
  // Without a document header `out` stays untouched.
  if (getDocHeader() == kNoHandle) return false;
  out->currentPage = documentState().currentPage;
  out->firstPageNumber = documentState().firstPageNumber;
  out->reduction = editorState().reductionFactor;
  return true;
}

}  // namespace

void installScreenServices(ProgramServices& services) {
  services.screenColor = shellScreenColor;
  fillPageViewServices(services);
  // The page view supplies most of this table; the selection's callbacks are added before it is
  // handed over.
  ScrollViewServices scrolling = pageViewScrollServices();
  // The marks of the selection are taken off the screen before it moves, and drawn again after.
  scrolling.hideObjectMarks = hideObjectMarks;
  scrolling.showObjectMarks = showObjectMarks;
  scrolling.objectSelected = [] { return editorState().selectedObject != 0 || hasMultiSelection(); };
  setScrollViewServices(scrolling);
  setInputServices(pageViewInputServices());
  WorkspaceHooks workspace;
  workspace.drawToolbox = drawMainToolbox;
  workspace.updateToolboxCheck = updateToolboxCheck;
  workspace.updateRulersCheck = updateRulersCheck;
  workspace.updateSnapCheck = updateSnapCheck;
  workspace.updatePageIndicator = drawPageIndicator;
  workspace.showSelectionMarks = [] {
    // The old marks are forgotten first, so that the selection is marked afresh on the redrawn
    // workspace.
    forgetObjectMarks();
    showSelectionMarks();
    redrawTextHighlight();
    redrawTextCursor();
  };
  setWorkspaceHooks(workspace);
  PageViewHooks view;
  view.setPageMenuMark = [](int item, int marked) { setMenuItemMark(kPageMenu, item, marked); };
  view.hideEditMarks = hideTextCursor;
  view.restoreEditMarks = showTextCursor;
  view.cursorScreenPos = textCursorScreenPos;
  view.clearUndo = clearUndo;
  view.clipboardObject = [] { return clipboardState().clipObject; };
  view.clipboardList = clipboardListHandles;
  setPageViewHooks(view);
  ObjectViewHooks objects;
  objects.showWaitCursor = setWaitCursor;
  objects.restoreToolCursor = [] { setToolCursor(getToolMode()); };
  objects.programFatal = mmFatal;
  objects.updateCursorScreenPos = updateCursorScreenPos;
  setObjectViewHooks(objects);
  TextEditorHooks text;
  text.beep = beep;
  text.errorMessage = [](int id) { showErrorMessageId(id, nullptr); };
  text.statusMessage = [](int id) { showStatusMessage(stringResource(static_cast<std::uint16_t>(id))); };
  text.refuseFrame = [] {
    Handle list = kNoHandle;
    DialogItemList items = getDialogResource(lytres::kNoTextReachesFrame.id, &list);
    // Without the resource no box appears. Otherwise the items stay locked until the dialog is
    // closed, and a failed openDialog skips the run and the close but still frees the list.
    if (items == nullptr) return;
    if (openDialog(adjustDialogRow(8), 20, 50, 7, items) == 0) {
      runDialog(items, 5);
      closeDialog();
    }
    globalUnlockFree(list);
  };
  text.reportNoMemory = reportInsufficientMemory;
  text.askDeleteStory = [] { return showQuestionBox("Delete Entire Story?", "Warning"); };
  text.switchPage = [](int page) {
    // As in stepPage, the old page is written before its objects are freed, and a failed write
    // keeps it current. Text editing is not ended, since the request comes from the text editor.
    // `page` counts from 1, while the page reader is given page - 1.
    if (isPageModified() && writeCurrentPage() != 0) {
      showErrorMessage(lytres::kPageWriteFailed);
      return;
    }
    freePageObjects();
    documentState().currentPage = static_cast<std::int16_t>(page);
    readKARDOPage(page - 1, 1);
  };
  text.commandKey = commandKey;
  text.endTool = restorePointerTool;
  text.askDeleteOnlyFrame = [] { return showWarningBox("Story has only this text frame. Delete entire story?"); };
  text.restoreMarks = restoreMarksWithin;
  setTextEditorHooks(text);
  setPageIndicatorSource(pageIndicator);
}

int textRows() {
  const VideoState* state = videoGetState();
  // 350 lines with 14-pixel cells give 25 rows, 480 with 16-pixel cells give 30. Without a video
  // state or a cell height, 25 is assumed, which also avoids a division by zero.
  return state != nullptr && cellHeight() > 0 ? state->screenHeight / cellHeight() : 25;
}

int adjustDialogRow(int row) { return textRows() > 25 ? row + 3 : row; }

// The left column for a dialog of `width` columns, with three columns kept free: 80 columns and a
// width of 50 give 27.
int rightAlignDialog(int width) { return screenWidth() / cellWidth() - 3 - width; }

void drawScreenFrame() {
  loadColorSettings();
  const int w = screenWidth(), h = screenHeight(), r = cellHeight();
  videoResetClip();
  videoSetColor(7);
  videoSetFillPattern(kSolidPattern);
  videoDrawBox(kShapeFilled, 0, 0, w - 16, h - r - 15);
  // On a 640 by 350 screen with 14-pixel cells the arguments are 15, 0, 319 and 624, which leaves
  // the menu row, both scroll bars and the bottom text row outside the view.
  setPageViewRect(r + 1, 0, h - r - 17, w - 16);
  editorState().selectedObject = 0;
  buildMenus();
  initToolbox();
  const Handle regions = editorState().workAreaRegions;
  // The parts are cleared before the two bars are drawn and registered only after both, so the
  // regions match the new layout.
  clearScrollBarParts();
  drawScrollBar(0, h - r - 15, w - 17, h - r - 15, kMonoScreenColor);
  drawScrollBar(w - 15, r, w - 15, h - r - 15, kMonoScreenColor);
  registerScrollBarParts(regions);
  videoSetColor(0);
  videoDrawBox(kShapeOutline, w - 15, h - r - 14, w, h - r);
  addRegion(regions, h - r - 13, w - 14, h - r - 1, w - 1);
  enableRegion(regions, 7);
  drawCornerLabel(w - 15, h - r - 14);
  videoSetColor(0);
  videoLine(w - 15, 0, w - 15, h - r - 16);
  videoLine(w - 15, h - r - 16, 0, h - r - 16);
  showMenuPrompt();
}

// Runs after drawScreenFrame, which has built the menus that the check marks belong to.
void finishScreenFrame() {
  redrawWorkspace();
  updateToolboxCheck();
  updateRulersCheck();
  updateSnapCheck();
  resetScrollBars();
}

void redrawInScreenColours() {
  // Loaded first, because the drawing below is to show the new colours.
  loadColorSettings();
  const int w = screenWidth(), h = screenHeight(), r = cellHeight();
  // Hidden for the whole redraw, so that the pointer is not mixed up with the drawing beneath it.
  hideMouse();
  videoResetClip();
  drawScrollBar(0, h - r - 15, w - 17, h - r - 15, kMonoScreenColor);
  drawScrollBar(w - 15, r, w - 15, h - r - 15, kMonoScreenColor);
  updateScrollThumbs();
  // This draws the menu bar again, so the document title is shown after it.
  buildMenus();
  showDocumentTitle(documentState().titlePath[0] != 0 ? documentState().titlePath : kUntitledName);
  redrawWorkspace();
  showMouse();
}

void showDocumentTitle(const char* path) {
  const std::string text = path != nullptr ? path : "";
  // A text under 11 characters is shown whole, for instance C:\A.IKT, while C:\WORK\PLAN.IKT is
  // cut to PLAN.IKT. A longer text without a backslash stays whole, and null counts as empty.
  if (text.size() < 11) {
    showDocumentName(text.c_str());
    return;
  }
  const std::size_t slash = text.rfind('\\');
  showDocumentName(text.substr(slash == std::string::npos ? 0 : slash + 1).c_str());
}
