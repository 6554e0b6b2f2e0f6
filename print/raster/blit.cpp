// blitBitmapClipped: a one-bit bitmap copied into the target, clipped, with replace or AND and an
// optional inversion of the source.
//
// The clip gives, for every row, the target pixels left .. right that receive source pixels X - x.
// Target byte k then takes source bytes k - q (aligned, x = 8q) or the bits of source bytes k - q - 1
// and k - q spread across it (shifted, x = 8q + s with 0 < s < 8, floor division so that x < 0 works
// the same). Only the first and last target bytes of a row need masks and bounds-checked source reads;
// the bytes between them read source bytes that always lie inside the row, and go 8 at a time.
//
// A bitmap no more than 7 bytes wide (every glyph of text sizes) whose left edge is not clipped past its
// first target byte takes a path of its own: a source row lands in at most 8 target bytes, so each row
// is one 64-bit read, shift, mask and write of the target.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "document/pictures/bitmap.h"
#include "print/raster/target_state.h"

namespace {

struct RowSpan {
  int q = 0;      // x = 8q + shift
  int shift = 0;  // 0 .. 7
  int firstByte = 0;
  int lastByte = 0;
  std::uint8_t leftMask = 0;   // target bits of the first byte that are written
  std::uint8_t rightMask = 0;  // target bits of the last byte that are written
  int sourceRowBytes = 0;
};

constexpr std::uint64_t repeatByte(std::uint8_t value) { return 0x0101010101010101ull * value; }

inline std::uint64_t load64(const std::uint8_t* at) {
  std::uint64_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}
inline void store64(std::uint8_t* at, std::uint64_t value) { std::memcpy(at, &value, sizeof value); }

template <bool And, bool Invert, bool Shifted>
struct RowKernel {
  // Source byte i of the row, 0 outside it (only the edge bytes can reach outside).
  static std::uint8_t sourceAt(const std::uint8_t* source, int i, int rowBytes) {
    return i >= 0 && i < rowBytes ? source[i] : 0;
  }

  static std::uint8_t edgeValue(const std::uint8_t* source, int k, const RowSpan& span) {
    unsigned value;
    if constexpr (Shifted) {
      value = (sourceAt(source, k - span.q - 1, span.sourceRowBytes) << (8 - span.shift)) |
              (sourceAt(source, k - span.q, span.sourceRowBytes) >> span.shift);
    } else {
      value = sourceAt(source, k - span.q, span.sourceRowBytes);
    }
    if constexpr (Invert) value = ~value;
    return static_cast<std::uint8_t>(value);
  }

  static void writeMasked(std::uint8_t& at, std::uint8_t value, std::uint8_t mask) {
    if constexpr (And) {
      at = static_cast<std::uint8_t>(at & (value | ~mask));
    } else {
      at = static_cast<std::uint8_t>((at & ~mask) | (value & mask));
    }
  }

  template <typename Word>
  static Word combine(Word target, Word value) {
    if constexpr (Invert) value = static_cast<Word>(~value);
    if constexpr (And) return static_cast<Word>(target & value);
    return value;
  }

  // Target bytes target[0 .. count - 1] from source bytes source[0 .. count - 1] (aligned) or from the
  // bits of source[i - 1] and source[i] (shifted).
  static void interior(std::uint8_t* target, const std::uint8_t* source, int count, int shift) {
    int i = 0;
    if constexpr (!Shifted) {
      if constexpr (!And && !Invert) {
        std::memcpy(target, source, static_cast<std::size_t>(count));
        return;
      }
      for (; i + 8 <= count; i += 8) store64(target + i, combine(load64(target + i), load64(source + i)));
      for (; i < count; ++i) target[i] = combine(target[i], source[i]);
    } else {
      const int up = 8 - shift;
      const std::uint64_t upMask = repeatByte(static_cast<std::uint8_t>(0xFF << up));
      const std::uint64_t downMask = repeatByte(static_cast<std::uint8_t>(0xFF >> shift));
      // Shifting a whole word moves bits across byte lanes; the masks keep only each lane's own bits.
      for (; i + 8 <= count; i += 8) {
        const std::uint64_t value =
            ((load64(source + i - 1) << up) & upMask) | ((load64(source + i) >> shift) & downMask);
        store64(target + i, combine(load64(target + i), value));
      }
      for (; i < count; ++i) {
        const auto value = static_cast<std::uint8_t>((source[i - 1] << up) | (source[i] >> shift));
        target[i] = combine(target[i], value);
      }
    }
  }

  static void row(std::uint8_t* target, const std::uint8_t* source, const RowSpan& span) {
    if (span.firstByte == span.lastByte) {
      writeMasked(target[span.firstByte], edgeValue(source, span.firstByte, span),
                  static_cast<std::uint8_t>(span.leftMask & span.rightMask));
      return;
    }
    writeMasked(target[span.firstByte], edgeValue(source, span.firstByte, span), span.leftMask);
    const int inner = span.firstByte + 1;
    interior(target + inner, source + (inner - span.q), span.lastByte - inner, span.shift);
    writeMasked(target[span.lastByte], edgeValue(source, span.lastByte, span), span.rightMask);
  }
};

// A narrow bitmap: rows of at most 7 source bytes, drawn into the 8 target bytes from firstByte on,
// which all lie inside the target. Bit 63 - j of a word is target pixel 8 * firstByte + j.
struct NarrowBlit {
  std::uint8_t* target = nullptr;  // byte firstByte of the first target row
  std::size_t targetRowBytes = 0;
  const std::uint8_t* source = nullptr;  // the first source row drawn
  std::size_t sourceRowBytes = 0;  // R
  std::size_t sourceOffset = 0;    // of `source` in the bitmap block
  std::size_t blockSize = 0;       // of the bitmap block
  std::size_t rows = 0;
  std::size_t forwardRows = 0;  // the first rows, whose 8 bytes from their start lie inside the block
  int offset = 0;  // x - 8 * firstByte: where source pixel 0 falls in the word, 0 .. 7
  std::uint64_t mask = 0;  // the pixels left .. right
};

inline std::uint64_t loadBigEndian64(const std::uint8_t* at) {
  std::uint64_t value = load64(at);
  if constexpr (std::endian::native == std::endian::little) value = __builtin_bswap64(value);
  return value;
}
inline void storeBigEndian64(std::uint8_t* at, std::uint64_t value) {
  if constexpr (std::endian::native == std::endian::little) value = __builtin_bswap64(value);
  store64(at, value);
}

// Bits read beyond a source row's width (its padding, the next row) map to target pixels past
// `right`, so the mask drops them. No read leaves the bitmap block: a row is read as the 8 bytes from
// its start, or the last rows as the 8 bytes that end with them, or (in a block under 8 bytes) a byte
// at a time.
template <bool And, bool Invert>
void narrowRows(const NarrowBlit& blit) {
  // Locals throughout: a store through a byte pointer could alias the record.
  std::uint8_t* target = blit.target;
  const std::uint8_t* source = blit.source;
  const std::uint64_t mask = blit.mask;
  const std::size_t targetRowBytes = blit.targetRowBytes;
  const std::size_t sourceRowBytes = blit.sourceRowBytes;
  const std::size_t rows = blit.rows;
  const int offset = blit.offset;
  const auto draw = [&](std::uint64_t bits) {
    bits >>= offset;
    if constexpr (Invert) bits = ~bits;
    std::uint64_t word = loadBigEndian64(target);
    if constexpr (And) {
      word &= bits | ~mask;
    } else {
      word = (word & ~mask) | (bits & mask);
    }
    storeBigEndian64(target, word);
    target += targetRowBytes;
    source += sourceRowBytes;
  };
  const std::size_t end = blit.sourceOffset + rows * sourceRowBytes;
  std::size_t row = 0;
  for (const std::size_t forward = blit.forwardRows; row < forward; ++row) draw(loadBigEndian64(source));
  if (row == rows) return;
  if (blit.sourceOffset + (row + 1) * sourceRowBytes >= 8 && end <= blit.blockSize) {
    const int up = static_cast<int>(64 - 8 * sourceRowBytes);
    for (; row < rows; ++row) draw(loadBigEndian64(source + sourceRowBytes - 8) << up);
    return;
  }
  for (; row < rows; ++row) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < sourceRowBytes; ++i) bits |= static_cast<std::uint64_t>(source[i]) << (56 - 8 * i);
    draw(bits);
  }
}

using RowFunction = void (*)(std::uint8_t*, const std::uint8_t*, const RowSpan&);

// Indexed by AND * 4 + invert * 2 + shifted.
constexpr RowFunction kRowKernels[8] = {
    RowKernel<false, false, false>::row, RowKernel<false, false, true>::row,
    RowKernel<false, true, false>::row,  RowKernel<false, true, true>::row,
    RowKernel<true, false, false>::row,  RowKernel<true, false, true>::row,
    RowKernel<true, true, false>::row,   RowKernel<true, true, true>::row,
};

}  // namespace

void blitBitmapClipped(int x, int y, const std::uint8_t* bitmap, int mode, std::uint16_t /*colour*/) {
  const RasterTarget& target = rasterTarget();
  if (bitmap == nullptr || target.bits == nullptr) return;
  const int width = bitmapWidth(bitmap);
  const int height = bitmapHeight(bitmap);
  if (width <= 0 || height <= 0) return;
  const RasterClip& clip = target.clip;
  const long long left = std::max<long long>(x, clip.x1);
  const long long right = std::min<long long>(static_cast<long long>(x) + width - 1, clip.x2);
  const long long top = std::max<long long>(y, clip.y1);
  const long long bottom = std::min<long long>(static_cast<long long>(y) + height - 1, clip.y2);
  if (left > right || top > bottom) return;

  const int sourceRowBytes = bitmapRowBytes(width);
  const int firstByte = static_cast<int>(left >> 3);
  const bool andMode = (mode & 0xFF) == kBlitAnd;
  const bool invert = (mode & kBlitInvert) != 0;
  const std::size_t targetRowBytes = static_cast<std::size_t>(target.rowBytes);
  if (sourceRowBytes <= 7 && x >= 8LL * firstByte &&
      static_cast<std::size_t>(bottom) * targetRowBytes + static_cast<std::size_t>(firstByte) + 8 <=
          targetRowBytes * static_cast<std::size_t>(target.height)) {
    NarrowBlit blit;
    blit.target = target.bits + static_cast<std::size_t>(top) * targetRowBytes + firstByte;
    blit.targetRowBytes = targetRowBytes;
    blit.sourceRowBytes = static_cast<std::size_t>(sourceRowBytes);
    blit.sourceOffset = kBitmapHeaderSize + static_cast<std::size_t>(top - y) * blit.sourceRowBytes;
    blit.source = bitmap + blit.sourceOffset;
    blit.blockSize = kBitmapHeaderSize + static_cast<std::size_t>(height) * blit.sourceRowBytes;
    blit.rows = static_cast<std::size_t>(bottom - top + 1);
    // Of the bitmap's last rows, those less than 8 bytes from the block's end cannot be read forward.
    constexpr std::size_t kShortRows[8] = {0, 7, 3, 2, 1, 1, 1, 1};
    const std::size_t rowsLeft = static_cast<std::size_t>(y + height - top);
    const std::size_t shortRows = kShortRows[sourceRowBytes];
    blit.forwardRows = rowsLeft > shortRows ? std::min(blit.rows, rowsLeft - shortRows) : 0;
    blit.offset = static_cast<int>(x - 8LL * firstByte);
    const int from = static_cast<int>(left & 7);
    const int to = static_cast<int>(right - 8LL * firstByte);
    blit.mask = (~0ull >> from) & (~0ull << (63 - to));
    // Called by name, not through a table: a page of text makes this call for every glyph.
    if (andMode) {
      invert ? narrowRows<true, true>(blit) : narrowRows<true, false>(blit);
    } else {
      invert ? narrowRows<false, true>(blit) : narrowRows<false, false>(blit);
    }
    return;
  }

  RowSpan span;
  span.shift = x & 7;
  span.q = x >> 3;
  span.firstByte = firstByte;
  span.lastByte = static_cast<int>(right >> 3);
  span.leftMask = static_cast<std::uint8_t>(0xFF >> (left & 7));
  span.rightMask = static_cast<std::uint8_t>(0xFF << (7 - (right & 7)));
  span.sourceRowBytes = sourceRowBytes;
  const RowFunction copyRow = kRowKernels[(andMode ? 4 : 0) + (invert ? 2 : 0) + (span.shift != 0 ? 1 : 0)];
  for (long long row = top; row <= bottom; ++row) {
    copyRow(targetRow(target, static_cast<int>(row)), bitmapRow(bitmap, static_cast<int>(row - y)), span);
  }
}
