// The byte-wise blit against a plain pixel-by-pixel copy on random bitmaps, for every operation, every
// bit offset and bitmaps across every edge of the target and of the clip.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "document/pictures/bitmap.h"
#include "print/raster/raster.h"
#include "tests/raster/canvas.h"

namespace {

bool bitAt(const std::uint8_t* row, int x) { return (row[x / 8] >> (7 - x % 8)) & 1; }

// The blit as its contract states it, one source pixel at a time.
void plainBlit(std::vector<std::uint8_t>& target, int rowBytes, const RasterClip& clip, int x, int y,
               const std::uint8_t* bitmap, int mode) {
  const bool andMode = (mode & 0xFF) == kBlitAnd;
  const bool invert = (mode & kBlitInvert) != 0;
  for (int j = 0; j < bitmapHeight(bitmap); ++j) {
    for (int i = 0; i < bitmapWidth(bitmap); ++i) {
      const int tx = x + i;
      const int ty = y + j;
      if (tx < clip.x1 || tx > clip.x2 || ty < clip.y1 || ty > clip.y2) continue;
      const bool source = bitAt(bitmapRow(bitmap, j), i) != invert;
      std::uint8_t& at = target[static_cast<std::size_t>(ty * rowBytes + tx / 8)];
      const auto mask = static_cast<std::uint8_t>(0x80 >> (tx % 8));
      const bool value = andMode ? (source && (at & mask) != 0) : source;
      at = static_cast<std::uint8_t>(value ? at | mask : at & ~mask);
    }
  }
}

std::vector<std::uint8_t> randomBitmap(std::mt19937& random, int width, int height) {
  std::vector<std::uint8_t> block(bitmapBlockSize(width, height));
  for (std::uint8_t& byte : block) byte = static_cast<std::uint8_t>(random());  // spare bits too
  setBitmapSize(block.data(), width, height);
  return block;
}

// A position that puts the bitmap across one edge (or none) of the clip, at a chosen bit offset.
int placeAcross(std::mt19937& random, int edge, int low, int high, int size, int offset) {
  int at = 0;
  switch (edge) {
    case 0: at = low - size / 2; break;                                                    // across the low edge
    case 1: at = high - size / 2; break;                                                   // across the high edge
    case 2: at = low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1)); break;  // from inside
    default: at = low - size - 2 + static_cast<int>(random() % static_cast<unsigned>(high - low + size + 5)); break;
  }
  return at - (((at % 8) + 8) % 8) + offset;  // keep the column near, set its bit offset
}

TEST(RasterBlit, EqualsThePlainCopy) {
  std::mt19937 random(20240611);
  const int modes[] = {kBlitReplace, 0, kBlitAnd, kBlitInvert, kBlitInvert | kBlitAnd, kBlitInvert | kBlitReplace};
  for (int mode : modes) {
    for (int offset = 0; offset < 8; ++offset) {
      for (int edge = 0; edge < 4; ++edge) {
        for (int repeat = 0; repeat < 12; ++repeat) {
          const int width = 1 + static_cast<int>(random() % 200);
          const int height = 1 + static_cast<int>(random() % 9);
          Canvas canvas(width, height);
          for (int i = 0; i < canvas.rowBytes * height; ++i) canvas.bits()[i] = static_cast<std::uint8_t>(random());
          // Spare bits of the target must survive: give them the canvas's fill value.
          const int spare = canvas.rowBytes * 8 - width;
          for (int row = 0; row < height && spare > 0; ++row) {
            std::uint8_t& last = canvas.bits()[row * canvas.rowBytes + canvas.rowBytes - 1];
            last = static_cast<std::uint8_t>(last & ~((1u << spare) - 1));
          }
          // Half the cases clip at the target's own edges, half at a random rectangle inside it.
          if (repeat % 2 == 1) {
            const int x1 = static_cast<int>(random() % static_cast<unsigned>(width));
            const int y1 = static_cast<int>(random() % static_cast<unsigned>(height));
            rasterSetClip({x1, y1, x1 + static_cast<int>(random() % static_cast<unsigned>(width - x1)),
                           y1 + static_cast<int>(random() % static_cast<unsigned>(height - y1))});
          }
          const RasterClip clip = rasterGetClip();
          const int bitmapW = 1 + static_cast<int>(random() % 150);
          const int bitmapH = 1 + static_cast<int>(random() % 8);
          const std::vector<std::uint8_t> bitmap = randomBitmap(random, bitmapW, bitmapH);
          const int x = placeAcross(random, edge, clip.x1, clip.x2, bitmapW, offset);
          const int y = placeAcross(random, (edge + repeat) % 4, clip.y1, clip.y2, bitmapH, 0) +
                        static_cast<int>(random() % 8);

          std::vector<std::uint8_t> expected(canvas.bits(), canvas.bits() + canvas.rowBytes * height);
          plainBlit(expected, canvas.rowBytes, clip, x, y, bitmap.data(), mode);
          blitBitmapClipped(x, y, bitmap.data(), mode);
          const std::vector<std::uint8_t> actual(canvas.bits(), canvas.bits() + canvas.rowBytes * height);
          ASSERT_EQ(actual, expected) << "mode " << std::hex << mode << std::dec << " target " << width << "x"
                                      << height << " clip " << clip.x1 << "," << clip.y1 << "-" << clip.x2 << ","
                                      << clip.y2 << " bitmap " << bitmapW << "x" << bitmapH << " at " << x << ","
                                      << y;
          ASSERT_TRUE(canvas.untouchedOutside());
        }
      }
    }
  }
}

// A bitmap wholly outside the clip, on each side, leaves the target as it was.
TEST(RasterBlit, OutsideTheClipLeavesTheTarget) {
  Canvas canvas(32, 8, 0xA5);
  rasterSetClip({8, 2, 23, 5});
  const auto bitmap = makeBitmap({"########", "########"}, true);
  const int positions[][2] = {{0, 0}, {24, 2}, {8, -2}, {8, 6}, {-100, -100}, {1000, 3}};
  for (const auto& at : positions) blitBitmapClipped(at[0], at[1], bitmap.data(), kBlitReplace);
  for (int i = 0; i < canvas.rowBytes * canvas.height; ++i) ASSERT_EQ(canvas.bits()[i], 0xA5) << i;
}

}  // namespace
