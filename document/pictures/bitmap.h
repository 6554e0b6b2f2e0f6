// One-bit bitmaps: the one in-memory form of every picture, and the pixel and row primitives that the
// scaler, the flip and turn command and the pixel editor are built on.
//
// A bitmap is one block: signed 16-bit width at 0, signed 16-bit height at 2 (little-endian), then the
// rows, top row first, rowBytes = (width + 7) / 8 bytes each, not padded further. Pixel x of a row is
// bit 7 - x % 8 of byte x / 8. A 1 bit is white (paper), a 0 bit black (ink); a new bitmap is all 0xFF.
// The whole block fits one 64 KB segment (kBitmapMaxBlock).
//
// The primitives work on a selection kept in this module (one for the program; not re-entrant): a
// source, a destination and a target, with their sizes read from the headers when they are selected.
// They make no bounds tests, so a bitmap from outside the program is checked once with
// bitmapBlockValid before it is used. Ink-only writes (transformPixel, transformRows, copyInkPixel) only
// ever turn pixels black: their destination is filled white by the caller first.
#pragma once

#include <cstdint>
#include <span>

#include "foundation/memory/memory_manager.h"

inline constexpr std::uint32_t kBitmapHeaderSize = 4;
inline constexpr std::uint32_t kBitmapMaxBlock = 65535;

// Transform codes of transformPixel and transformRows; every other value turns a quarter anticlockwise.
inline constexpr std::uint16_t kTurnClockwise = 90;
inline constexpr std::uint16_t kTurnHalf = 180;
inline constexpr std::uint16_t kTurnAnticlockwise = 270;
inline constexpr std::uint16_t kMirrorLeftRight = 450;

// The byte with its eight pixels in the opposite order (bit 7 - k takes bit k).
constexpr std::uint8_t reverseBits(std::uint8_t value) {
  value = static_cast<std::uint8_t>((value & 0xF0) >> 4 | (value & 0x0F) << 4);
  value = static_cast<std::uint8_t>((value & 0xCC) >> 2 | (value & 0x33) << 2);
  return static_cast<std::uint8_t>((value & 0xAA) >> 1 | (value & 0x55) << 1);
}

constexpr int bitmapRowBytes(int width) { return (width + 7) / 8; }
constexpr std::uint32_t bitmapBlockSize(int width, int height) {
  return kBitmapHeaderSize + static_cast<std::uint32_t>(bitmapRowBytes(width)) * static_cast<std::uint32_t>(height);
}

// Header fields and rows.
std::int16_t bitmapWidth(const std::uint8_t* bitmap);
std::int16_t bitmapHeight(const std::uint8_t* bitmap);
void setBitmapSize(std::uint8_t* bitmap, int width, int height);
inline std::uint8_t* bitmapRow(std::uint8_t* bitmap, int y) {
  return bitmap + kBitmapHeaderSize + static_cast<std::uint32_t>(y) * bitmapRowBytes(bitmapWidth(bitmap));
}
inline const std::uint8_t* bitmapRow(const std::uint8_t* bitmap, int y) {
  return bitmap + kBitmapHeaderSize + static_cast<std::uint32_t>(y) * bitmapRowBytes(bitmapWidth(bitmap));
}

// True when the block holds a bitmap of positive width and height whose rows all lie inside it.
bool bitmapBlockValid(std::span<const std::uint8_t> block);
// The same for the block of a handle (false for none, or one that cannot be locked).
bool bitmapHandleValid(Handle bitmap);

// A new white bitmap in a handle of its own (unlocked); 0 for a size that is not positive, a block over
// kBitmapMaxBlock, or no memory.
Handle createBitmap(int width, int height);

// The selection.
void selectBitmaps(std::uint8_t* source, std::uint8_t* destination, std::uint16_t code);
void selectTargetBitmap(std::uint8_t* target);

// Copies the header and the rows in reverse order (top-bottom mirror); independent of the selection. The
// destination block is as large as the source block.
void flipBitmapCopy(const std::uint8_t* source, std::uint8_t* destination);

// 0 when source pixel (x, y) is black, else its bit mask.
std::uint16_t getSourcePixel(int x, int y);
// Destination pixel (x, y) white when value != 0, black when value == 0.
void setDestPixel(int x, int y, int value);
// A black source pixel (x, y) makes its transformed destination pixel black (code 90: (H-1-y, x);
// 180: (W-1-x, H-1-y); 450: (W-1-x, y); other codes: (y, W-1-x), for a W x H source).
void transformPixel(int x, int y);
// transformPixel for every pixel of source rows firstRow .. firstRow + rowCount - 1, a byte at a time.
void transformRows(int firstRow, int rowCount);
// A black source pixel (sx, sy) makes destination pixel (dx, dy) black.
void copyInkPixel(int sx, int sy, int dx, int dy);
// Target row n &= destination row 0, over the target's row bytes.
void andRowIntoTarget(int row);
// Destination row 0 &= source row n, over the destination's row bytes.
void andSourceRowIntoDest(int row);

// Shifts `count` bytes of `row` left by `bits` (0..7), each byte taking the top bits of the one after it.
// Only the first `readable` bytes are read; bytes past them count as 0.
void shiftBitsLeft(int count, int bits, std::uint8_t* row, int readable);
