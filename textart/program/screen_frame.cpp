/*
 * Lays out and draws the fixed parts of the editor's screen (toolbox, rulers, scroll bars, empty
 * page) and tells which tool cell a point falls on. layoutScreen runs first, as it fills the
 * layout and the view's edges that the drawing reads. drawScreenFrame then paints the frame, makes
 * the work-area regions on first use and goes on to the toolbox and rulers. The pressed cell and
 * the thumb positions are remembered between calls, so later changes can redraw just those parts.
 * Icons, patterns and regions are kept by handle until releaseScreenMemory.
 */
#include "textart/program/screen_frame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/icons/icon_file.h"
#include "foundation/input/devices.h"
#include "foundation/input/events.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/scrollbars/scroll_bar.h"
#include "foundation/services/program_services.h"
#include "foundation/video/video_binding.h"
#include "textart/attributes/dialog_frame.h"
#include "textart/edit/selection.h"
#include "textart/math/view_geometry.h"
#include "textart/model/effect_object.h"
#include "textart/model/object_list.h"
#include "textart/program/region_access.h"
#include "textart/render/effect_renderer.h"

// Cell k shows entry k - 1. Icon 8 is passed over, so cell 8 shows icon 9.
const std::uint8_t kToolIcons[kToolCount] = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13};

namespace {

constexpr int kHandleSize = 6;
constexpr std::uint8_t kDesk[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

ScreenLayout layout;
Handle workRegions = kNoHandle;
Handle toolRegions = kNoHandle;
IconFile icons;
Handle patterns = kNoHandle;
// The cell drawn as pressed, from 1 to kToolCount, or -1 for none.
int pressed = -1;
struct Thumbs {
  int vertical, horizontal;
};
// Real positions run from 1 to 100, so 0 means no thumb is drawn yet and the next
// updateScrollThumbs draws both.
Thumbs thumbs{0, 0};

// 1..100 for a scroll origin within the part of the page that does not fit the view.
int thumbPosition(int origin, int pageTwips, int visibleTwips) {
  const int range = pageTwips - visibleTwips;
  if (range <= 0) return 1;
  return std::clamp(1 + origin * 99 / range, 1, 100);
}

void fillBox(int x1, int y1, int x2, int y2, std::uint16_t colour, const std::uint8_t* pattern = kSolidFill) {
  // Crossed edges draw nothing, so callers may pass boxes whose clamped sides have passed each
  // other.
  if (x1 <= x2 && y1 <= y2) fillPixelBox(x1, y1, x2, y2, colour, pattern);
}

// Mono icons through the program's one-plane image put, in ink 0.
void putMonoIcon(int x, int y, const void* image, std::uint16_t mode) {
  programServices().putMonoImage(x, y, image, mode, 0);
}

// Cells are numbered from 1: cell 1 lies at the toolbox's left edge and cell 3 two pitches to its
// right.
void cellOrigin(int cell, int& x, int& y) {
  x = layout.toolboxLeft + kToolCellPitch * (cell - 1);
  y = layout.toolboxTop;
}

}  // namespace

const ScreenLayout& screenLayout() { return layout; }
Handle workAreaRegions() { return workRegions; }

void layoutScreen() {
  const VideoState* state = videoGetState();
  layout.width = state ? state->screenWidth : 640;
  layout.height = state ? state->screenHeight : 480;
  layout.cell = cellHeight();
  layout.toolboxLeft = 4 * cellWidth();
  layout.toolboxTop = layout.cell + 3;
  layout.toolboxBottom = layout.toolboxTop - 1 + kToolCellPitch;
  layout.rulerTop = layout.toolboxBottom + 2;
  ViewState& v = viewState();
  v.viewTop = static_cast<std::int16_t>(layout.rulerTop + kRulerSize);
  v.viewLeft = static_cast<std::int16_t>(kRulerSize + 8);
  v.viewRight = static_cast<std::int16_t>(layout.width - 17);
  v.viewBottom = static_cast<std::int16_t>(layout.height - layout.cell - 17);
  // The scale is replaced only by a positive dot size, so an unknown one keeps the earlier value
  // and cannot put a zero into the conversions.
  if (state && state->dotSizeX > 0) v.twipsPerPixelX = static_cast<std::int16_t>(state->dotSizeX);
  if (state && state->dotSizeY > 0) v.twipsPerPixelY = static_cast<std::int16_t>(state->dotSizeY);
  // Comes last, because the visible area follows from the edges and scale set above.
  lfUpdateVisibleArea();
}

void drawScreenFrame() {
  ClipKeeper keep;
  setFullScreenClip();
  hideMouse();
  const ViewState& v = viewState();
  const int c = layout.cell, w = layout.width, h = layout.height;
  fillBox(0, 0, w - 16, h - c - 15, kMonoScreenColor);
  const std::uint16_t frame = programServices().screenColor(ScreenColor::ScrollBars);
  clearScrollBarParts();
  drawScrollBar(w - 16, c + 1, w - 16, v.viewBottom, frame);
  drawScrollBar(0, v.viewBottom + 1, v.viewRight, v.viewBottom + 1, frame);
  // The regions are made once, though the frame may be drawn many times. Their order fixes the
  // numbers that buttonPressed tests, so the corner box has to be added after the scroll bar
  // parts.
  if (workRegions == kNoHandle) {
    workRegions = makeRegionList(kWorkAreaRegions);
    registerScrollBarParts(workRegions);
    addScreenRegion(workRegions, w - 16, v.viewBottom + 1, w - 1, v.viewBottom + 16);  // 7 the corner box
  }
  // The bars were just drawn afresh, so the remembered thumbs no longer count.
  thumbs = {0, 0};
  fillBox(w - 16, v.viewBottom + 1, w - 1, v.viewBottom + 16, 0);
  videoSetColor(0);
  videoLine(0, layout.rulerTop - 1, v.viewRight, layout.rulerTop - 1);
  videoLine(v.viewLeft - 1, layout.rulerTop, v.viewLeft - 1, v.viewBottom);
  showMouse();
  drawToolbox();
  drawRulers();
}

bool loadIcons(const char** missing) {
  icons = readIconFile("QV.ICO", "QV.ICC", missing);
  return icons.block != kNoHandle;
}

bool loadPatterns(const char** missing) {
  patterns = readPatternFile("QV.PAT");
  if (patterns == kNoHandle) *missing = "QV.PAT";
  return patterns != kNoHandle;
}

void drawIcon(int x, int y, int number) { putIcon(x, y, icons, number, kWriteModeNormal, putMonoIcon); }

// Overwrites the loaded patterns in place, so the handle stays the same. Without loaded patterns,
// or with any size but kPatternFileSize, it gives false and changes nothing.
bool replacePatterns(std::span<const std::uint8_t> bytes) {
  if (patterns == kNoHandle || bytes.size() != kPatternFileSize) return false;
  auto* block = static_cast<std::uint8_t*>(globalLock(patterns));
  if (block == nullptr) return false;
  std::memcpy(block, bytes.data(), bytes.size());
  globalUnlock(patterns);
  return true;
}

// The result points to one static buffer that the next call overwrites, so copy it before asking
// for a second pattern. Pattern 3 is bytes 24 to 31 of the block; an index out of range, or no
// loaded file, gives eight zero bytes.
const std::uint8_t* fillPattern(int index) {
  static std::uint8_t pattern[8];
  std::memset(pattern, 0, sizeof pattern);
  if (patterns == kNoHandle || index < 0 || index >= kPatternCount) return pattern;
  const auto* block = static_cast<const std::uint8_t*>(globalLock(patterns));
  if (block) std::memcpy(pattern, block + 8 * index, 8);
  globalUnlock(patterns);
  return pattern;
}

// Handles are reset as they are freed, so a second call finds nothing to free twice, and
// toolCellAt and fillPattern fall back to their empty results.
void releaseScreenMemory() {
  for (Handle* h : {&icons.block, &patterns}) {
    if (*h) globalFree(*h);
    *h = kNoHandle;
  }
  for (Handle* h : {&workRegions, &toolRegions}) {
    if (*h) dropRegionList(*h);
    *h = kNoHandle;
  }
  releaseHandleRegions();
}

void drawToolbox() {
  if (toolRegions == kNoHandle) {
    toolRegions = makeRegionList(kToolCount);
    // Regions are added in cell order so that a region's number is also its cell number, as
    // toolCellAt expects.
    for (int k = 1; k <= kToolCount; ++k) {
      int x, y;
      cellOrigin(k, x, y);
      addScreenRegion(toolRegions, x, y, x + kToolCellSize, y + kToolCellSize);
    }
  }
  ClipKeeper keep;
  setFullScreenClip();
  hideMouse();
  fillBox(0, layout.cell + 1, viewState().viewRight - 1, layout.toolboxBottom, 7);
  for (int k = 1; k <= kToolCount; ++k) {
    int x, y;
    cellOrigin(k, x, y);
    videoSetColor(0);
    videoDrawBox(kShapeOutline, x - 1, y - 1, x + kToolCellSize, y + kToolCellSize);
    fillBox(x, y, x + kToolCellSize - 1, y + kToolCellSize - 1, 0);
    drawIcon(x, y, kToolIcons[k - 1]);
    enableScreenRegion(toolRegions, k);
  }
  showMouse();
  // The cells have just been drawn in their normal look, so none counts as pressed.
  pressed = -1;
}

int toolCellAt(int x, int y) {
  if (toolRegions == kNoHandle) return 0;
  const int hit = regionAt(toolRegions, x, y);
  return hit >= 1 && hit <= kToolCount ? hit : 0;
}

void pressToolCell(int cell) {
  if (cell == pressed || cell < 1 || cell > kToolCount) return;
  // The earlier cell goes back to its normal look first, which keeps at most one cell pressed.
  releaseToolCell();
  pressed = cell;
  int x, y;
  cellOrigin(cell, x, y);
  ClipKeeper keep;
  setFullScreenClip();
  hideMouse();
  fillBox(x, y, x + kToolCellSize - 1, y + kToolCellSize - 1, 0);
  // One pixel right and down makes the cell look pushed in. The fill before it clears the strip
  // that the moved icon no longer covers.
  drawIcon(x + 1, y + 1, kToolIcons[cell - 1]);
  showMouse();
}

void releaseToolCell() {
  if (pressed < 1) return;
  int x, y;
  cellOrigin(pressed, x, y);
  ClipKeeper keep;
  setFullScreenClip();
  hideMouse();
  fillBox(x, y, x + kToolCellSize - 1, y + kToolCellSize - 1, 0);
  drawIcon(x, y, kToolIcons[pressed - 1]);
  showMouse();
  pressed = -1;
}

int pressedToolCell() { return pressed; }

// Inch marks every inch, half and quarter inches shorter, from the page's edge at the scroll origin.
void drawRulers() {
  const ViewState& v = viewState();
  // Fresh rulers hold no pointer marks: the next move of the marks must not invert the old place.
  setRulerMarkPos(0, 0);
  ClipKeeper keep;
  setFullScreenClip();
  hideMouse();
  fillBox(v.viewLeft, layout.rulerTop, v.viewRight, layout.rulerTop + kRulerSize - 1, kMonoScreenColor);
  // Blank text over the ruler row first, so that the inch numbers of an earlier origin are gone from the
  // texts of the screen too.
  const std::string blank(static_cast<std::size_t>((v.viewRight - v.viewLeft + 1) / 8), ' ');
  videoDrawText(v.viewLeft, layout.rulerTop, blank.c_str(), kModeInverse | kWriteModeNormal);
  fillBox(0, v.viewTop, v.viewLeft - 2, v.viewBottom, kMonoScreenColor);
  fillBox(0, layout.rulerTop, v.viewLeft - 2, layout.rulerTop + kRulerSize - 1, kMonoScreenColor);
  videoSetColor(0);
  const int bottom = layout.rulerTop + kRulerSize - 1;
  videoLine(v.viewLeft, bottom, v.viewRight, bottom);
  videoLine(v.viewLeft - 2, v.viewTop, v.viewLeft - 2, v.viewBottom);
  // A step is 360 twips, a quarter inch. Marks before the view are skipped, and the loop ends at
  // the first one past its edge, so it relies on x growing with quarter.
  for (int quarter = 0;; ++quarter) {
    const int x = lfPageToScreenX(lfTwipsToViewX(quarter * 360));
    if (x > v.viewRight) break;
    if (x < v.viewLeft) continue;
    const int length = quarter % 4 == 0 ? 10 : quarter % 2 == 0 ? 6 : 3;
    videoLine(x, bottom - length, x, bottom);
    // Numbers stand at whole inches, so quarter 8 is labelled 2. A label is left out when an
    // 8-pixel digit beside the mark would pass the view's right edge.
    if (quarter % 4 == 0 && x + 3 + 8 <= v.viewRight) {
      char label[16];
      std::snprintf(label, sizeof label, "%d", quarter / 4);
      videoDrawText(x + 2, layout.rulerTop, label, kModeInverse | kWriteModeNormal);
    }
  }
  for (int quarter = 0;; ++quarter) {
    const int y = lfPageToScreenY(lfTwipsToViewY(quarter * 360));
    if (y > v.viewBottom) break;
    if (y < v.viewTop) continue;
    const int length = quarter % 4 == 0 ? 10 : quarter % 2 == 0 ? 6 : 3;
    videoLine(v.viewLeft - 2 - length, y, v.viewLeft - 2, y);
  }
  showMouse();
}

void clearPageView() {
  const ViewState& v = viewState();
  fillBox(v.viewLeft, v.viewTop, v.viewRight, v.viewBottom, 0, kDesk);
  // The page is laid over the filled view, cut to the view's edges. When the page is scrolled out
  // of sight the edges cross and fillBox draws nothing.
  const int right = std::min<int>(lfPageToScreenX(lfGetPageWidth() - 1), v.viewRight);
  const int bottom = std::min<int>(lfPageToScreenY(lfGetPageHeight() - 1), v.viewBottom);
  fillBox(std::max<int>(lfPageToScreenX(0), v.viewLeft), std::max<int>(lfPageToScreenY(0), v.viewTop), right,
          bottom, kMonoScreenColor);
}

void updateScrollThumbs() {
  const ViewState& v = viewState();
  const int vertical = thumbPosition(v.originY, lfViewToTwipsY(lfGetPageHeight()), v.visibleBottom - v.originY);
  const int horizontal = thumbPosition(v.originX, lfViewToTwipsX(lfGetPageWidth()), v.visibleRight - v.originX);
  // A thumb is redrawn only when its position changed; the old position is passed along with the
  // new one.
  if (vertical != thumbs.vertical) drawScrollThumb(workRegions, kRegionVerticalTrack, thumbs.vertical, vertical);
  if (horizontal != thumbs.horizontal)
    drawScrollThumb(workRegions, kRegionHorizontalTrack, thumbs.horizontal, horizontal);
  thumbs = {vertical, horizontal};
}

int scrollThumb(int region) { return region == kRegionVerticalTrack ? thumbs.vertical : thumbs.horizontal; }

// Turns thumbPosition round: with a range of 9900, position 46 gives origin 45 * 9900 / 99 = 4500
// and position 100 gives 9900, the page's end. The visible area must be updated before the rulers
// and view are drawn from the new origin.
void scrollToThumb(int region, int position) {
  ViewState& v = viewState();
  if (region == kRegionVerticalTrack) {
    const int range = lfViewToTwipsY(lfGetPageHeight()) - (v.visibleBottom - v.originY);
    v.originY = static_cast<std::int16_t>(range > 0 ? (position - 1) * range / 99 : 0);
  } else {
    const int range = lfViewToTwipsX(lfGetPageWidth()) - (v.visibleRight - v.originX);
    v.originX = static_cast<std::int16_t>(range > 0 ? (position - 1) * range / 99 : 0);
  }
  lfUpdateVisibleArea();
  drawRulers();
  lfRedrawView();
}

void showSelectionMarks() { lfShowObjectMarks(); }
void hideSelectionMarks() { lfHideObjectMarks(); }
