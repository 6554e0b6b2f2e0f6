#include "foundation/scrollbars/scroll_bar.h"

#include <algorithm>

#include "foundation/input/regions.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/services/program_services.h"
#include "foundation/video/video_binding.h"

namespace {

constexpr std::uint8_t kSolidPattern[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr int kBarThickness = 16;
constexpr int kPgUp = 0x4900;
constexpr int kPgDn = 0x5100;

// The arrow outline as (along, across) offsets from the bar's end.
constexpr int kArrow[][2] = {{1, 8}, {8, 1}, {8, 6}, {14, 6}, {14, 11}, {8, 11}, {8, 15}, {1, 8}};

ScrollBarPart slots[kScrollBarSlots];

std::uint16_t scrollBarColour() { return programServices().screenColor(ScreenColor::ScrollBars); }

int colourClass() {
  const VideoState* state = videoGetState();
  return state ? state->colorClass : 0;
}

void fillBox(int x1, int y1, int x2, int y2, std::uint16_t colour, const std::uint8_t* pattern) {
  videoSetColor(colour);
  videoSetFillPattern(pattern);
  videoDrawBox(kShapeFilled, x1, y1, x2, y2);
}

void outlineBox(int x1, int y1, int x2, int y2, std::uint16_t colour) {
  videoSetColor(colour);
  videoDrawBox(kShapeOutline, x1, y1, x2, y2);
}

template <class Point>
void drawArrow(Point point) {
  auto [x, y] = point(kArrow[0][0], kArrow[0][1]);
  videoMoveTo(x, y);
  for (const auto& p : kArrow) {
    auto [px, py] = point(p[0], p[1]);
    videoLineTo(px, py);
  }
}

}  // namespace

void drawScrollBar(int x1, int y1, int x2, int y2, std::uint16_t frameColour) {
  const std::uint16_t kept = videoGetColor();
  const bool colour = isColourDisplay();
  videoSetLineStyle(kLineStyleSolid);
  if (x1 != x2) {
    const int bottom = y1 + kBarThickness - 1;
    fillBox(x1 + 1, y1 + 1, x2 - 1, bottom - 1, 0, kSolidPattern);
    if (colour) fillBox(x1 + 16, y1 + 1, x2 - 15, bottom - 1, scrollBarColour(), kTrackPattern);
    outlineBox(x1, y1, x2, bottom, frameColour);
    videoSetColor(kMonoScreenColor);
    videoLine(x1 + 16, y1, x1 + 16, bottom);
    setScrollBarPart(3, x1, y1, x1 + 16, bottom);
    videoLine(x2 - 16, y1, x2 - 16, bottom);
    setScrollBarPart(4, x2 - 16, y1, x2, bottom);
    if (colourClass() == 2) fillBox(x1 + 17, y1 + 1, x2 - 17, bottom - 1, scrollBarColour(), kTrackPattern);
    setScrollBarPart(5, x1 + 17, y1 + 1, x2 - 17, bottom - 1);
    videoSetColor(kMonoScreenColor);
    drawArrow([&](int dx, int dy) { return std::pair{x1 + dx, y1 + dy}; });
    drawArrow([&](int dx, int dy) { return std::pair{x2 - dx, y1 + dy}; });
  } else {
    const int right = x1 + kBarThickness - 1;
    fillBox(x1 + 1, y1 + 1, right - 1, y2 - 1, 0, kSolidPattern);
    if (colour) fillBox(x1 + 1, y1 + 16, right - 1, y2 - 16, scrollBarColour(), kTrackPattern);
    outlineBox(x1, y1, right, y2, frameColour);
    videoSetColor(kMonoScreenColor);
    videoLine(x1, y1 + 16, right, y1 + 16);
    setScrollBarPart(1, x1, y1, right, y1 + 16);
    videoLine(x1, y2 - 16, right, y2 - 16);
    setScrollBarPart(0, x1, y2 - 16, right, y2);
    if (colourClass() == 2) fillBox(x1 + 1, y1 + 17, right - 1, y2 - 17, scrollBarColour(), kTrackPattern);
    setScrollBarPart(2, x1 + 1, y1 + 17, right - 1, y2 - 17);
    videoSetColor(kMonoScreenColor);
    drawArrow([&](int dx, int dy) { return std::pair{right - dy, y1 + dx}; });
    drawArrow([&](int dx, int dy) { return std::pair{x1 + dy, y2 - dx}; });
  }
  videoSetColor(kept);
}

void clearScrollBarParts() {
  for (ScrollBarPart& slot : slots) slot.set = false;
}

void setScrollBarPart(int slot, int x1, int y1, int x2, int y2) {
  if (slot < 0 || slot >= kScrollBarSlots) return;
  slots[slot] = {x1, y1, x2, y2, true};
}

const ScrollBarPart& scrollBarPart(int slot) { return slots[std::clamp(slot, 0, kScrollBarSlots - 1)]; }

void registerScrollBarParts(Handle list) {
  for (const ScrollBarPart& slot : slots) {
    const int n = addRegion(list, slot.y1, slot.x1, slot.y2, slot.x2);
    if (n > 0 && !slot.set) disableRegion(list, n);
  }
}

bool scrollThumbRect(Handle list, int n, PixelBox* out, int position) {
  HitRegion track;
  if (!copyRegion(list, n, track)) return false;
  *out = {track.x1, track.y1, track.x2, track.y2};
  if (position == 0) return true;
  const bool vertical = n == kRegionVerticalTrack;
  const int lo = vertical ? track.y1 : track.x1;
  const int hi = vertical ? track.y2 : track.x2;
  const int half = vertical ? cellHeight() / 2 : cellWidth();
  const int offset = static_cast<int>(static_cast<std::int32_t>(hi - lo) * position / 100);
  int start = lo + offset - half, end = lo + offset + half;
  if (start < lo) {
    start = lo;
    end = lo + 2 * half;
  }
  if (end > hi) {
    end = hi;
    start = std::max(hi - 2 * half, lo);  // a track shorter than a thumb is all thumb
  }
  if (vertical) {
    out->y1 = start;
    out->y2 = end;
  } else {
    out->x1 = start;
    out->x2 = end;
  }
  return true;
}

void drawScrollThumb(Handle list, int n, int oldPosition, int newPosition) {
  PixelBox before, after;
  if (!scrollThumbRect(list, n, &before, oldPosition) || !scrollThumbRect(list, n, &after, newPosition)) return;
  ClipKeeper clip;
  setFullScreenClip();
  const std::uint16_t kept = videoGetColor();
  const bool colour = isColourDisplay();
  hideMouse();
  const bool moves = n == kRegionVerticalTrack ? before.y1 != after.y1 : before.x1 != after.x1;
  if (oldPosition >= 1 && (newPosition < 1 || moves)) {
    if (colour) fillBox(before.x1, before.y1, before.x2, before.y2, 0, kSolidPattern);
    fillBox(before.x1, before.y1, before.x2, before.y2, scrollBarColour(), kTrackPattern);
  }
  if (newPosition >= 1 && (oldPosition < 1 || moves)) {
    fillBox(after.x1, after.y1, after.x2, after.y2, scrollBarColour(), kSolidPattern);
    videoSetLineStyle(kLineStyleSolid);
    outlineBox(after.x1, after.y1, after.x2, after.y2, colour ? kMonoScreenColor : 0);
  }
  showMouse();
  videoSetColor(kept);
}

int trackScrollThumb(Handle list, EventRecord* event, int position, int n) {
  PixelBox thumb, track;
  if (!scrollThumbRect(list, n, &thumb, position) || !scrollThumbRect(list, n, &track, 0)) return 0;
  const bool vertical = n == kRegionVerticalTrack;
  const int at = vertical ? event->y : event->x;
  const int thumbLo = vertical ? thumb.y1 : thumb.x1, thumbHi = vertical ? thumb.y2 : thumb.x2;
  if (at < thumbLo) {
    if (!vertical) return kThumbPageLeft;
    queueEvent(kEventKey, kPgUp, 0, 0, 0);
    return 0;
  }
  if (at > thumbHi) {
    if (!vertical) return kThumbPageRight;
    queueEvent(kEventKey, kPgDn, 0, 0, 0);
    return 0;
  }
  const int lo = vertical ? track.y1 : track.x1, hi = vertical ? track.y2 : track.x2;
  const int mouse = isMousePresent();
  int shown = position, result = 0;
  for (;;) {
    pollInput(mouse);
    if (!getEvent(event) || event->type != kEventButtonDown) return result;
    const int along = std::clamp(vertical ? static_cast<int>(event->y) : static_cast<int>(event->x), lo, hi);
    int p = (along - lo) * 100 / (hi - lo + 1);
    if (p < 1) p = 1;
    if (p > 98) p = 100;
    drawScrollThumb(list, n, shown, p);
    shown = result = p;
  }
}

void waitTicks(int count) {
  std::uint32_t start = 0, now = 0;
  getTicks(&start);
  do {
    getTicks(&now);
  } while (now - start < static_cast<std::uint32_t>(count));
}
