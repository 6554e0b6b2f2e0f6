// Colour to grey, the lightness table, the dither and hatch tables and the two span painters.
#include "cgmconv/converter/grey.h"

#include <algorithm>
#include <cstdlib>

#include "cgmconv/converter/cgm_reader.h"
#include "cgmconv/converter/config.h"
#include "cgmconv/converter/interpreter.h"
#include "cgmconv/converter/state.h"

namespace mfconv {

namespace {

// Turns colours into grey levels and supplies the bit patterns that paint them. A colour parameter
// is read from the current element, each component is scaled to 0..64 over the metafile's colour
// value extent, and the weighted sum passes through the lightness table in gConfig, so that table
// has to be filled before colours are converted. The dither and hatch tables are worked out at
// compile time from small formulas and stay constant afterwards. Readers report a short element as
// -1, which callers must test before storing the result as a level.
constexpr std::uint8_t kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},   {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21},
};

// A pixel is white when its threshold is below the level. The thresholds are 0..63, once each, so
// level g sets exactly g of the 64 pixels: 0 is solid black, 64 solid white, and level 1 gives
// 0x80 in row 0 and zero elsewhere.
constexpr std::array<std::array<std::uint8_t, 8>, 65> makeDither() {
  std::array<std::array<std::uint8_t, 8>, 65> table{};
  for (int g = 0; g <= 64; ++g)
    for (int r = 0; r < 8; ++r) {
      std::uint8_t bits = 0;
      for (int c = 0; c < 8; ++c)
        if (kBayer[r][c] < g) bits |= static_cast<std::uint8_t>(0x80 >> c);
      table[g][r] = bits;
    }
  return table;
}

// One word per row, read by hatchPixel with column 0 in the highest bit.
constexpr std::uint32_t kStyle9[32] = {
    0xF000F000, 0xE001F801, 0xC003FC03, 0x8007FE07, 0x000FFF0F, 0x001FFF9E, 0x003FFFFC, 0x007FFFF8,
    0x00FFFFF0, 0x01FFFFE0, 0x03FFFFC0, 0x079FFF80, 0x0F0FFF00, 0x1E07FE00, 0x3C03FC00, 0x7801F800,
    0xF000F000, 0xF8007801, 0xFC003C03, 0xFE001E07, 0xFF000F0F, 0xFF80079F, 0xFFC003FF, 0xFFE001FF,
    0xFFF000FF, 0xFFF8007F, 0xFFFC003F, 0xFF9E001F, 0xFF0F000F, 0xFE078007, 0xFC03C003, 0xF801E001};
constexpr std::uint32_t kStyle10[32] = {
    0x000F00F0, 0x000F0078, 0x000F003C, 0x000F001E, 0x000F000F, 0x001E000F, 0x003C000F, 0x0078000F,
    0x00F0000F, 0x81E0000F, 0xC3C0000F, 0xE780000F, 0xFF00000F, 0xE780000F, 0xC3C0000F, 0x81E0000F,
    0x00F0000F, 0x0078000F, 0x003C000F, 0x001E000F, 0x000F000F, 0x000F001E, 0x000F003C, 0x000F0078,
    0x000F00F0, 0x000F81E0, 0x000FC3C0, 0x000FE780, 0x000FFF00, 0x000FE780, 0x000FC3C0, 0x000F81E0};

// The % operator keeps the sign of a negative operand, so the second step brings the result into
// 0..m-1: mod(-28, 32) is 4. The diagonal hatches depend on this, since c - r is often negative.
constexpr int mod(int a, int m) { return ((a % m) + m) % m; }
constexpr bool within(int a, int m, int low, int high) { return mod(a, m) >= low && mod(a, m) <= high; }
constexpr int absolute(int a) { return a < 0 ? -a : a; }

// Expects r and c in 0..31. Diagonals use c - r or c + r modulo the period, so a stripe leaving
// the tile on one side comes back in on the other and neighbouring tiles join.
constexpr bool hatchPixel(int style, int r, int c) {
  switch (style) {
    case 0: return within(r, 16, 0, 3);
    case 1: return within(c, 16, 0, 3);
    case 2: return within(c + r - 28, 32, 0, 3);
    case 3: return within(c - r, 32, 0, 3);
    case 4: return hatchPixel(0, r, c) || hatchPixel(1, r, c);
    case 5: return within(c - r - 30, 32, 0, 3) || within(c + r - 30, 32, 0, 3);
    case 6: return within(c + r, 32, 0, 11);
    case 7: return within(c - r, 32, 0, 11);
    case 8: {
      const int v = mod(c - r, 32);
      return v <= 3 || (v >= 8 && v <= 11) || (v >= 20 && v <= 23) || v >= 28;
    }
    case 9: return (kStyle9[r] >> (31 - c)) & 1;
    case 10: return (kStyle10[r] >> (31 - c)) & 1;
    case 11: return r <= 3;
    case 12: return c <= 3;
    case 13: return within(c + r - 12, 16, 0, 3);
    case 14: return within(c - r, 16, 0, 3);
    case 15: return r <= 3 || c <= 3;
    case 16: return within(c - r, 16, 0, 2) || within(c + r - 13, 16, 0, 2);
    case 17: return (c / 8 + r / 4) % 2 == 0;
    case 18: return absolute(c - 16) + absolute(r - 18) <= 10;
    default: return false;
  }
}

constexpr std::array<std::array<std::array<std::uint8_t, 4>, 32>, kHatchStyles> makeHatch() {
  std::array<std::array<std::array<std::uint8_t, 4>, 32>, kHatchStyles> table{};
  for (int s = 0; s < kHatchStyles; ++s)
    for (int r = 0; r < 32; ++r)
      for (int c = 0; c < 32; ++c)
        if (hatchPixel(s, r, c)) table[s][r][c / 8] |= static_cast<std::uint8_t>(0x80 >> (c % 8));
  // Column 9, for example, lands in byte 1 as bit 0x40.
  return table;
}

// The factor is 64 in 16.16 fixed point divided by the range, and 32768 rounds to nearest. With an
// extent of 0..255 the factor is 16448, so value 128 gives 2138112 >> 16 = 32 and 255 gives 64.
// Values outside the extent are clamped.
int levelOf(std::int32_t value, int component) {
  const std::int32_t low = gMetafile.extentMin[component];
  const std::int32_t range = gMetafile.extentMax[component] - low;
  // An empty range would divide by zero, so it becomes a plain threshold at low.
  if (range <= 0) return value > low ? 64 : 0;
  const std::int64_t factor = 4194304 / range;
  const std::int64_t level = ((std::int64_t{value} - low) * factor + 32768) >> 16;
  return static_cast<int>(std::clamp<std::int64_t>(level, 0, 64));
}

}  // namespace

const std::array<std::array<std::uint8_t, 8>, 65> kDitherTable = makeDither();
const std::array<std::array<std::array<std::uint8_t, 4>, 32>, kHatchStyles> kHatchTable = makeHatch();

void buildLightenTable(int level) {
  if (level < 1 || level > 100) return;
  // Levels 1 to 6 give d = 0, which makes the curve the identity. Level 50 gives d = 8 and the
  // breakpoints 24, 44 and 56.
  const int d = 16 * level / 100;
  const int k1 = d + 16;
  const int k2 = k1 + d / 2 + 16;
  const int k3 = std::min(k2 + 16 - d / 2, 64);
  int v[65];
  // Four straight pieces, each rising by 16. At level 100 k3 is 64, but then each j stops at an
  // earlier branch and the division by 64 - k3 is not reached.
  for (int j = 0; j < 64; ++j) {
    if (j < k1) v[j] = j * 16 / k1;
    else if (j < k2) v[j] = (j - k1) * 16 / (k2 - k1) + 16;
    else if (j < k3) v[j] = (j - k2) * 16 / (k3 - k2) + 32;
    else v[j] = (j - k3) * 16 / (64 - k3) + 48;
  }
  v[64] = 64;
  // The curve darkens, so it is mirrored at both ends to lighten: at level 50, v[24] is 16 and
  // level 40 becomes 48. Black and white stay put.
  for (int l = 0; l <= 64; ++l) gConfig.lightness[l] = static_cast<std::uint8_t>(64 - v[64 - l]);
}

int rgbToGrey(int red, int green, int blue) {
  const int r = levelOf(red, 0);
  const int g = levelOf(green, 1);
  const int b = levelOf(blue, 2);
  // The weights add up to 10, so the index stays within 0..64.
  return gConfig.lightness[(3 * r + 6 * g + b) / 10];
}

int readDirectColour() {
  if (gMetafile.colourPrecision == 16) {
    if (gElement.remaining < 6) {
      warn(kShortParameters);
      return -1;
    }
    // The cast undoes the sign of readInt16, so 0xFFFF counts as 65535.
    const int r = static_cast<std::uint16_t>(readInt16());
    const int g = static_cast<std::uint16_t>(readInt16());
    const int b = static_cast<std::uint16_t>(readInt16());
    return rgbToGrey(r, g, b);
  }
  if (gElement.remaining < 3) {
    warn(kShortParameters);
    return -1;
  }
  const int r = readByte();
  const int g = readByte();
  const int b = readByte();
  return rgbToGrey(r, g, b);
}

int readIndexedColour() {
  int index = 0;
  if (gMetafile.colourIndexPrecision == 16) {
    if (gElement.remaining < 2) {
      warn(kShortParameters);
      return -1;
    }
    index = static_cast<std::uint16_t>(readInt16());
  } else {
    if (gElement.remaining < 1) {
      warn(kShortParameters);
      return -1;
    }
    index = readByte();
  }
  if (index > gMetafile.maxColourIndex) index = 1;
  // Without a table, index 0 still means background and the others the drawing grey.
  if (gColourTable.empty()) return index == 0 ? gPicture.backgroundGrey : gConfig.drawingGrey;
  // allocColourTable makes at least two entries, so index 1 exists.
  if (static_cast<std::size_t>(index) >= gColourTable.size()) index = 1;
  return gColourTable[static_cast<std::size_t>(index)];
}

int readColour() { return gPicture.selectionMode == 1 ? readDirectColour() : readIndexedColour(); }

void fillSpanPattern(int x1, int y, int x2, const std::array<std::uint8_t, 4>& pattern, std::uint8_t d) {
  // The 32-pixel pattern repeats every four bytes from raster column 0, so separate spans of one
  // shape line up.
  fillSpan(x1, y, x2, d, [&pattern](unsigned byte) { return pattern[byte % 4]; });
}

}  // namespace mfconv
