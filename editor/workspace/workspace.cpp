/*
 * Makes room for the toolbox and rulers by moving the page view's edges, and redraws what lies
 * between them in layers. Showing or hiding a band changes its flag and the view rectangle,
 * refreshes the visible area and calls a hook for the menu check; the toggle commands then redraw
 * everything. redrawPageView paints rulers, background with grid, objects and selection marks in
 * that order. Grid steps are held in view units and derived from the document's size in twips, so
 * they are recomputed when either the size or the scale changes.
 */
#include "editor/workspace/workspace.h"

#include <algorithm>

#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/record_bytes.h"
#include "editor/objects/page_objects_view.h"
#include "editor/view/page_view.h"
#include "foundation/input/devices.h"
#include "foundation/input/events.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/services/program_services.h"
#include "foundation/tables/block_access.h"
#include "foundation/video/video_binding.h"

namespace {

WorkspaceHooks hooks;

void call(void (*slot)()) {
  if (slot) slot();
}

WorkspaceSettings& ws() { return editorState().workspace; }

// The grid dot: a small black plus sign on white.
constexpr std::uint8_t kGridDot[] = {3, 0, 3, 0, 0xBF, 0x1F, 0xBF};

}  // namespace

void setWorkspaceHooks(const WorkspaceHooks& h) { hooks = h; }

// The height is added without a test, so a second call while the toolbox is shown would push the
// view down again; toggleToolboxCommand checks the flag first.
void showToolbox() {
  ws().toolboxShown = 1;
  pageView().viewTop += ws().toolboxHeight;
  updateVisibleArea();
  call(hooks.updateToolboxCheck);
}

void hideToolbox() {
  const int cw = cellWidth(), ch = cellHeight();
  videoSetColor(7);
  videoSetFillPattern(kSolidPattern);
  videoDrawBox(kShapeFilled, 4 * cw - 1, ch + 2, 4 * cw + 579, ch + ws().toolboxHeight + 3);
  ws().toolboxShown = 0;
  pageView().viewTop -= ws().toolboxHeight;
  updateVisibleArea();
  call(hooks.updateToolboxCheck);
}

int toggleToolboxCommand() {
  if (ws().toolboxShown) {
    hideToolbox();
  } else {
    showToolbox();
  }
  redrawWorkspace();
  return 0;
}

void showRulers() {
  ws().rulersShown = 1;
  setRulersVisible(1);
  pageView().viewTop += ws().rulerHeight;
  pageView().viewLeft += ws().rulerWidth;
  updateVisibleArea();
  call(hooks.updateRulersCheck);
}

void hideRulers() {
  ws().rulersShown = 0;
  setRulersVisible(0);
  pageView().viewTop -= ws().rulerHeight;
  // The top is lowered by the ruler's height because the toolbox may also have moved it; the left
  // edge simply returns to 0, its place in initPageViewRect.
  pageView().viewLeft = 0;
  updateVisibleArea();
  call(hooks.updateRulersCheck);
}

int toggleRulersCommand() {
  if (ws().rulersShown) {
    hideRulers();
  } else {
    showRulers();
  }
  redrawWorkspace();
  return 0;
}

void redrawWorkspace() {
  if (ws().toolboxShown) call(hooks.drawToolbox);
  redrawPageView();
}

void redrawPageView() {
  std::int16_t clip[4];
  videoGetClip(clip);
  // The rulers lie outside the view rectangle, so they need the clip lifted. Objects are then
  // drawn with the clip on the view to keep them off the bands, and the caller's clip comes back
  // last.
  videoResetClip();
  if (ws().rulersShown) drawRulers(0);
  clipToView();
  clearPageView();
  redrawPageContents();
  call(hooks.showSelectionMarks);
  videoSetClip(clip[0], clip[1], clip[2], clip[3]);
}

void clearPageView() {
  const PageView& v = pageView();
  fillViewArea(v.viewLeft, v.viewTop, v.viewRight, v.viewBottom);
  updateVisibleArea();
  call(hooks.updatePageIndicator);
}

void fillViewArea(int x1, int y1, int x2, int y2) {
  // The pointer is taken off the screen while pixels under it change, and the matching showMouse
  // below must be reached.
  hideMouse();
  const std::uint16_t colour = videoGetColor();
  videoSetColor(7);
  videoSetFillPattern(kSolidPattern);
  videoDrawBox(kShapeFilled, x1, y1, x2, y2);
  const WorkspaceSettings& w = ws();
  if ((w.gridFlags & kGridShown) && w.gridStepX > 0 && w.gridStepY > 0) {
    const PageView& v = pageView();
    const int sx = v.visible.left, sy = v.visible.top;
    // Gives the first grid point past the origin, in screen pixels. With step 20, origin 50 and
    // view edge 16 it is 16 + 20 x 3 - 50 = 26, which is page x 60. The grid therefore moves with
    // the page when it scrolls.
    const int firstX = v.viewLeft + w.gridStepX * (sx / w.gridStepX + 1) - sx;
    const int firstY = v.viewTop + w.gridStepY * (sy / w.gridStepY + 1) - sy;
    // Dots left of or above the area would only be drawn again where they already are.
    const int startX = firstX + std::max(0, (x1 - 1 - firstX) / w.gridStepX) * w.gridStepX;
    const int startY = firstY + std::max(0, (y1 - 1 - firstY) / w.gridStepY) * w.gridStepY;
    for (int y = startY; y <= y2; y += w.gridStepY) {
      for (int x = startX; x <= x2; x += w.gridStepX) putMonoImage(x - 1, y - 1, kGridDot, 1);
    }
  }
  videoSetColor(colour);
  showMouse();
}

void redrawRulersIfShown() {
  if (ws().rulersShown) drawRulers(0);
}

void drawRulers(int flag) {
  // The fresh rulers hold no pointer marks: a later move of the marks must not invert the old place.
  setRulerMarkPos(0, 0);
  hideMouse();
  videoSetFillPattern(kSolidPattern);
  drawHorizontalRuler(flag);
  drawVerticalRuler(flag);
  // Only full rulers get the corner box where the two bands meet. It lies outside both rulers'
  // clips, so the clip is lifted for it.
  if (flag == 0) {
    const PageView& v = pageView();
    std::int16_t clip[4];
    videoGetClip(clip);
    videoResetClip();
    const VideoState* video = videoGetState();
    if (video && video->colorClass >= 3) {
      videoSetColor(programServices().screenColor(ScreenColor::Rulers));
      videoDrawBox(kShapeFilled, 0, v.viewTop - 16, v.viewLeft - 1, v.viewTop - 1);
    }
    videoSetColor(0);
    videoSetLineStyle(kLineStyleSolid);
    videoDrawBox(kShapeOutline, 0, v.viewTop - 16, v.viewLeft - 1, v.viewTop - 1);
    videoSetClip(clip[0], clip[1], clip[2], clip[3]);
  }
  videoSetColor(kMonoScreenColor);
  showMouse();
}

void markBoxOnRulers(int x1, int y1, int x2, int y2) {
  if (!ws().rulersShown) return;
  std::int16_t clip[4];
  videoGetClip(clip);
  // The marks belong on the bands, outside a clip set to the view.
  videoResetClip();
  xorRulerMarks(x1, y1, x2, y2);
  videoSetClip(clip[0], clip[1], clip[2], clip[3]);
}

void markSelectionOnRulers() {
  const EditorState& s = editorState();
  if (s.selectedObject == 0) return;
  const tables::BlockAccess bytes(s.selectedObject);
  if (!bytes) return;
  const std::uint8_t* record = bytes.bytes().data();
  const int x1 = doc::i16At(record, 2), y1 = doc::i16At(record, 4);
  const int x2 = doc::i16At(record, 6), y2 = doc::i16At(record, 8);
  // The stored corners may be in either order, so they are sorted before the conversion to screen
  // points.
  markBoxOnRulers(pageToScreenX(std::min(x1, x2)), pageToScreenY(std::min(y1, y2)), pageToScreenX(std::max(x1, x2)),
                  pageToScreenY(std::max(y1, y2)));
}

void storeGridSettings() {
  int size = 0;
  {
    const tables::BlockAccess header(getDocHeader());
    if (!header) return;
    std::uint8_t* bytes = header.bytes().data();
    doc::putU16(bytes, kHdrGridFlags, ws().gridFlags);
    size = doc::i16At(bytes, kHdrGridSize);
  }
  setGridStep(size);
}

void setGridStep(int twips) {
  // A grid size that is not positive (a damaged document or settings file) gives no grid.
  ws().gridStepX = twips > 0 ? twipsToViewX(twips) : 0;
  // A step of 0 turns the grid off, as both the dot drawing and the snapping test for a positive
  // step.
  ws().gridStepY = twips > 0 ? twipsToViewY(twips) : 0;
}

// The flag is saved in the document's header, so flipping it counts as a change to the document.
int snapToGridCommand() {
  ws().gridFlags ^= kGridSnap;
  call(hooks.updateSnapCheck);
  storeGridSettings();
  markModified();
  return 0;
}

int snapToGrid(int v, int step) {
  if (step <= 0) return v;
  // Adding half a step rounds to the nearest line: with step 20, 27 gives 20 and 30 gives 40.
  return step * ((v + step / 2) / step);
}

int snapScreenToGrid(int v, int step, int scroll, int edge) {
  if (step <= 0) return v;
  // Goes to page coordinates, rounds, and comes back. With step 20, origin 50 and edge 16, screen
  // 30 is page 64, which rounds to 60 and returns as 26, the place of a grid dot.
  return step * ((v + scroll - edge + step / 2) / step) - scroll + edge;
}

void drawPatternSpan(int x1, int y1, int x2, int y2, const std::uint8_t* pattern) {
  const std::uint16_t colour = programServices().screenColor(ScreenColor::ScrollBars);
  // The pattern row follows the screen row, so spans drawn separately join without a seam. The
  // extra + 8 handles a negative y1: -3 gives 5.
  const int first = ((y1 % 8) + 8) % 8;
  for (int y = y1; y <= y2; ++y) {
    // The index reaches at most 7 + 7 = 14, which is why the pattern must be stored twice.
    const std::uint8_t byte = pattern[first + (y - y1) % 8];
    videoFillBar(x1, y, x2, y, colour, static_cast<std::uint16_t>(byte << 8 | byte));
  }
}
