// Screen images: get, put and size at the current depth (planes), and the 1-bit image put.
//
// An image block is the true width and height (16-bit words), then the rows; a row is `depth` planes of
// (width + 7) / 8 bytes, plane p holding bit p of each pixel's colour (depth 1: 1 when the colour is not 0),
// leftmost pixel in the high bit.
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/video/context.h"

namespace video {
namespace {

int depthOf(const host::VideoState& state) { return std::clamp<int>(state.colorDepth, 1, 4); }

int bytesPerPlaneRow(int width) { return (width + 7) / 8; }

// Opaque puts hide the texts they cover; combining and inverting puts leave them readable.
bool hidesWhatItCovers(std::uint16_t mode) {
  return writeModeOf(mode) == WriteMode::Replace && !(mode & kInvertSource);
}

void putPlanes(Context& context, int x, int y, const std::uint8_t* rows, int w, int h, int depth,
               std::uint16_t mode) {
  const auto r = clipped(context, Rect{x, y, x + w - 1, y + h - 1});
  if (!r) return;
  const int planeBytes = bytesPerPlaneRow(w);
  const int invert = (mode & kInvertSource) ? (1 << depth) - 1 : 0;
  const WriteMode op = writeModeOf(mode);
  for (int row = r->y1; row <= r->y2; ++row) {
    const std::uint8_t* source = rows + static_cast<std::ptrdiff_t>(row - y) * depth * planeBytes;
    for (int px = r->x1; px <= r->x2; ++px) {
      const int bit = px - x;
      int index = 0;
      for (int plane = 0; plane < depth; ++plane)
        index |= ((source[plane * planeBytes + (bit >> 3)] >> (7 - (bit & 7))) & 1) << plane;
      writePixel(context.surface, px, row, inkOf(context.surface, index ^ invert), op);
    }
  }
  if (hidesWhatItCovers(mode)) forgetShadowText(context, *r);
}

}  // namespace

void putOneBitImage(Context& context, int x, int y, const std::uint8_t* rows, int w, int h, int bytesPerRow,
                    std::uint16_t mode) {
  if (w <= 0 || h <= 0) return;
  const auto r = clipped(context, Rect{x, y, x + w - 1, y + h - 1});
  if (!r) return;
  std::uint8_t one = inkOf(context.surface, (mode & kPaperImage) ? kPaper : kWhite), zero = 0;
  if (mode & kInvertSource) std::swap(one, zero);
  const WriteMode op = writeModeOf(mode);
  for (int row = r->y1; row <= r->y2; ++row)
    putBitRow(context.surface, r->x1, row, rows + static_cast<std::ptrdiff_t>(row - y) * bytesPerRow, r->x1 - x,
              r->x2 - r->x1 + 1, one, zero, op);
  if (hidesWhatItCovers(mode)) forgetShadowText(context, *r);
}

std::uintptr_t putImage(Context& context, void* block) {
  const VideoParamBlock& p = *paramsOf(block);
  const auto* image = static_cast<const std::uint8_t*>(p.pointer);
  if (!image) return 0;
  const int w = u16At(image, 0), h = u16At(image, 2), depth = depthOf(context.state);
  const auto mode = static_cast<std::uint16_t>(p.word[2]);
  if (w == 0 || h == 0) return 0;
  if (depth == 1) {
    putOneBitImage(context, p.word[0], p.word[1], image + 4, w, h, bytesPerPlaneRow(w), mode);
    return 0;
  }
  putPlanes(context, p.word[0], p.word[1], image + 4, w, h, depth, mode);
  return 0;
}

std::uintptr_t getImage(Context& context, void* block) {
  const VideoParamBlock& p = *paramsOf(block);
  auto* image = static_cast<std::uint8_t*>(p.pointer);
  if (!image) return 0;
  const Rect r = normalized(p.word[0], p.word[1], p.word[2], p.word[3]);
  const int w = r.x2 - r.x1 + 1, h = r.y2 - r.y1 + 1, depth = depthOf(context.state);
  const int planeBytes = bytesPerPlaneRow(w);
  putU16At(image, 0, w);
  putU16At(image, 2, h);
  const Surface& s = context.surface;
  for (int row = 0; row < h; ++row) {
    std::uint8_t* target = image + 4 + static_cast<std::ptrdiff_t>(row) * depth * planeBytes;
    std::memset(target, 0, static_cast<std::size_t>(depth * planeBytes));
    const int y = r.y1 + row;
    if (y < 0 || y >= s.height) continue;  // outside the surface reads as colour 0
    const int from = std::max(r.x1, 0), to = std::min(r.x2, s.width - 1);
    for (int x = from; x <= to; ++x) {
      const int index = readPixel(s, x, y), bit = x - r.x1;
      const std::uint8_t mask = static_cast<std::uint8_t>(0x80 >> (bit & 7));
      if (depth == 1) {
        if (index) target[bit >> 3] |= mask;
        continue;
      }
      for (int plane = 0; plane < depth; ++plane)
        if ((index >> plane) & 1) target[plane * planeBytes + (bit >> 3)] |= mask;
    }
  }
  return 0;
}

std::uintptr_t imageSize(Context& context, void* block) {
  const VideoParamBlock& p = *paramsOf(block);
  const Rect r = normalized(p.word[0], p.word[1], p.word[2], p.word[3]);
  const std::uint64_t w = static_cast<std::uint64_t>(r.x2 - r.x1 + 1), h = static_cast<std::uint64_t>(r.y2 - r.y1 + 1);
  return static_cast<std::uintptr_t>(4 + depthOf(context.state) * ((w + 7) / 8) * h);
}

std::uintptr_t putBitImage(Context& context, void* block) {
  const VideoParamBlock& p = *paramsOf(block);
  const auto* image = static_cast<const std::uint8_t*>(p.pointer);
  if (!image) return 0;
  const int w = u16At(image, 0), h = u16At(image, 2);
  putOneBitImage(context, p.word[0], p.word[1], image + 4, w, h, bytesPerPlaneRow(w),
                 static_cast<std::uint16_t>(p.word[2]));
  std::string_view text;
  if (isTextBuffer(image, text)) recordShadowText(context, p.word[0], p.word[1], text);
  return 0;
}

}  // namespace video
