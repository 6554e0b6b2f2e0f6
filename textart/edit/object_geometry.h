// The geometry of one effect object as the editing commands change it: its bounds in view units, the box
// refitted to new bounds under its angle, new bounds applied, and the object kept on the page.
//
// What holds: an object's bounds are the rectangle round its box turned by its angle; a straight line's
// baseline ends are stored turned; after keepObjectOnPage no turned corner lies off the page, and the
// placements moved with the object.
#pragma once

#include "foundation/memory/memory_manager.h"
#include "textart/math/fixed_point.h"

// A coordinate computed wide, stored in 16 bits.
inline std::int16_t s16(int v) { return static_cast<std::int16_t>(v); }

// 1 when the rectangle (view units) lies on the page: both sides at least 0 and below its size.
int isBoxOnPage(const BoxRect& view);
// 1 when the rectangle is more than 14 view units wide and high and lies on the page.
int lfIsValidObjectBox(const BoxRect& view);
BoxRect lfGetObjectBox(Handle object);
BoxRect boundsViewToTwips(const BoxRect& view);
// The box whose outline turned by `angle` fills `bounds`.
BoxRect fitBoxToBounds(const BoxRect& box, const BoxRect& bounds, int angle);
// New bounds (twips): the box refitted, a line's ends at the bounds' corners, then laid out again
// (`relayout`) or the placements moved from the old box to the new one.
void setObjectBounds(Handle object, const BoxRect& bounds, bool relayout);
// The box moved by (dx, dy).
BoxRect shiftedBox(const BoxRect& box, int dx, int dy);
// The placed characters of the array moved by (dx, dy); an unplaced one keeps its marker.
void shiftPlacements(Handle characters, int dx, int dy);
// Pushes the object inside the page (minimum size, no larger than the page, no corner off it).
void keepObjectOnPage(Handle object);
