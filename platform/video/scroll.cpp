// Moving a rectangle's contents by a distance in one direction, the uncovered strip filled with a colour.
// The rectangle is first cut to the drawable area; nothing from outside it moves in.
#include <algorithm>

#include "platform/video/context.h"

namespace video {
namespace {

enum Direction { kDown = 1, kUp = 2, kLeft = 4, kRight = 5 };

}  // namespace

std::uintptr_t scrollRect(Context& context, void* block) {
  const VideoParamBlock& p = *paramsOf(block);
  const int direction = p.word[5], distance = p.word[4];
  if (distance <= 0 || (direction != kDown && direction != kUp && direction != kLeft && direction != kRight))
    return 0;
  const auto clip = clipped(context, normalized(p.word[0], p.word[1], p.word[2], p.word[3]));
  if (!clip) return 0;
  const Rect r = *clip;
  const Surface& s = context.surface;
  const int w = r.x2 - r.x1 + 1, h = r.y2 - r.y1 + 1;
  const Paint fill{inkOf(s, p.word[6]), inkOf(s, p.word[6]), nullptr};
  const bool vertical = direction == kDown || direction == kUp;
  const int moved = std::min(distance, vertical ? h : w);  // rows or columns that are uncovered

  switch (direction) {
    case kDown:
      for (int y = r.y2; y >= r.y1 + moved; --y) copyRow(s, y - moved, r.x1, y, r.x1, w);
      for (int y = r.y1; y < r.y1 + moved; ++y) fillRow(s, y, r.x1, r.x2, fill, WriteMode::Replace);
      break;
    case kUp:
      for (int y = r.y1; y <= r.y2 - moved; ++y) copyRow(s, y + moved, r.x1, y, r.x1, w);
      for (int y = r.y2 - moved + 1; y <= r.y2; ++y) fillRow(s, y, r.x1, r.x2, fill, WriteMode::Replace);
      break;
    case kLeft:
      for (int y = r.y1; y <= r.y2; ++y) {
        if (moved < w) copyRow(s, y, r.x1 + moved, y, r.x1, w - moved);
        fillRow(s, y, r.x2 - moved + 1, r.x2, fill, WriteMode::Replace);
      }
      break;
    case kRight:
      for (int y = r.y1; y <= r.y2; ++y) {
        if (moved < w) copyRow(s, y, r.x1, y, r.x1 + moved, w - moved);
        fillRow(s, y, r.x1, r.x1 + moved - 1, fill, WriteMode::Replace);
      }
      break;
  }
  forgetShadowText(context, r);
  return 0;
}

}  // namespace video
