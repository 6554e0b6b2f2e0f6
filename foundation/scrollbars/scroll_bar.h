// Scroll bars: a bar with its two arrow boxes and its track, the six hit rectangles of the bars drawn
// last, and the thumb (position 1..100; below 1 no thumb is shown) drawn, moved and followed on a track.
//
// The slot table holds the parts of the bars drawn last: slot s becomes hit region s + 1 of the region
// list that registerScrollBarParts fills.
//   slot 0 / region 1  down arrow of the vertical bar     slot 3 / region 4  left arrow of the horizontal bar
//   slot 1 / region 2  up arrow of the vertical bar       slot 4 / region 5  right arrow of the horizontal bar
//   slot 2 / region 3  track of the vertical bar          slot 5 / region 6  track of the horizontal bar
//
// What this module keeps true:
//  1. A thumb lies inside its track, also when the track is shorter than a thumb.
//  2. A position from a drag is 1..98 or 100; 99 never occurs.
//  3. Drawing a thumb hides the pointer and leaves the caller's clip rectangle and colour as they were.
#pragma once

#include <cstdint>

#include "foundation/input/devices.h"
#include "foundation/input/events.h"
#include "foundation/memory/memory_manager.h"

inline constexpr int kScrollBarSlots = 6;

inline constexpr int kRegionDownArrow = 1;
inline constexpr int kRegionUpArrow = 2;
inline constexpr int kRegionVerticalTrack = 3;
inline constexpr int kRegionLeftArrow = 4;
inline constexpr int kRegionRightArrow = 5;
inline constexpr int kRegionHorizontalTrack = 6;

// Results of trackScrollThumb for a press beside the horizontal thumb.
inline constexpr int kThumbPageLeft = -4;
inline constexpr int kThumbPageRight = -5;

inline constexpr std::uint8_t kTrackPattern[8] = {0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33};

struct ScrollBarPart {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // screen pixels, inclusive
  bool set = false;
};

struct PixelBox {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// A vertical bar (16 pixels wide, y1..y2) when x1 = x2, else a horizontal bar (16 pixels high, x1..x2).
void drawScrollBar(int x1, int y1, int x2, int y2, std::uint16_t frameColour);
void clearScrollBarParts();
void setScrollBarPart(int slot, int x1, int y1, int x2, int y2);
const ScrollBarPart& scrollBarPart(int slot);
// Appends the six slots, in slot order, to `list`: set slots enabled, unset ones disabled.
void registerScrollBarParts(Handle list);

// The thumb on track region `n` (3 vertical, 6 horizontal) of `list` at `position`; position 0 gives the
// whole track. False when the list has no such region.
bool scrollThumbRect(Handle list, int n, PixelBox* out, int position);
void drawScrollThumb(Handle list, int n, int oldPosition, int newPosition);
// Called with the press on a track. Beside the vertical thumb it queues PgUp (above) or PgDn (below) and
// returns 0; beside the horizontal thumb it returns -4 (left) or -5 (right). On the thumb it follows the
// pointer while the button is held and returns the last position set (0 when the thumb never moved);
// the event that ended the drag is left in `event`.
int trackScrollThumb(Handle list, EventRecord* event, int position, int n);

// Waits `count` BIOS ticks, polling nothing.
void waitTicks(int count);
