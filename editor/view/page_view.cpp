/*
 * Keeps the view's place on the page and takes the document through a change of scale. The state
 * lives in pageView(): the view rectangle on screen, and the visible area, whose top left corner
 * is the scroll origin. Right and bottom of that area are derived, so code that moves the origin
 * or the rectangle follows with updateVisibleArea. setViewScale is the main path: objects go to
 * twips, the scale switches, objects come back, then the view is recentred and redrawn. The tables
 * filled at the end let the shared modules reach these functions through pointers.
 */
#include "editor/view/page_view.h"

#include <algorithm>

#include "document/fonts/font_layer.h"
#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "editor/objects/object_geometry.h"
#include "editor/objects/page_objects_view.h"
#include "editor/workspace/workspace.h"
#include "foundation/scrollbars/view_scrolling.h"
#include "foundation/video/video_binding.h"
#include "foundation/dialogs/dialog_engine.h"

namespace {

PageViewHooks hooks;

// An empty slot is skipped. Args is deduced from both the slot and the arguments, so their types
// must match exactly; hooks that return a value are tested where they are used instead.
template <class... Args>
void call(void (*slot)(Args...), Args... args) {
  if (slot) slot(args...);
}

// Returned by reference, so an assignment moves the view. The right and bottom of the visible area
// are stale after that until updateVisibleArea runs.
int& scrollX() { return pageView().visible.left; }
int& scrollY() { return pageView().visible.top; }


}  // namespace

// With the view's left edge at 16 and the origin at 100, page x 150 lands at 150 + 16 - 100 = 66,
// and screenToPageX(66) gives 150 again.
int pageToScreenX(int x) { return x + pageView().viewLeft - scrollX(); }
int pageToScreenY(int y) { return y + pageView().viewTop - scrollY(); }
int screenToPageX(int x) { return x + scrollX() - pageView().viewLeft; }
int screenToPageY(int y) { return y + scrollY() - pageView().viewTop; }

void setPoint(std::int16_t* point, int x, int y) {
  point[0] = static_cast<std::int16_t>(x);
  point[1] = static_cast<std::int16_t>(y);
}

void setPageViewRect(int top, int left, int bottom, int right) {
  PageView& v = pageView();
  v.viewTop = top;
  v.viewLeft = left;
  v.viewBottom = bottom;
  v.viewRight = right;
  updateVisibleArea();
}

void initPageViewRect() {
  const VideoState* video = videoGetState();
  if (!video) return;
  const int r = video->cellHeight;
  // A 640 x 480 screen with cells 16 high gives top 17, left 0, bottom 447, right 624.
  setPageViewRect(r + 1, 0, video->screenHeight - r - 17, video->screenWidth - 16);
}

// Both rectangles are inclusive, hence no + 1: a view from 0 to 624 with its origin at 10 shows
// page columns 10 to 634.
void updateVisibleArea() {
  PageView& v = pageView();
  v.visible.right = v.visible.left + v.viewRight - v.viewLeft;
  v.visible.bottom = v.visible.top + v.viewBottom - v.viewTop;
}

void clipToView() {
  const PageView& v = pageView();
  videoSetClip(v.viewLeft, v.viewTop, v.viewRight, v.viewBottom);
}

// The header words are read as unsigned so that a page over 32767 twips does not turn negative.
// The results are in view units and hold for one scale only, which is why setViewScale calls this
// again.
void computePageExtent() {
  PageView& v = pageView();
  v.pageWidth = twipsToViewX(static_cast<std::uint16_t>(documentWord(kHdrPageWidth, 12240)));
  v.pageHeight = twipsToViewY(static_cast<std::uint16_t>(documentWord(kHdrPageHeight, 15840)));
}

int getPageWidth() { return pageView().pageWidth; }
int getPageHeight() { return pageView().pageHeight; }
int getViewScale() { return static_cast<int>(editorState().viewScale); }

void resetScrollOrigin() {
  scrollX() = 0;
  scrollY() = 0;
  updateVisibleArea();
}

// Every page of a document has the same size, so another page is shown from its top with the view's
// horizontal origin kept: the page does not jump sideways when the user turns it.
void scrollToPageTop() {
  const PageView& v = pageView();
  scrollY() = 0;
  // The upper bound puts the page's last column on the view's right edge: page 816, view 0 to 624
  // gives 816 - 624 - 1 = 191, and 191 + 624 = 815. The max with 0 also keeps the bounds in the
  // order std::clamp requires when the page is narrower than the view.
  scrollX() = std::clamp(scrollX(), 0, std::max(v.pageWidth - (v.viewRight - v.viewLeft) - 1, 0));
  updateVisibleArea();
}

void setPageViewHooks(const PageViewHooks& h) { hooks = h; }

void convertObjectUnits(Handle object, int toTwips) {
  if (object == 0) return;
  auto* record = static_cast<std::uint8_t*>(globalLock(object));
  if (!record) return;
  const auto type = static_cast<ObjectType>(record[kObjType]);
  if (type == ObjectType::Bitmap || type == ObjectType::PictureFile) {
    // The handle is zeroed together with the free, because a scale change converts each object
    // twice and the second pass must not free the copy again.
    if (const Handle copy = doc::u16At(record, kObjScreenCopy); copy != 0) {
      globalFree(copy);
      doc::putU16(record, kObjScreenCopy, 0);
    }
  }
  if (toTwips) {
    objectToTwips(record);
  } else {
    objectToView(record);
  }
  globalUnlock(object);
}

void convertPageObjects(int toTwips) {
  const Handle list = getPageObjectList();
  if (list == 0) return;
  // The loop visits every slot rather than stopping at a gap; convertObjectUnits ignores a 0
  // handle.
  for (int n = 0; n < kMaxPageObjects; ++n) convertObjectUnits(getPageObject(n), toTwips);
}

// A single copied object takes precedence, and the list is then not looked at.
void convertClipboardObjects(int toTwips) {
  if (hooks.clipboardObject) {
    if (const Handle single = hooks.clipboardObject(); single != 0) {
      convertObjectUnits(single, toTwips);
      return;
    }
  }
  if (!hooks.clipboardList) return;
  if (const Handle* list = hooks.clipboardList()) {
    for (; *list != 0; ++list) convertObjectUnits(*list, toTwips);
  }
}

void setViewScale(ViewScale scale, int item) {
  EditorState& s = editorState();
  if (scale == s.viewScale) return;
  FontMetrics metrics;
  fontSelect(2500, 12, 0, &metrics);
  call(hooks.clearUndo);
  if (hooks.setPageMenuMark) {
    for (int i = 1; i <= 3; ++i) hooks.setPageMenuMark(i, i == item);
  }
  call(hooks.hideEditMarks);

  // This has to run while the old scale is in force, since the boxes are still in its units.
  convertPageObjects(1);
  convertClipboardObjects(1);
  resetScrollBars();
  // The origin is carried over in twips too, so the same spot of the page stays at the corner
  // until the recentre.
  const int twipsX = viewToTwipsX(scrollX());
  const int twipsY = viewToTwipsY(scrollY());

  // From here until the conversion back below, object records hold twips; nothing in between may
  // draw or hit-test them.
  videoSetViewScale(static_cast<int>(scale));
  loadViewScale();
  s.viewScale = scale;

  scrollX() = twipsToViewX(twipsX);
  scrollY() = twipsToViewY(twipsY);
  computePageExtent();
  updateVisibleArea();

  fontClear();
  // The ruler cache compares only the measurement unit, so bitmaps of the old scale would be
  // reused if they were not freed here.
  freeRulerBitmaps();
  if (const VideoState* video = videoGetState()) fontSetResolution(video->resolutionX, video->resolutionY);
  fontReselect();
  // Grid steps are kept in view units and must be worked out again for the new scale.
  setGridStep(documentWord(kHdrGridSize, 720));
  convertPageObjects(0);
  convertClipboardObjects(0);

  // The view centres on the text cursor at its place on the new scale; the marks come back once the view is
  // drawn, since the redraw would cover them.
  int x = 0, y = 0;
  const bool cursor = hooks.cursorScreenPos && hooks.cursorScreenPos(&x, &y);
  recentreView(cursor ? x : 0, cursor ? y : 0);
  redrawPageView();
  updateScrollThumbs();
  call(hooks.restoreEditMarks);
}

int zoomInCommand() {
  setViewScale(ViewScale::Enlarged, 1);
  return 0;
}
int actualSizeCommand() {
  setViewScale(ViewScale::Normal, 2);
  return 0;
}
int zoomOutCommand() {
  setViewScale(ViewScale::Condensed, 3);
  return 0;
}

void zoomOutStep() {
  switch (editorState().viewScale) {
    case ViewScale::Normal: zoomOutCommand(); break;
    case ViewScale::Enlarged: actualSizeCommand(); break;
    case ViewScale::Condensed: beep(); break;
  }
}

void zoomInStep() {
  switch (editorState().viewScale) {
    case ViewScale::Normal: zoomInCommand(); break;
    case ViewScale::Condensed: actualSizeCommand(); break;
    case ViewScale::Enlarged: beep(); break;
  }
}

// An edited frame shifts the origin by the distance from the view's centre to the point: centre
// 312 and x 400 move it by 88. Otherwise a selected object's box is placed half an inch (720
// twips) from the top left corner, and the point is ignored. With neither, the origin is kept and
// only limited to the page.
void recentreView(int x, int y) {
  EditorState& s = editorState();
  PageView& v = s.pageView;
  if (s.editedFrame != 0) {
    const int centreX = v.viewLeft + (v.viewRight - v.viewLeft) / 2;
    const int centreY = v.viewTop + (v.viewBottom - v.viewTop) / 2;
    scrollX() += x - centreX;
    scrollY() += y - centreY;
  } else if (s.selectedObject != 0) {
    if (const auto* record = static_cast<const std::uint8_t*>(globalLock(s.selectedObject))) {
      const ObjectBox box = normalisedBox(readObjectBox(record));
      globalUnlock(s.selectedObject);
      scrollX() = box.left - twipsToViewX(720);
      scrollY() = box.top - twipsToViewY(720);
    }
  }
  scrollX() = std::max(scrollX(), 0);
  scrollY() = std::max(scrollY(), 0);
  updateVisibleArea();
  // Needs the visible area refreshed just above. With a page 1056 high and a view spanning 430, a
  // bottom of 1100 is pulled back to origin 625, whose bottom is row 1055.
  if (v.pageHeight < v.visible.bottom) {
    scrollY() = std::max(v.pageHeight - (v.viewBottom - v.viewTop) - 1, 0);
    updateVisibleArea();
  }
  if (v.pageWidth < v.visible.right) {
    scrollX() = std::max(v.pageWidth - (v.viewRight - v.viewLeft) - 1, 0);
    updateVisibleArea();
  }
}

namespace {

ViewArea* visibleArea() { return &pageView().visible; }

// Takes page coordinates and stores screen ones, in the order top, left, bottom, right. fullRedraw
// is 0 only during the call, so later redraws are full again.
void redrawPageStrip(int left, int top, int right, int bottom) {
  RedrawState& r = editorState().redraw;
  r.redrawRect = {pageToScreenY(top), pageToScreenX(left), pageToScreenY(bottom), pageToScreenX(right)};
  r.fullRedraw = 0;
  redrawPageContents();
  r.fullRedraw = 1;
}

bool workArea(int* x1, int* y1, int* x2, int* y2) {
  const PageView& v = pageView();
  *x1 = v.viewLeft;
  *y1 = v.viewTop;
  *x2 = v.viewRight;
  *y2 = v.viewBottom;
  return true;
}

// The two callers expect different argument orders; passing left before top maps them onto
// workArea's x1, y1, x2, y2.
bool workAreaTLBR(int* top, int* left, int* bottom, int* right) { return workArea(left, top, right, bottom); }

int horizontalPageStep() {
  switch (editorState().viewScale) {
    case ViewScale::Enlarged: return 8;
    case ViewScale::Condensed: return 32;
    default: return 16;
  }
}

Handle scrollBarRegions() { return editorState().workAreaRegions; }

void drawRulersService() { redrawRulersIfShown(); }

// The rectangle is filled in even when the result is false, which tells the caller that it is
// empty.
bool pageViewRect(PageViewRect* rect) {
  const PageView& v = pageView();
  *rect = {v.viewTop, v.viewLeft, v.viewBottom, v.viewRight};
  return v.viewRight > v.viewLeft && v.viewBottom > v.viewTop;
}

// Adapts the five-argument slot to putMonoImage, which has no use for the last one.
void putMonoImageService(int x, int y, const void* image, std::uint16_t mode, std::uint16_t) {
  putMonoImage(x, y, image, mode);
}

}  // namespace

void fillPageViewServices(ProgramServices& services) {
  services.workArea = workAreaTLBR;
  services.getPageWidth = getPageWidth;
  services.getPageHeight = getPageHeight;
  services.redrawView = redrawPageView;
  services.updateVisibleArea = updateVisibleArea;
  services.drawRulers = drawRulersService;
  services.pageToScreenX = pageToScreenX;
  services.pageToScreenY = pageToScreenY;
  services.clipToView = clipToView;
  services.putMonoImage = putMonoImageService;
  services.redrawWorkspace = redrawWorkspace;
}

ScrollViewServices pageViewScrollServices() {
  ScrollViewServices s;
  s.visibleArea = visibleArea;
  s.pageWidth = getPageWidth;
  s.pageHeight = getPageHeight;
  s.updateVisibleArea = updateVisibleArea;
  s.redrawView = redrawPageView;
  s.redrawRulersIfShown = redrawRulersIfShown;
  s.pageToScreenX = pageToScreenX;
  s.pageToScreenY = pageToScreenY;
  s.fillViewArea = fillViewArea;
  // The scroll module gets the strip version, which redraws just the part a scroll uncovers.
  s.redrawPageContents = redrawPageStrip;
  s.workArea = workArea;
  s.scrollBarRegions = scrollBarRegions;
  s.horizontalPageStep = horizontalPageStep;
  return s;
}

InputServices pageViewInputServices() {
  InputServices s;
  s.pageViewRect = pageViewRect;
  return s;
}
