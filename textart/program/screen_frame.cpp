#include "textart/program/screen_frame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/input/devices.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/scrollbars/scroll_bar.h"
#include "foundation/services/program_services.h"
#include "foundation/video/video_binding.h"
#include "platform/dos/stream.h"
#include "textart/math/view_geometry.h"
#include "textart/model/effect_object.h"
#include "textart/model/object_list.h"
#include "textart/program/region_access.h"
#include "textart/render/effect_renderer.h"

const std::uint8_t kToolIcons[kToolCount] = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13};

namespace {

constexpr int kMonoIconBytes = 128;
constexpr int kColourIconBytes = 512;
constexpr int kPatternFileBytes = 256;
constexpr int kHandleSize = 6;
constexpr std::uint8_t kSolid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr std::uint8_t kDesk[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

ScreenLayout layout;
Handle workRegions = kNoHandle;
Handle toolRegions = kNoHandle;
Handle icons = kNoHandle;
int iconsLoaded = 0;
bool colourIcons = false;
Handle patterns = kNoHandle;
int pressed = -1;
bool marksShown = false;
struct Thumbs {
  int vertical, horizontal;
};
Thumbs thumbs{0, 0};

// 1..100 for a scroll origin within the part of the page that does not fit the view.
int thumbPosition(int origin, int pageTwips, int visibleTwips) {
  const int range = pageTwips - visibleTwips;
  if (range <= 0) return 1;
  return std::clamp(1 + origin * 99 / range, 1, 100);
}

void fillBox(int x1, int y1, int x2, int y2, std::uint16_t colour, const std::uint8_t* pattern = kSolid) {
  if (x1 > x2 || y1 > y2) return;
  const std::uint16_t kept = videoGetColor();
  videoSetColor(colour);
  videoSetFillPattern(pattern);
  videoDrawBox(kShapeFilled, x1, y1, x2, y2);
  videoSetFillPattern(nullptr);
  videoSetColor(kept);
}

// Reads a whole program-folder file into a new handle; 0 when it cannot be read or is not `size` bytes
// (size 0: any length).
Handle readProgramFile(const char* name, std::uint32_t size, std::uint32_t* length) {
  const std::string path = std::string(programServices().programFolder()) + name;
  std::FILE* file = dos::openStream(path, "rb");
  if (file == nullptr) return kNoHandle;
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(file);
  if (size != 0 && bytes.size() != size) return kNoHandle;
  if (bytes.empty()) return kNoHandle;
  const Handle h = globalAlloc(0, static_cast<std::uint32_t>(bytes.size()));
  void* p = h ? globalLock(h) : nullptr;
  if (p == nullptr) programServices().fatalOutOfMemory();
  std::memcpy(p, bytes.data(), bytes.size());
  globalUnlock(h);
  if (length) *length = static_cast<std::uint32_t>(bytes.size());
  return h;
}

void drawIcon(int x, int y, int number) {
  if (icons == kNoHandle || number < 1 || number > iconsLoaded) return;
  const auto* block = static_cast<const std::uint8_t*>(globalLock(icons));
  if (block == nullptr) return;
  const int size = colourIcons ? kColourIconBytes : kMonoIconBytes;
  std::vector<std::uint8_t> image(4 + static_cast<std::size_t>(size));
  image[0] = 32;
  image[2] = 32;
  std::memcpy(image.data() + 4, block + 2 + static_cast<std::size_t>(number - 1) * size, static_cast<std::size_t>(size));
  globalUnlock(icons);
  if (colourIcons) videoPutImage(x, y, image.data(), kWriteModeNormal);
  else programServices().putMonoImage(x, y, image.data(), kWriteModeNormal, 0);
}

void cellOrigin(int cell, int& x, int& y) {
  x = layout.toolboxLeft + kToolCellPitch * (cell - 1);
  y = layout.toolboxTop;
}

// The handle squares at the corners and side middles of the selected object's bounds, in screen pixels.
void xorSelectionMarks() {
  const Handle selected = selection().handle;
  if (selected == kNoHandle) return;
  BoxRect bounds;
  {
    LockedObject locked(selected);
    if (!locked) return;
    bounds = locked.record().bounds();
  }
  const int x1 = lfPageToScreenX(lfTwipsToViewX(bounds.left)), y1 = lfPageToScreenY(lfTwipsToViewY(bounds.top));
  const int x2 = lfPageToScreenX(lfTwipsToViewX(bounds.right)), y2 = lfPageToScreenY(lfTwipsToViewY(bounds.bottom));
  const ViewState& v = viewState();
  ClipKeeper keep;
  videoSetClip(v.viewLeft, v.viewTop, v.viewRight, v.viewBottom);
  videoSetWriteMode(kWriteModeXor);
  const int xs[3] = {x1, (x1 + x2) / 2, x2}, ys[3] = {y1, (y1 + y2) / 2, y2};
  // Each handle once, also where a flat box puts several on one spot (exclusive-or would undo them).
  std::vector<std::pair<int, int>> handles;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const std::pair<int, int> at{xs[i], ys[j]};
      if ((i != 1 || j != 1) && std::find(handles.begin(), handles.end(), at) == handles.end()) handles.push_back(at);
    }
  hideMouse();
  for (const auto& [hx, hy] : handles) {
    const int x = hx - kHandleSize / 2, y = hy - kHandleSize / 2;
    for (int r = 0; r < kHandleSize; ++r) videoXorLine(x, y + r, x + kHandleSize - 1, y + r);
  }
  showMouse();
  videoSetWriteMode(kWriteModeNormal);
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
  if (state && state->dotSizeX > 0) v.twipsPerPixelX = static_cast<std::int16_t>(state->dotSizeX);
  if (state && state->dotSizeY > 0) v.twipsPerPixelY = static_cast<std::int16_t>(state->dotSizeY);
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
  if (workRegions == kNoHandle) {
    workRegions = makeRegionList(kWorkAreaRegions);
    registerScrollBarParts(workRegions);
    addScreenRegion(workRegions, w - 16, v.viewBottom + 1, w - 1, v.viewBottom + 16);  // 7 the corner box
  }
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
  const VideoState* state = videoGetState();
  std::uint32_t length = 0;
  colourIcons = state && state->colorClass > 2;
  icons = colourIcons ? readProgramFile("QV.ICC", 0, &length) : kNoHandle;
  if (icons == kNoHandle) {
    colourIcons = false;
    icons = readProgramFile("QV.ICO", 0, &length);
  }
  if (icons == kNoHandle) {
    *missing = "QV.ICO";
    return false;
  }
  const auto* block = static_cast<const std::uint8_t*>(globalLock(icons));
  const int count = block[0] | block[1] << 8;
  globalUnlock(icons);
  const int size = colourIcons ? kColourIconBytes : kMonoIconBytes;
  iconsLoaded = std::min<int>(count, static_cast<int>((length - 2) / size));
  return true;
}

bool loadPatterns(const char** missing) {
  patterns = readProgramFile("QV.PAT", kPatternFileBytes, nullptr);
  if (patterns == kNoHandle) *missing = "QV.PAT";
  return patterns != kNoHandle;
}

int iconCount() { return iconsLoaded; }

const std::uint8_t* fillPattern(int index) {
  static std::uint8_t pattern[8];
  std::memset(pattern, 0, sizeof pattern);
  if (patterns == kNoHandle || index < 0 || index > 31) return pattern;
  const auto* block = static_cast<const std::uint8_t*>(globalLock(patterns));
  if (block) std::memcpy(pattern, block + 8 * index, 8);
  globalUnlock(patterns);
  return pattern;
}

void releaseScreenMemory() {
  for (Handle* h : {&icons, &patterns}) {
    if (*h) globalFree(*h);
    *h = kNoHandle;
  }
  for (Handle* h : {&workRegions, &toolRegions}) {
    if (*h) dropRegionList(*h);
    *h = kNoHandle;
  }
}

void drawToolbox() {
  if (toolRegions == kNoHandle) {
    toolRegions = makeRegionList(kToolCount);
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
  pressed = -1;
}

int toolCellAt(int x, int y) {
  if (toolRegions == kNoHandle) return 0;
  const int hit = regionAt(toolRegions, x, y);
  return hit >= 1 && hit <= kToolCount ? hit : 0;
}

void pressToolCell(int cell) {
  if (cell == pressed || cell < 1 || cell > kToolCount) return;
  releaseToolCell();
  pressed = cell;
  int x, y;
  cellOrigin(cell, x, y);
  ClipKeeper keep;
  setFullScreenClip();
  hideMouse();
  fillBox(x, y, x + kToolCellSize - 1, y + kToolCellSize - 1, 0);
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
  for (int quarter = 0;; ++quarter) {
    const int x = lfPageToScreenX(lfTwipsToViewX(quarter * 360));
    if (x > v.viewRight) break;
    if (x < v.viewLeft) continue;
    const int length = quarter % 4 == 0 ? 10 : quarter % 2 == 0 ? 6 : 3;
    videoLine(x, bottom - length, x, bottom);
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
  const int right = std::min<int>(lfPageToScreenX(lfGetPageWidth() - 1), v.viewRight);
  const int bottom = std::min<int>(lfPageToScreenY(lfGetPageHeight() - 1), v.viewBottom);
  fillBox(std::max<int>(lfPageToScreenX(0), v.viewLeft), std::max<int>(lfPageToScreenY(0), v.viewTop), right,
          bottom, kMonoScreenColor);
}

void updateScrollThumbs() {
  const ViewState& v = viewState();
  const int vertical = thumbPosition(v.originY, lfViewToTwipsY(lfGetPageHeight()), v.visibleBottom - v.originY);
  const int horizontal = thumbPosition(v.originX, lfViewToTwipsX(lfGetPageWidth()), v.visibleRight - v.originX);
  if (vertical != thumbs.vertical) drawScrollThumb(workRegions, kRegionVerticalTrack, thumbs.vertical, vertical);
  if (horizontal != thumbs.horizontal)
    drawScrollThumb(workRegions, kRegionHorizontalTrack, thumbs.horizontal, horizontal);
  thumbs = {vertical, horizontal};
}

int scrollThumb(int region) { return region == kRegionVerticalTrack ? thumbs.vertical : thumbs.horizontal; }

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

void showSelectionMarks() {
  if (marksShown || selection().handle == kNoHandle) return;
  xorSelectionMarks();
  marksShown = true;
}

void hideSelectionMarks() {
  if (!marksShown) return;
  xorSelectionMarks();
  marksShown = false;
}
