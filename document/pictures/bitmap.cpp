#include "document/pictures/bitmap.h"

#include <cstring>

namespace {

struct Selected {
  std::uint8_t* rows = nullptr;  // first row, just after the header
  int width = 0;
  int rowBytes = 0;
  int height = 0;
};

Selected source;
Selected destination;
Selected target;
std::uint16_t transformCode = 0;

Selected describe(std::uint8_t* bitmap) {
  if (bitmap == nullptr) return {};
  const int width = bitmapWidth(bitmap);
  return {bitmap + kBitmapHeaderSize, width, bitmapRowBytes(width), bitmapHeight(bitmap)};
}

inline std::uint8_t* pixelByte(const Selected& bitmap, int x, int y) {
  return bitmap.rows + static_cast<std::size_t>(y) * bitmap.rowBytes + (x >> 3);
}
inline std::uint8_t pixelMask(int x) { return static_cast<std::uint8_t>(0x80 >> (x & 7)); }

// Ink-only form: black clears the bit, white leaves it.
inline void inkDestPixel(int x, int y) { *pixelByte(destination, x, y) &= static_cast<std::uint8_t>(~pixelMask(x)); }

// Byte b of a source row with the bits beyond the width read as white.
inline std::uint8_t sourceByte(const std::uint8_t* row, int b) {
  const int spare = (b + 1) * 8 - source.width;
  if (spare <= 0) return row[b];
  return static_cast<std::uint8_t>(row[b] | ((1u << spare) - 1));
}

// Clears, in destination row y, the pixels at columns column .. column + 7 whose bit in `value` (most
// significant first) is 0. Columns below 0 carry only white bits.
inline void inkByteAt(int y, int column, std::uint8_t value) {
  if (value == 0xFF) return;
  if (column < 0) {
    value = static_cast<std::uint8_t>((value << -column) | ((1u << -column) - 1));
    column = 0;
  }
  std::uint8_t* at = pixelByte(destination, column, y);
  const int shift = column & 7;
  const unsigned ink = static_cast<std::uint8_t>(~value);
  const unsigned first = ink >> shift;
  const unsigned second = (ink << (8 - shift)) & 0xFF;
  // A part with no ink is not touched: it may lie past the row's last byte.
  if (first != 0) at[0] &= static_cast<std::uint8_t>(~first);
  if (second != 0) at[1] &= static_cast<std::uint8_t>(~second);
}

// Mirror of source row y into destination row `toRow`: pixel x goes to W - 1 - x.
void mirrorRow(int y, int toRow) {
  const std::uint8_t* row = source.rows + static_cast<std::size_t>(y) * source.rowBytes;
  for (int b = 0; b < source.rowBytes; ++b) {
    const std::uint8_t value = sourceByte(row, b);
    if (value != 0xFF) inkByteAt(toRow, source.width - 8 - b * 8, reverseBits(value));
  }
}

// Eight source rows from y0 (rows past `end` read as white), one byte column at a time, turned: each
// source column x becomes one byte of the destination whose bit j (from the least significant) is the
// pixel of source row y0 + j.
void turnGroup(int y0, int end, bool clockwise) {
  const std::uint8_t* rows[8];
  const int count = end - y0 < 8 ? end - y0 : 8;
  for (int j = 0; j < count; ++j) rows[j] = source.rows + static_cast<std::size_t>(y0 + j) * source.rowBytes;
  for (int b = 0; b < source.rowBytes; ++b) {
    std::uint64_t block = 0;  // byte j = source row y0 + j
    for (int j = 0; j < 8; ++j) block |= std::uint64_t{j < count ? sourceByte(rows[j], b) : std::uint8_t{0xFF}} << (8 * j);
    if (block == ~std::uint64_t{0}) continue;
    for (int i = 0; i < 8 && b * 8 + i < source.width; ++i) {
      const int shift = 7 - i;
      std::uint8_t column = 0;
      std::uint64_t bits = block >> shift;
      for (int j = 0; j < 8; ++j) column |= static_cast<std::uint8_t>(((bits >> (8 * j)) & 1u) << j);
      const int x = b * 8 + i;
      if (clockwise) {
        // Destination (H-1-y, x): the byte covers columns H-8-y0 .. H-1-y0, row y0 + 7 leftmost.
        inkByteAt(x, source.height - 8 - y0, column);
      } else {
        // Destination (y, W-1-x): columns y0 .. y0 + 7, row y0 leftmost.
        inkByteAt(source.width - 1 - x, y0, reverseBits(column));
      }
    }
  }
}

}  // namespace

std::int16_t bitmapWidth(const std::uint8_t* bitmap) {
  return static_cast<std::int16_t>(bitmap[0] | bitmap[1] << 8);
}

std::int16_t bitmapHeight(const std::uint8_t* bitmap) {
  return static_cast<std::int16_t>(bitmap[2] | bitmap[3] << 8);
}

void setBitmapSize(std::uint8_t* bitmap, int width, int height) {
  bitmap[0] = static_cast<std::uint8_t>(width);
  bitmap[1] = static_cast<std::uint8_t>(width >> 8);
  bitmap[2] = static_cast<std::uint8_t>(height);
  bitmap[3] = static_cast<std::uint8_t>(height >> 8);
}

bool bitmapBlockValid(std::span<const std::uint8_t> block) {
  if (block.size() < kBitmapHeaderSize) return false;
  const int width = bitmapWidth(block.data());
  const int height = bitmapHeight(block.data());
  return width > 0 && height > 0 && bitmapBlockSize(width, height) <= block.size();
}

bool bitmapHandleValid(Handle bitmap) {
  const auto* bytes = bitmap != kNoHandle ? static_cast<const std::uint8_t*>(globalLock(bitmap)) : nullptr;
  if (bytes == nullptr) return false;
  const bool valid = bitmapBlockValid({bytes, globalSize(bitmap)});
  globalUnlock(bitmap);
  return valid;
}

Handle createBitmap(int width, int height) {
  if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF) return kNoHandle;
  const std::uint32_t size = bitmapBlockSize(width, height);
  if (size > kBitmapMaxBlock) return kNoHandle;
  const Handle handle = globalAlloc(0, size);
  if (handle == kNoHandle) return kNoHandle;
  auto* bitmap = static_cast<std::uint8_t*>(globalLock(handle));
  if (bitmap == nullptr) {
    globalFree(handle);
    return kNoHandle;
  }
  // The block is rounded up to an even length: the padding byte is written too, as it is saved.
  std::memset(bitmap, 0xFF, size);
  std::memset(bitmap + size, 0, globalSize(handle) - size);
  setBitmapSize(bitmap, width, height);
  globalUnlock(handle);
  return handle;
}

void selectBitmaps(std::uint8_t* sourceBitmap, std::uint8_t* destinationBitmap, std::uint16_t code) {
  source = describe(sourceBitmap);
  destination = describe(destinationBitmap);
  transformCode = code;
}

void selectTargetBitmap(std::uint8_t* targetBitmap) { target = describe(targetBitmap); }

void flipBitmapCopy(const std::uint8_t* sourceBitmap, std::uint8_t* destinationBitmap) {
  const int width = bitmapWidth(sourceBitmap);
  const int height = bitmapHeight(sourceBitmap);
  setBitmapSize(destinationBitmap, width, height);
  const std::size_t rowBytes = bitmapRowBytes(width);
  for (int i = 0; i < height; ++i)
    std::memcpy(bitmapRow(destinationBitmap, height - 1 - i), bitmapRow(sourceBitmap, i), rowBytes);
}

std::uint16_t getSourcePixel(int x, int y) { return *pixelByte(source, x, y) & pixelMask(x); }

void setDestPixel(int x, int y, int value) {
  std::uint8_t* at = pixelByte(destination, x, y);
  if (value != 0)
    *at |= pixelMask(x);
  else
    *at &= static_cast<std::uint8_t>(~pixelMask(x));
}

void transformPixel(int x, int y) {
  if (getSourcePixel(x, y) != 0) return;
  switch (transformCode) {
    case kTurnClockwise: inkDestPixel(source.height - 1 - y, x); return;
    case kTurnHalf: inkDestPixel(source.width - 1 - x, source.height - 1 - y); return;
    case kMirrorLeftRight: inkDestPixel(source.width - 1 - x, y); return;
    default: inkDestPixel(y, source.width - 1 - x); return;
  }
}

void transformRows(int firstRow, int rowCount) {
  const int end = firstRow + rowCount;
  switch (transformCode) {
    case kTurnHalf:
      for (int y = firstRow; y < end; ++y) mirrorRow(y, source.height - 1 - y);
      return;
    case kMirrorLeftRight:
      for (int y = firstRow; y < end; ++y) mirrorRow(y, y);
      return;
    default:
      for (int y = firstRow; y < end; y += 8) turnGroup(y, end, transformCode == kTurnClockwise);
      return;
  }
}

void copyInkPixel(int sx, int sy, int dx, int dy) {
  if (getSourcePixel(sx, sy) == 0) inkDestPixel(dx, dy);
}

void andRowIntoTarget(int row) {
  std::uint8_t* to = target.rows + static_cast<std::size_t>(row) * target.rowBytes;
  for (int b = 0; b < target.rowBytes; ++b) to[b] &= destination.rows[b];
}

void andSourceRowIntoDest(int row) {
  const std::uint8_t* from = source.rows + static_cast<std::size_t>(row) * source.rowBytes;
  for (int b = 0; b < destination.rowBytes; ++b) destination.rows[b] &= from[b];
}

void shiftBitsLeft(int count, int bits, std::uint8_t* row, int readable) {
  for (int b = 0; b < count; ++b) {
    const unsigned next = b + 1 < readable ? row[b + 1] : 0u;
    row[b] = static_cast<std::uint8_t>(row[b] << bits | next >> (8 - bits));
  }
}
