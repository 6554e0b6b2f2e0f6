// The print manager's 1-bit drawing library: one target bitmap (a band buffer), a clip rectangle, a
// colour, a pen and a fill pattern, and the primitives that draw on it: pixels, lines, horizontal spans,
// rectangles and the clipped copy of a bitmap (blitBitmapClipped, which is also where the shared bitmap
// scaler and glyph drawing put their rows and glyphs in the print manager).
//
// Target layout: rows one after the other, rowBytes = (width + 7) / 8 bytes each; pixel x of a row is
// bit 7 - x % 8 of byte x / 8. The primitives write bit values and give them no meaning (in the print
// manager's bands 1 is white paper and 0 is ink).
//
// What the library keeps true:
//  1. No primitive writes outside the clip rectangle, and the clip rectangle always lies inside the
//     target: rasterSetClip intersects what it is given with the target's bounds.
//  2. A span gives pixel (x, y) the bit of the pattern that belongs to its target byte x / 8 and to the
//     pattern row, whatever the span's ends or the clip: after rasterSetPatternPhase(x1, y) at a span's
//     left end, target byte k takes pattern column (k + 2) mod W. Overlapping spans on one row with the
//     same row phase therefore agree, so a pattern stays aligned across shapes and bands.
//  3. Fetching a pattern byte never reads outside the pattern block, whatever a caller wrote into it.
//  4. Nothing allocates; all state is one static record (one target at a time, not re-entrant).
#pragma once

#include <array>
#include <cstdint>

// Bytes per pattern row: room for a document pattern stretched up to 16 dots per pattern pixel
// (1280 dots per inch).
inline constexpr int kPatternRowBytes = 16;
inline constexpr int kPatternRows = 8;

// The fill pattern block. Callers fill it through rasterPattern() (expandFillPattern does so).
struct RasterPattern {
  std::array<std::uint8_t, kPatternRows * kPatternRowBytes> bytes{};  // row r at bytes r * kPatternRowBytes
  std::uint16_t period = 0;     // P: target rows after which the pattern repeats; 0 = no pattern
  std::uint16_t width = 0;      // W: pattern bytes used per row, 1 to kPatternRowBytes; 0 = no pattern
  std::uint16_t rowRepeat = 0;  // V: target rows per pattern row
  std::uint16_t rowPhase = 0;     // 0 .. P - 1, kept by the primitives
  std::uint16_t columnPhase = 0;  // 0 .. W - 1, kept by the primitives
};

// Blit mode word of blitBitmapClipped.
inline constexpr int kBlitAnd = 0x0001;     // low byte 1: a source 0 clears the target pixel, a 1 leaves it
inline constexpr int kBlitReplace = 0x0003;  // any other low byte: the target pixel takes the source bit
inline constexpr int kBlitInvert = 0x8000;   // the source bits are inverted first

// rasterRect mode that fills; any other mode outlines.
inline constexpr int kRasterFill = 3;

// Clip rectangle, inclusive.
struct RasterClip {
  int x1 = 0;
  int y1 = 0;
  int x2 = -1;
  int y2 = -1;
};

// Makes `bits` (rows of (width + 7) / 8 bytes) the target: clip = the whole target, colour 1, pen 1 x 1,
// no pattern. A width or height that is not positive gives an empty clip.
void rasterInit(int width, int height, std::uint8_t* bits);

RasterClip rasterGetClip();
// The clip becomes the given rectangle intersected with the target.
void rasterSetClip(const RasterClip& clip);

// Pen size for lines that are not horizontal and for their points (low bytes used; a size 0 draws nothing).
void rasterSetPen(int width, int height);

RasterPattern* rasterPattern();
// Column phase = ((x + 8) / 8) mod W, row phase = y mod P (floor division, so negative positions keep
// the same alignment); both 0 when there is no pattern.
void rasterSetPatternPhase(int x, int y);

// Colour = 1 when the low byte of `value` is not 0, else 0.
void rasterSetColour(int value);
int rasterGetColour();

// Sets pixel (x, y) to the colour when it lies inside the clip.
void rasterSetPixel(int x, int y);
// Both ends included. A horizontal line is a span (pattern, one row high); any other line is a Bresenham
// line plotted with the pen in the colour.
void rasterLine(int x1, int y1, int x2, int y2);
// Mode kRasterFill: rows y1 .. y2 filled with the pattern (row y1 at least, even when y1 > y2); the
// column phase is set back before each row and the pattern row advances after each. Any other mode: the
// four edges with rasterLine.
void rasterRect(int x1, int y1, int x2, int y2, int mode);

// Copies a one-bit bitmap (2-byte width, 2-byte height, then its rows) with its top-left pixel at
// (x, y): every source pixel whose target pixel lies inside the clip, inverted first when the mode has
// kBlitInvert, replaces the target pixel (replace) or is ANDed into it (kBlitAnd). `colour` is ignored;
// it is there so that the function serves as the shared code's one-bit image output.
void blitBitmapClipped(int x, int y, const std::uint8_t* bitmap, int mode, std::uint16_t colour = 0);
