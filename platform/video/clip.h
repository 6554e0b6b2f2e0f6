// The one clip of every primitive: the clip rectangle of VideoState (inclusive; x2 and y2 may be the
// screen size) intersected with the surface being drawn on.
#pragma once

#include <optional>

namespace video {

struct Context;

struct Rect {
  int x1, y1, x2, y2;  // inclusive
};

// The rectangle with its corners given in any order.
Rect normalized(int x1, int y1, int x2, int y2);

// Where drawing may land now; empty (x1 > x2 or y1 > y2) when nothing may be drawn.
Rect drawableArea(const Context& context);

// The part of `rect` that may be drawn, or nothing.
std::optional<Rect> clipped(const Context& context, const Rect& rect);

inline bool contains(const Rect& r, int x, int y) { return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2; }

}  // namespace video
