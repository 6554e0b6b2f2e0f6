#include "platform/video/clip.h"

#include <algorithm>

#include "platform/video/context.h"

namespace video {

Rect normalized(int x1, int y1, int x2, int y2) {
  return Rect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

Rect drawableArea(const Context& context) {
  const host::VideoState& state = context.state;
  return Rect{std::max<int>(state.clipX1, 0), std::max<int>(state.clipY1, 0),
              std::min<int>(state.clipX2, context.surface.width - 1),
              std::min<int>(state.clipY2, context.surface.height - 1)};
}

std::optional<Rect> clipped(const Context& context, const Rect& rect) {
  const Rect area = drawableArea(context);
  const Rect r{std::max(rect.x1, area.x1), std::max(rect.y1, area.y1), std::min(rect.x2, area.x2),
               std::min(rect.y2, area.y2)};
  if (r.x1 > r.x2 || r.y1 > r.y2) return std::nullopt;
  return r;
}

}  // namespace video
