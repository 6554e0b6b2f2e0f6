// Lines in the current line style, the pen of move-to / line-to, and single pixels.
#include <cstdlib>

#include "platform/video/context.h"

namespace video {
bool styleAllows(const host::VideoState& state, int n) {
  if (!state.lineStyle) return true;
  const int length = (state.lineStyleLength >= 1 && state.lineStyleLength <= 16) ? state.lineStyleLength : 16;
  return (*state.lineStyle >> (15 - n % length)) & 1;
}

bool lineStyleIsSolid(const host::VideoState& state) { return !state.lineStyle || *state.lineStyle == 0xFFFF; }

void strokeLine(Context& context, int x1, int y1, int x2, int y2, std::uint8_t colour, WriteMode mode) {
  const auto box = clipped(context, normalized(x1, y1, x2, y2));
  if (!box) return;
  if (y1 == y2 && lineStyleIsSolid(context.state)) {
    fillRow(context.surface, y1, box->x1, box->x2, Paint{colour, colour, nullptr}, mode);
    return;
  }
  // Bresenham over the whole line, so the style and the pixels stay those of the unclipped line; only
  // pixels inside the clipped box are written.
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int error = dx + dy, x = x1, y = y1;
  for (int n = 0;; ++n) {
    if (contains(*box, x, y) && styleAllows(context.state, n)) writePixel(context.surface, x, y, colour, mode);
    if (x == x2 && y == y2) return;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += sx;
    }
    if (twice <= dx) {
      error += dx;
      y += sy;
    }
  }
}

std::uintptr_t drawLine(Context& context, void* block) {
  const VideoParamBlock& p = *paramsOf(block);
  strokeLine(context, p.word[0], p.word[1], p.word[2], p.word[3], inkOf(context.surface, context.state.color),
             writeModeOf(static_cast<std::uint16_t>(p.word[4])));
  return 0;
}

std::uintptr_t moveTo(Context& context, void* block) {
  const VideoParamBlock& p = *paramsOf(block);
  context.state.penX = p.word[0];
  context.state.penY = p.word[1];
  return 0;
}

std::uintptr_t lineTo(Context& context, void* block) {
  const VideoParamBlock& p = *paramsOf(block);
  strokeLine(context, context.state.penX, context.state.penY, p.word[0], p.word[1],
             inkOf(context.surface, context.state.color), writeModeOf(static_cast<std::uint16_t>(p.word[2])));
  context.state.penX = p.word[0];
  context.state.penY = p.word[1];
  return 0;
}

std::uintptr_t putPixel(Context& context, void* block) {
  const VideoParamBlock& p = *paramsOf(block);
  if (!contains(drawableArea(context), p.word[0], p.word[1])) return 0;
  writePixel(context.surface, p.word[0], p.word[1], inkOf(context.surface, p.word[3]),
             writeModeOf(static_cast<std::uint16_t>(p.word[2])));
  return 0;
}

}  // namespace video
