// Grey levels and their painting: colours become levels 0 (black) to 64 (white), levels become 8 x 8
// ordered-dither bytes, and spans of a band row are painted with a dither byte, optionally through one
// of the 19 hatch styles. In the raster a 1 bit is white.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "cgmconv/converter/state.h"

namespace mfconv {

inline constexpr int kHatchStyles = 19;

// DitherTable[level][row]: row `row` of the 8 x 8 pattern of `level`, leftmost pixel in the high bit.
extern const std::array<std::array<std::uint8_t, 8>, 65> kDitherTable;
// HatchTable[style][row]: one 32-pixel row, leftmost pixel in the high bit of byte 0; 1 = hatch pixel.
extern const std::array<std::array<std::array<std::uint8_t, 4>, 32>, kHatchStyles> kHatchTable;

// Rebuilds the lightness table of the configuration for LIGHTEN `level` (1..100; others change nothing).
void buildLightenTable(int level);

// The grey level of an RGB colour over the colour value extent, after the lightness table.
int rgbToGrey(int red, int green, int blue);

// Colour parameters of the current element: the grey level, or -1 (and kShortParameters) when the
// element has too few bytes left.
int readColour();
int readIndexedColour();
int readDirectColour();

// Writes the pixels of `mask` in byte `at` from `d`.
inline void putMasked(std::uint8_t& at, std::uint8_t mask, std::uint8_t d) {
  at = static_cast<std::uint8_t>((at & ~mask) | (d & mask));
}

// Writes pixels x1..x2 (0 <= x1 <= x2, inclusive) of the raster row at `row` from `d` where
// `patternMask(byte)` has a 1.
template <typename MaskOf>
inline void putSpan(std::uint8_t* row, unsigned x1, unsigned x2, std::uint8_t d, MaskOf patternMask) {
  const unsigned firstByte = x1 / 8;
  const unsigned lastByte = x2 / 8;
  const std::uint8_t head = static_cast<std::uint8_t>(0xFF >> (x1 % 8));
  const std::uint8_t tail = static_cast<std::uint8_t>(0xFF << (7 - x2 % 8));
  if (firstByte == lastByte) {
    putMasked(row[firstByte], static_cast<std::uint8_t>(head & tail & patternMask(firstByte)), d);
    return;
  }
  putMasked(row[firstByte], static_cast<std::uint8_t>(head & patternMask(firstByte)), d);
  for (unsigned b = firstByte + 1; b < lastByte; ++b) putMasked(row[b], patternMask(b), d);
  putMasked(row[lastByte], static_cast<std::uint8_t>(tail & patternMask(lastByte)), d);
}

// The pattern mask of a solid span.
inline constexpr auto solidMask = [](unsigned) { return std::uint8_t{0xFF}; };

// The start of band row y in the raster.
inline std::uint8_t* rasterRow(int y) {
  return gImage.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(gBand.bytesPerRow);
}

// True when the columns [left, right) of rows [top, bottom) all lie in the band raster.
inline bool insideRaster(int left, int top, int right, int bottom) {
  return left >= 0 && top >= 0 && right <= 8 * gBand.bytesPerRow &&
         static_cast<std::size_t>(std::max(bottom, 0)) * static_cast<std::size_t>(gBand.bytesPerRow) <= gImage.size();
}

// Paints pixels x1..x2 (inclusive) of band row y with dither byte `d` where `patternMask(byte)` has a
// 1; nothing outside the band raster.
template <typename MaskOf>
void fillSpan(int x1, int y, int x2, std::uint8_t d, MaskOf patternMask) {
  if (x1 > x2 || !insideRaster(x1, y, x2 + 1, y + 1)) return;
  putSpan(rasterRow(y), static_cast<unsigned>(x1), static_cast<unsigned>(x2), d, patternMask);
}

// Paints pixels x1..x2 (inclusive) of band row y with dither byte `d`; the pattern version writes only
// where the hatch row `pattern` has a 1. Callers clip to the band window first. Thick lines paint a
// few pixels of many rows each: the solid span is inline.
inline void fillSpanSolid(int x1, int y, int x2, std::uint8_t d) {
  fillSpan(x1, y, x2, d, solidMask);
}
void fillSpanPattern(int x1, int y, int x2, const std::array<std::uint8_t, 4>& pattern, std::uint8_t d);

}  // namespace mfconv
