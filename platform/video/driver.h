// The resident video driver: the drawing code that every graphical program links.
//
// Programs reach it only through driverCall(function, block), the stand-in for the driver's software
// interrupt: the function number goes in, the parameter block (for function 3 a DrawTarget) is read, and
// the result comes back as DX:AX (a native pointer for function 2). It draws into the framebuffer of the
// shared machine segment, or into the 1-bit bitmap of the current DrawTarget, using the colour, line
// style, fill pattern and clip rectangle of the segment's VideoState.
//
// What drawing does (pinned by tests/video):
//  - Write modes (low byte of a write, image or text mode word): 0 OR, 1 AND, 3 replace, 4 exclusive-or.
//    Bit 15 of an image or text mode inverts the source first; bit 14 puts a one-plane image back as
//    paper (1 -> colour 7, 0 -> 0). A 1-bit source otherwise expands 1 -> 15, 0 -> 0.
//  - Colours are masked to 0..15; on a class-2 (mono) screen every colour but 0 is stored as 15. In a
//    DrawTarget a pixel is 1 (white) when its colour is not 0.
//  - Fill patterns (8 x 8, aligned to the surface's origin): a 1 bit takes the current colour, a 0 bit is
//    black when the colour is not 0 and paper (7) when it is 0.
//  - Boxes (16h), ellipses (15h) and arcs (21h): with a fill pattern the whole shape, outline pixels
//    included, is filled with it; without one the outline is drawn in the current colour and line style.
//    Ellipses are inscribed in their box. Arc quarter bits: 1 upper right, 2 upper left, 4 lower left,
//    8 lower right (a centre row or column of an odd-sized box belongs to both of its quarters).
//  - Line style: bit 15 of the style word gives the first pixel of each line or outline.
//  - Bar (1Ch): its own colour, replacing the pixels whose bit in the 16-bit mask is set (bit 15 for
//    x = 0, 16, 32, ...); 0 bits leave the screen alone.
//  - Scroll (1Ah) directions: 1 down, 2 up, 4 left, 5 right; the strip is filled with the fill colour.
//  - Image blocks: true width and height words, then rows of depth planes x ((width + 7) / 8) bytes
//    (plane p = bit p of the colour; depth 1: 1 when the colour is not 0), leftmost pixel in the high
//    bit; 19h gives 4 + depth x ((w + 7) / 8) x h for the depth word of VideoState, and 18h never writes
//    more. Pixels outside the surface read as 0. 1Dh always takes one bit per pixel.
//  - Text (1Bh): the cell font's glyphs as a 1-bit image (glyph = 1), 8 pixels apart, put with the image
//    rules; mode 0 renders into the text buffer (VideoState 48h), an image block of at most 80 cells.
//  - Every primitive draws only inside the clip rectangle and the surface.
#pragma once

#include <cstdint>

#include "platform/host/machine.h"

namespace video {

enum class DriverFunction : std::uint16_t {
  Init = 0x00,
  Terminate = 0x01,
  GetState = 0x02,
  SetTarget = 0x03,
  Begin = 0x08,
  End = 0x09,
  Line = 0x12,
  MoveTo = 0x13,
  LineTo = 0x14,
  Ellipse = 0x15,
  Box = 0x16,
  PutImage = 0x17,
  GetImage = 0x18,
  ImageSize = 0x19,
  ScrollRect = 0x1A,
  DrawText = 0x1B,
  FillBar = 0x1C,
  PutBitImage = 0x1D,
  PutPixel = 0x1F,
  FillSpan = 0x20,
  Arc = 0x21,
};

// Up to seven words, in the order each function lists them; the image or string pointer of functions
// 17h, 18h, 1Bh and 1Dh travels in `pointer` in place of its offset and segment words.
struct VideoParamBlock {
  std::int16_t word[7];
  void* pointer;
};

// Function 3: enable 1 sends all drawing into the 1-bit bitmap at `bits`, enable 0 back to the screen.
struct DrawTarget {
  std::uint16_t enable;
  std::uint8_t* bits;          // first row; leftmost pixel in the high bit, 1 = white
  std::uint16_t width;         // pixels
  std::uint16_t height;        // rows
  std::uint16_t bytesPerRow;
};

std::uintptr_t driverCall(std::uint16_t function, void* block);
inline std::uintptr_t driverCall(DriverFunction function, void* block) {
  return driverCall(static_cast<std::uint16_t>(function), block);
}

// The driver's CP437 cell font: `cellHeight` rows of one byte each for character `ch` (heights 14 and 16).
const std::uint8_t* cellGlyph(int cellHeight, std::uint8_t ch);

}  // namespace video
