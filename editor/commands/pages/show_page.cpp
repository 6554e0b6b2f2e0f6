// Show Page: the page, or a pair of facing pages, drawn reduced into the page view. The video driver is
// told a coarser dot size and resolution for the drawing, so that every object and every line of frame
// text is drawn by the routines of the normal view; everything that changes is put back on leaving.
#include <algorithm>
#include <cstdio>

#include "document/file/working_copy.h"
#include "document/fonts/font_layer.h"
#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "editor/commands/pages/page_commands.h"
#include "editor/objects/page_objects_view.h"
#include "editor/resources/lyt_resources.h"
#include "editor/shell/editor_shell.h"
#include "editor/shell/messages.h"
#include "editor/state/editor_state.h"
#include "editor/text/text_entry.h"
#include "editor/toolbox/toolbox.h"
#include "editor/view/page_view.h"
#include "editor/workspace/workspace.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/input/devices.h"
#include "foundation/menus/menu_engine.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/tables/block_access.h"
#include "foundation/video/video_binding.h"

namespace {

// Width of the button strip in character cells, used both to centre the strip and to open it.
constexpr int kStripWidth = 52;

// What the overview changes and puts back.
struct SavedView {
  // 1-based, like currentPage, whereas Overview::first is 0-based.
  int page = 1;
  bool modified = false;
  std::uint16_t layers = 0, gridFlags = 0;
  int viewScale = 0;
  bool toolbox = false, rulers = false;
  int scrollX = 0, scrollY = 0;
};

// The layout worked out once on entry; of these fields stepOverview changes just first and shown,
// and it keeps first + shown within the page count.
struct Overview {
  int first = 0;   // 0-based index of the left (or only) page
  int shown = 1;   // 1 or 2 pages
  bool landscape = false;
  int pageWidth = 0, pageHeight = 0;  // twips
  int stripRow = 0, stripColumn = 0, stripMargin = 0;
};

// Writes straight into the document header without marking the document modified. If the header
// block cannot be accessed, the word stays as it was.
void setLayerWord(std::uint16_t value) {
  if (const tables::BlockAccess h(getDocHeader()); h) doc::putU16(h.bytes().data(), kHdrLayerWord, value);
}

// The driver's scale for drawing a page of `width` x `height` twips into w x h pixels.
void setReducedScale(const Overview& o, int w, int h) {
  VideoState* video = videoGetState();
  // Twips per pixel, with 1 added to the truncated quotient so that the page cannot come out wider
  // than its slot. A page 12240 twips wide in 300 pixels gives 40 + 1 = 41, which needs 298
  // pixels; the bare 40 would need 306.
  video->dotSizeX = static_cast<std::uint16_t>(o.pageWidth / w + 1);
  video->dotSizeY = static_cast<std::uint16_t>(o.pageHeight / h + 1);
  // Dots per inch of the reduced page, at 1440 twips to the inch: 1440 * 300 / 12240 gives 35. The
  // floor of 1 keeps a very small slot from giving a resolution of 0.
  video->resolutionX = static_cast<std::uint16_t>(std::max(1, static_cast<int>(1440LL * w / o.pageWidth)));
  video->resolutionY = static_cast<std::uint16_t>(std::max(1, static_cast<int>(1440LL * h / o.pageHeight)));
  loadViewScale();
  computePageExtent();
  fontClear();
  fontSetResolution(video->resolutionX, video->resolutionY);
}

// Draws one page into the pixel rectangle at x, y. The page is read from the document into the
// page objects, drawn at the reduced scale and freed again, so two slots are never loaded
// together.
void drawPageSlot(const Overview& o, int index, int x, int y, int w, int h) {
  hideMouse();
  videoResetClip();
  videoSetColor(7);
  videoSetFillPattern(kSolidPattern);
  videoDrawBox(kShapeFilled, x, y, x + w - 1, y + h - 1);
  // An index past the last page leaves a plain filled box with no outline, and the mouse must be
  // shown again before returning.
  if (index >= documentState().pageCount) {
    showMouse();
    return;
  }
  videoSetColor(0);
  videoDrawBox(kShapeOutline, x, y, x + w - 1, y + h - 1);
  showMouse();
  setReducedScale(o, w, h);
  readKARDOPage(index, 1);
  // The slot becomes the page view for the drawing.
  PageView& v = pageView();
  // A copy, not a reference: the next drawOverview lays out its slots from the view's edges, so
  // the slot's rectangle must not remain there.
  const PageView kept = v;
  // Scrolling is set to zero so that the drawing starts at the page's top left corner.
  v.visible.left = v.visible.top = 0;
  setPageViewRect(y, x, y + h - 1, x + w - 1);
  drawPageObjects();
  v = kept;
  freePageObjects();
}

// Sizes the slots, draws the page or pair and writes the status line. In a view from x 0 to 639 a
// portrait page gets (639 - 14) / 2 = 312 pixels at most, so two slots run from 5 to 316 and from
// 322 to 633.
void drawOverview(const Overview& o) {
  const PageView& v = pageView();
  // The page's size at the normal view scale: the overview never enlarges it.
  const VideoState* video = videoGetState();
  // The floor of 1 on the nominal dot size prevents a division by zero.
  const int normalWidth = o.pageWidth / std::max<int>(1, video->nominalDotSizeX);
  const int normalHeight = o.pageHeight / std::max<int>(1, video->nominalDotSizeY);
  int h = v.viewBottom - v.viewTop - o.stripMargin - 4;
  int w = v.viewRight - v.viewLeft - 14;
  // Halved even when one portrait page is shown, so the page keeps its size when the strip
  // switches between one and two pages.
  if (!o.landscape) w /= 2;
  w = std::max(1, std::min(w, normalWidth));
  h = std::max(1, std::min(h, normalHeight));
  int x = v.viewLeft + 5;
  const int y = v.viewTop + 5;
  // Pixels per twip across the page, for example 312 / 12240, about 0.025. leaveOverview sets it
  // to 1.
  editorState().reductionFactor = static_cast<float>(w) / static_cast<float>(o.pageWidth);
  // A single portrait page moves half a slot to the right, to stand about in the middle of the
  // space a pair would take.
  if (!o.landscape && o.shown == 1) x += w / 2;
  fillViewArea(v.viewLeft, v.viewTop, v.viewRight, v.viewBottom);
  for (int slot = 0; slot < o.shown; ++slot) drawPageSlot(o, o.first + slot, x + slot * (w + 5), y, w, h);
  char status[48];
  if (o.shown == 2 && o.first + 1 < documentState().pageCount) {
    std::snprintf(status, sizeof status, "Pages %d and %d.", displayedPageNumber(o.first + 1),
                  displayedPageNumber(o.first + 2));
  } else {
    std::snprintf(status, sizeof status, "Page %d", displayedPageNumber(o.first + 1));
  }
  showStatusLine(status);
}

// Runs the strip once and returns its answer. A strip that cannot be loaded or opened answers 27,
// which ends the loop in showWholePage instead of repeating it.
int runStrip(const Overview& o) {
  Handle listHandle = kNoHandle;
  DialogItemList list = getDialogResource((o.shown == 2 ? lytres::kTwoPageStrip : lytres::kOnePageStrip).id, &listHandle);
  if (list == nullptr) return 27;
  int answer = 27;
  if (openDialog(o.stripRow, o.stripColumn, kStripWidth, 1, list) == 0) {
    answer = runDialog(list, 4);
    // The strip's background is not put back: the next drawing covers it.
    closeDialog();
  }
  globalUnlockFree(listHandle);
  return answer;
}

// One step of the strip: false when it is refused (a beep, nothing changes).
bool stepOverview(Overview& o, int answer) {
  const int count = documentState().pageCount;
  switch (answer) {
    case 1:
      if (o.first == 0) return false;
      --o.first;
      return true;
    case 2:
      // Steps go by one page even when a pair is shown. With 5 pages and a pair at first = 3, 3 +
      // 2 reaches the count and the step is refused.
      if (o.first + o.shown >= count) return false;
      ++o.first;
      return true;
    case 3:
      if (o.landscape || count == 1) return false;
      if (o.shown == 1) {
        o.shown = 2;
        // On the last page the pair moves back to end there: with 5 pages, first = 4 becomes 3.
        // Returning to one page keeps the right-hand page, so first is 4 again.
        if (o.first + 1 >= count) o.first = count - 2;
      } else {
        o.shown = 1;
        ++o.first;
      }
      return true;
    default: return true;
  }
}

// Undoes the overview. The driver's scale goes back before the fonts take their resolution from
// it, and currentPage is set before the page is reloaded.
void leaveOverview(const SavedView& saved) {
  EditorState& s = editorState();
  PageView& v = s.pageView;
  v.visible.left = saved.scrollX;
  v.visible.top = saved.scrollY;
  s.reductionFactor = 1.0f;
  updateVisibleArea();
  clearPageView();
  s.workspace.gridFlags = saved.gridFlags;
  setLayerWord(saved.layers);
  videoSetViewScale(saved.viewScale);
  loadViewScale();
  computePageExtent();
  fontClear();
  if (const VideoState* video = videoGetState()) fontSetResolution(video->resolutionX, video->resolutionY);
  fontReselect();
  if (saved.toolbox) showToolbox();
  if (saved.rulers) showRulers();
  documentState().currentPage = static_cast<std::int16_t>(saved.page);
  redrawWorkspace();
  reloadCurrentPage();
  drawPageIndicator();
  showMenuPrompt();
  // Comes last so that a modified mark set by any step before it is removed too.
  if (!saved.modified) clearModified();
}

}  // namespace

int showWholePage(int page) {
  EditorState& s = editorState();
  SavedView saved;
  // Taken before editing ends and the page is written, so it tells the state on entry.
  saved.modified = isModified();
  saved.page = documentState().currentPage;
  Overview o;
  const PageView& v = pageView();
  const int ch = cellHeight();
  o.stripRow = (v.viewBottom + 1) / ch;
  // Pixels from the top of the strip's row to the bottom of the view. With 16-pixel cells and
  // viewBottom 470 the row is 471 / 16 = 29 and the margin 470 - 28 * 16 + 1 = 23.
  o.stripMargin = v.viewBottom - (o.stripRow - 1) * ch + 1;
  o.stripColumn = (videoGetState()->screenWidth / cellWidth() - kStripWidth) / 2;
  saved.layers = static_cast<std::uint16_t>(documentWord(kHdrLayerWord, 0));
  o.pageWidth = std::max(1, documentWord(kHdrPageWidth, 12240));
  o.pageHeight = std::max(1, documentWord(kHdrPageHeight, 15840));
  o.landscape = documentWord(kHdrOrientation, 0) != 0 || o.pageHeight < o.pageWidth;
  saved.viewScale = getViewScale();
  saved.gridFlags = s.workspace.gridFlags;
  endTextEditing();
  s.selectedObject = kNoHandle;
  saved.toolbox = s.workspace.toolboxShown != 0;
  saved.rulers = s.workspace.rulersShown != 0;
  // The current page must be written before its objects are freed below, or its changes would be
  // lost. A failure returns before the layer word, grid flags, toolbox and rulers are touched, so
  // leaveOverview is not needed.
  if (isPageModified() && writeCurrentPage() != 0) {
    showErrorMessage(lytres::kPageWriteFailed);
    return 4;
  }
  // The same bit that the display settings dialog sets when its element 7 is unchecked.
  setLayerWord(static_cast<std::uint16_t>(saved.layers | 0x8000));
  s.workspace.gridFlags = 0;
  if (saved.toolbox) hideToolbox();
  if (saved.rulers) hideRulers();
  saved.scrollX = v.visible.left;
  saved.scrollY = v.visible.top;
  freePageObjects();
  o.first = page - 1;
  for (;;) {
    drawOverview(o);
    int answer = runStrip(o);
    // A refused step runs the strip again without redrawing the pages; an accepted one leaves this
    // loop and goes round to drawOverview.
    while (answer >= 1 && answer <= 3 && !stepOverview(o, answer)) {
      beep();
      answer = runStrip(o);
    }
    if (answer < 1 || answer > 3) break;
  }
  leaveOverview(saved);
  return 0;
}

int showPageCommand() { return showWholePage(documentState().currentPage); }
