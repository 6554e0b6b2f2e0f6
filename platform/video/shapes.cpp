// Boxes, ellipses and quarter arcs (outlined, or filled with the fill pattern when there is one), the bar
// with its own colour and row mask, and the span of the current colour and pattern.
#include <algorithm>
#include <cmath>

#include "platform/video/context.h"

namespace video {
namespace {

using Wide = unsigned __int128;

void fillRect(Context& context, const Rect& rect, const Paint& paint, WriteMode mode) {
  const auto r = clipped(context, rect);
  if (!r) return;
  for (int y = r->y1; y <= r->y2; ++y) fillRow(context.surface, y, r->x1, r->x2, paint, mode);
  if (mode == WriteMode::Replace) forgetShadowText(context, *r);
}

Paint currentPaint(const Context& context) {
  return paintOf(context.surface, context.state.color, context.state.pattern);
}

// The ellipse inscribed in a box, row by row. Pixel (x, y) belongs to it when its centre lies inside the
// ellipse whose axes are the box's width and height: with u = 2x - (x1 + x2) and v = 2y - (y1 + y2),
// u^2 / w^2 + v^2 / h^2 <= 1. Every row keeps at least its centre pixels, so thin shapes stay joined.
struct EllipseRows {
  Rect box;
  std::int64_t w, h;

  explicit EllipseRows(const Rect& r) : box(r), w(r.x2 - r.x1 + 1), h(r.y2 - r.y1 + 1) {}

  // Leftmost and rightmost pixel of row y (inside the box).
  std::pair<int, int> extent(int y) const {
    const std::int64_t v = 2 * std::int64_t{y} - box.y1 - box.y2;
    const Wide limit = Wide(w * w) * Wide(h * h - v * v);  // u^2 * h^2 <= limit
    auto fits = [&](std::int64_t u) { return Wide(u * u) * Wide(h * h) <= limit; };
    std::int64_t u = static_cast<std::int64_t>(static_cast<double>(w) *
                                               std::sqrt(static_cast<double>(h * h - v * v)) / static_cast<double>(h));
    while (fits(u + 1)) ++u;
    while (u > 0 && !fits(u)) --u;
    const std::int64_t parity = (w - 1) & 1;  // u has the parity of x1 + x2
    if ((u & 1) != parity) --u;
    u = std::max(u, parity);
    const std::int64_t centre2 = std::int64_t{box.x1} + box.x2;
    return {static_cast<int>((centre2 - u) / 2), static_cast<int>((centre2 + u) / 2)};
  }
};

// Quarter bits: 1 upper right, 2 upper left, 4 lower left, 8 lower right.
constexpr int kUpperRight = 1, kUpperLeft = 2, kLowerLeft = 4, kLowerRight = 8;

// Draws the chosen quarters of the ellipse in `box`: filled with the current pattern when there is one,
// else the outline in the current colour and line style.
void drawEllipseQuarters(Context& context, const Rect& box, int quarters, WriteMode mode) {
  const Rect area = drawableArea(context);
  const int top = std::max(box.y1, area.y1), bottom = std::min(box.y2, area.y2);
  if (top > bottom || box.x2 < area.x1 || box.x1 > area.x2 || (quarters & 15) == 0) return;

  const EllipseRows ellipse(box);
  const std::int64_t centreX2 = std::int64_t{box.x1} + box.x2, centreY2 = std::int64_t{box.y1} + box.y2;
  const int leftHalfEnd = static_cast<int>(centreX2 >> 1);            // last column with 2x <= centre
  const int rightHalfStart = static_cast<int>((centreX2 + 1) >> 1);   // first column with 2x >= centre
  const bool filled = context.state.pattern != nullptr;
  const Paint paint = filled ? currentPaint(context) : Paint{inkOf(context.surface, context.state.color),
                                                              inkOf(context.surface, context.state.color), nullptr};
  int styleIndex = 0;

  auto emit = [&](int y, int from, int to, bool left, bool right) {
    if (!left && !right) return;
    if (!right) to = std::min(to, leftHalfEnd);
    if (!left) from = std::max(from, rightHalfStart);
    const bool solid = filled || lineStyleIsSolid(context.state);
    if (solid) {
      from = std::max(from, area.x1);
      to = std::min(to, area.x2);
      if (from <= to) fillRow(context.surface, y, from, to, paint, mode);
      return;
    }
    for (int x = from; x <= to; ++x, ++styleIndex)
      if (x >= area.x1 && x <= area.x2 && styleAllows(context.state, styleIndex))
        writePixel(context.surface, x, y, paint.ink, mode);
  };

  for (int y = top; y <= bottom; ++y) {
    const bool upper = 2 * std::int64_t{y} <= centreY2, lower = 2 * std::int64_t{y} >= centreY2;
    const bool left = (upper && (quarters & kUpperLeft)) || (lower && (quarters & kLowerLeft));
    const bool right = (upper && (quarters & kUpperRight)) || (lower && (quarters & kLowerRight));
    const auto [l, r] = ellipse.extent(y);
    if (filled || y == box.y1 || y == box.y2) {
      emit(y, l, r, left, right);
      continue;
    }
    // Outline pixels are those without a neighbour of the shape above, below, left or right.
    const auto [aboveL, aboveR] = ellipse.extent(y - 1);
    const auto [belowL, belowR] = ellipse.extent(y + 1);
    const int innerL = std::max({l + 1, aboveL, belowL}), innerR = std::min({r - 1, aboveR, belowR});
    if (innerL > innerR) {
      emit(y, l, r, left, right);
      continue;
    }
    emit(y, l, innerL - 1, left, right);
    emit(y, innerR + 1, r, left, right);
  }
}

}  // namespace

std::uintptr_t drawBox(Context& context, void* block) {
  const VideoParamBlock& p = *paramsOf(block);
  const Rect box = normalized(p.word[0], p.word[1], p.word[2], p.word[3]);
  const WriteMode mode = writeModeOf(static_cast<std::uint16_t>(p.word[4]));
  if (context.state.pattern) {
    fillRect(context, box, currentPaint(context), mode);
    return 0;
  }
  // The outline, every pixel once (so that exclusive-or outlines come off again).
  const std::uint8_t ink = inkOf(context.surface, context.state.color);
  strokeLine(context, box.x1, box.y1, box.x2, box.y1, ink, mode);
  if (box.y2 != box.y1) strokeLine(context, box.x1, box.y2, box.x2, box.y2, ink, mode);
  if (box.y2 - box.y1 < 2) return 0;
  strokeLine(context, box.x1, box.y1 + 1, box.x1, box.y2 - 1, ink, mode);
  if (box.x2 != box.x1) strokeLine(context, box.x2, box.y1 + 1, box.x2, box.y2 - 1, ink, mode);
  return 0;
}

std::uintptr_t drawEllipse(Context& context, void* block) {
  const VideoParamBlock& p = *paramsOf(block);
  drawEllipseQuarters(context, normalized(p.word[0], p.word[1], p.word[2], p.word[3]), 15,
                      writeModeOf(static_cast<std::uint16_t>(p.word[4])));
  return 0;
}

std::uintptr_t drawArc(Context& context, void* block) {
  const VideoParamBlock& p = *paramsOf(block);
  drawEllipseQuarters(context, normalized(p.word[0], p.word[1], p.word[2], p.word[3]), p.word[5],
                      writeModeOf(static_cast<std::uint16_t>(p.word[4])));
  return 0;
}

std::uintptr_t fillBar(Context& context, void* block) {
  const VideoParamBlock& p = *paramsOf(block);
  const auto r = clipped(context, normalized(p.word[0], p.word[1], p.word[2], p.word[3]));
  if (!r) return 0;
  const std::uint8_t ink = inkOf(context.surface, p.word[4]);
  const std::uint16_t mask = static_cast<std::uint16_t>(p.word[5]);
  for (int y = r->y1; y <= r->y2; ++y) maskRow(context.surface, y, r->x1, r->x2, ink, mask);
  if (mask == 0xFFFF) forgetShadowText(context, *r);
  return 0;
}

std::uintptr_t fillSpan(Context& context, void* block) {
  const VideoParamBlock& p = *paramsOf(block);
  fillRect(context, normalized(p.word[0], p.word[1], p.word[2], p.word[3]), currentPaint(context),
           writeModeOf(static_cast<std::uint16_t>(p.word[4])));
  return 0;
}

}  // namespace video
