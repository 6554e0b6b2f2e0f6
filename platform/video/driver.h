// The resident video driver: the drawing code that every graphical program links.
//
// Programs reach it only through driverCall(function, block), the stand-in for the driver's software
// interrupt: the function number goes in, the parameter block (for function 3 a DrawTarget) is read, and
// the result comes back as DX:AX (a native pointer for function 2). It draws into the framebuffer of the
// shared machine segment, or into the 1-bit bitmap of the current DrawTarget, using the colour, line
// style, fill pattern and clip rectangle of the segment's VideoState.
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
