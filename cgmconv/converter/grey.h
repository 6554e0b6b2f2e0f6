// Grey levels and their painting: colours become levels 0 (black) to 64 (white), levels become 8 x 8
// ordered-dither bytes, and spans of a band row are painted with a dither byte, optionally through one
// of the 19 hatch styles. In the raster a 1 bit is white.
#pragma once

#include <array>
#include <cstdint>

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

// Paints pixels x1..x2 (inclusive) of band row y with dither byte `d`; the pattern version writes only
// where the hatch row `pattern` has a 1. Callers clip to the band window first.
void fillSpanSolid(int x1, int y, int x2, std::uint8_t d);
void fillSpanPattern(int x1, int y, int x2, const std::array<std::uint8_t, 4>& pattern, std::uint8_t d);

}  // namespace mfconv
