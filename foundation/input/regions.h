// Hit regions: the clickable rectangles of dialogs, menus, list boxes and panels.
//
// A region list is a memory block: a 16-bit count, then the regions of 10 bytes each (flags, y1, y2, x1,
// x2); region n (from 1) lies at byte 2 + (n - 1) x 10. The block's length fixes how many regions it can
// hold: adding beyond that is refused, and every routine taking a region number ignores numbers outside
// 1..count. Setting the count to 0 empties a list.
#pragma once

#include <cstdint>

#include "foundation/input/devices.h"
#include "foundation/memory/memory_manager.h"

Handle createRegionList(int count);  // 0 when there is no memory
int freeRegionList(Handle list);
int addRegion(Handle list, int y1, int x1, int y2, int x2);  // its number, or -1 (no lock, list full)
void enableRegion(Handle list, int n);
void disableRegion(Handle list, int n);
// The first enabled region, in list order, that holds the point (y in the low word, x in the high word);
// 0 when none does.
int hitRegion(Handle list, std::uint32_t point);
// A dialog's click: -1 unless `mouse` is a new press of the button (code 2 while `held` is false), else
// the region it falls on as hitRegion gives it. `held` follows the button between calls, so a press
// held down acts once.
int pressedRegion(Handle list, const MouseState& mouse, bool& held);
HitRegion* regionAddress(void* lockedList, int n);  // null for a number outside 1..count
bool copyRegion(Handle list, int n, HitRegion& region);  // false: no lock, or no region n
void clickRegion(Handle list, int n);  // queues a button-down event of code 1 just inside the region
void invertRegion(Handle list, int n);
void invertRegionImage(Handle list, int n);
void setRegionImageBuffer(Handle buffer);  // the program's buffer for invertRegionImage; 0 = none

inline std::uint32_t packPoint(int y, int x) {
  return static_cast<std::uint16_t>(y) | static_cast<std::uint32_t>(static_cast<std::uint16_t>(x)) << 16;
}
