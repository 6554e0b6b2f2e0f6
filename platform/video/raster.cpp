#include "platform/video/raster.h"

#include <array>
#include <bit>
#include <cstring>

namespace video {
namespace {

static_assert(std::endian::native == std::endian::little, "the 8-pixel spread table assumes little-endian words");

// For each source byte, a word whose byte k is FFh when bit 7 - k is set: eight pixels at once.
constexpr std::array<std::uint64_t, 256> kSpread = [] {
  std::array<std::uint64_t, 256> table{};
  for (int bits = 0; bits < 256; ++bits)
    for (int k = 0; k < 8; ++k)
      if (bits & (0x80 >> k)) table[bits] |= std::uint64_t{0xFF} << (8 * k);
  return table;
}();

template <WriteMode M, typename T>
inline T combine(T target, T source) {
  if constexpr (M == WriteMode::Or) return target | source;
  if constexpr (M == WriteMode::And) return target & source;
  if constexpr (M == WriteMode::Xor) return target ^ source;
  return source;
}

// Calls f with the write mode as a compile-time constant, so each row loop is specialised.
template <typename F>
inline void withMode(WriteMode mode, F&& f) {
  switch (mode) {
    case WriteMode::Or: f.template operator()<WriteMode::Or>(); break;
    case WriteMode::And: f.template operator()<WriteMode::And>(); break;
    case WriteMode::Xor: f.template operator()<WriteMode::Xor>(); break;
    case WriteMode::Replace: f.template operator()<WriteMode::Replace>(); break;
  }
}

inline std::uint8_t combineByte(WriteMode mode, std::uint8_t target, std::uint8_t source) {
  switch (mode) {
    case WriteMode::Or: return target | source;
    case WriteMode::And: return target & source;
    case WriteMode::Xor: return target ^ source;
    case WriteMode::Replace: break;
  }
  return source;
}

inline bool bitAt(const Surface& s, int x, int y) {
  return (s.pixels[y * s.pitch + (x >> 3)] >> (7 - (x & 7))) & 1;
}

inline void setBit(const Surface& s, int x, int y, bool on) {
  std::uint8_t& byte = s.pixels[y * s.pitch + (x >> 3)];
  const std::uint8_t mask = static_cast<std::uint8_t>(0x80 >> (x & 7));
  byte = on ? (byte | mask) : (byte & ~mask);
}

inline bool sourceBit(const std::uint8_t* source, int bit) { return (source[bit >> 3] >> (7 - (bit & 7))) & 1; }

// Eight source bits from `bit` on; all eight lie inside the run being put, so no byte past it is read.
inline std::uint8_t sourceByte(const std::uint8_t* source, int bit) {
  const int index = bit >> 3, shift = bit & 7;
  if (shift == 0) return source[index];
  return static_cast<std::uint8_t>(source[index] << shift | source[index + 1] >> (8 - shift));
}

}  // namespace

WriteMode writeModeOf(std::uint16_t mode) {
  switch (mode & 0xFF) {
    case 0: return WriteMode::Or;
    case 1: return WriteMode::And;
    case 4: return WriteMode::Xor;
    default: return WriteMode::Replace;
  }
}

std::uint8_t inkOf(const Surface& surface, int colour) {
  const std::uint8_t index = static_cast<std::uint8_t>(colour & 0x0F);
  if (surface.mono) return index ? kWhite : 0;
  return index;
}

Paint paintOf(const Surface& surface, int colour, const std::uint8_t* pattern) {
  Paint paint;
  paint.ink = inkOf(surface, colour);
  paint.back = (colour & 0x0F) ? 0 : inkOf(surface, kPaper);
  paint.pattern = pattern;
  return paint;
}

std::uint8_t readPixel(const Surface& s, int x, int y) {
  if (s.oneBit) return bitAt(s, x, y) ? kWhite : 0;
  return s.pixels[y * s.pitch + x];
}

void writePixel(const Surface& s, int x, int y, std::uint8_t colour, WriteMode mode) {
  if (s.oneBit) {
    setBit(s, x, y, combineByte(mode, bitAt(s, x, y), colour != 0) != 0);
    return;
  }
  std::uint8_t& pixel = s.pixels[y * s.pitch + x];
  pixel = combineByte(mode, pixel, colour);
}

void fillRow(const Surface& s, int y, int x1, int x2, const Paint& paint, WriteMode mode) {
  const std::uint8_t bits = paint.pattern ? paint.pattern[y & 7] : 0xFF;
  auto toneAt = [&](int x) { return (bits >> (7 - (x & 7))) & 1 ? paint.ink : paint.back; };
  if (s.oneBit) {
    for (int x = x1; x <= x2; ++x) writePixel(s, x, y, toneAt(x), mode);
    return;
  }
  std::uint8_t* row = s.pixels + y * s.pitch;
  const int count = x2 - x1 + 1;
  // A pattern row of one tone (a solid fill) fills as a plain colour.
  if (bits == 0xFF || bits == 0) {
    const std::uint8_t tone = toneAt(0);
    if (mode == WriteMode::Replace) {
      std::memset(row + x1, tone, static_cast<std::size_t>(count));
      return;
    }
    withMode(mode, [&]<WriteMode M>() {
      for (int x = x1; x <= x2; ++x) row[x] = combine<M>(row[x], tone);
    });
    return;
  }
  std::uint8_t tones[8];
  for (int k = 0; k < 8; ++k) tones[k] = toneAt(k);
  withMode(mode, [&]<WriteMode M>() {
    for (int x = x1; x <= x2; ++x) row[x] = combine<M>(row[x], tones[x & 7]);
  });
}

void maskRow(const Surface& s, int y, int x1, int x2, std::uint8_t colour, std::uint16_t mask) {
  if (mask == 0xFFFF) {
    fillRow(s, y, x1, x2, Paint{colour, colour, nullptr}, WriteMode::Replace);
    return;
  }
  for (int x = x1; x <= x2; ++x)
    if ((mask >> (15 - (x & 15))) & 1) writePixel(s, x, y, colour, WriteMode::Replace);
}

void putBitRow(const Surface& s, int x, int y, const std::uint8_t* source, int bit, int count, std::uint8_t one,
               std::uint8_t zero, WriteMode mode) {
  if (s.oneBit) {
    for (int i = 0; i < count; ++i) writePixel(s, x + i, y, sourceBit(source, bit + i) ? one : zero, mode);
    return;
  }
  std::uint8_t* target = s.pixels + y * s.pitch + x;
  const std::uint64_t ones = 0x0101010101010101ull * one;
  const std::uint64_t zeros = 0x0101010101010101ull * zero;
  withMode(mode, [&]<WriteMode M>() {
    int i = 0;
    for (; i + 8 <= count; i += 8) {
      const std::uint64_t spread = kSpread[sourceByte(source, bit + i)];
      const std::uint64_t pixels = (spread & ones) | (~spread & zeros);
      std::uint64_t current;
      std::memcpy(&current, target + i, 8);
      current = combine<M>(current, pixels);
      std::memcpy(target + i, &current, 8);
    }
    if (i == count) return;
    // The last 1 to 7 pixels (all of a narrow glyph's row) from one spread byte; the source byte after
    // is read only when those pixels reach into it.
    const int left = count - i, at = bit + i, shift = at & 7;
    unsigned bits = static_cast<unsigned>(source[at >> 3]) << shift;
    if (shift + left > 8) bits |= source[(at >> 3) + 1] >> (8 - shift);
    const std::uint64_t spread = kSpread[bits & 0xFF];
    const std::uint64_t pixels = (spread & ones) | (~spread & zeros);
    for (int k = 0; k < left; ++k)
      target[i + k] = combine<M>(target[i + k], static_cast<std::uint8_t>(pixels >> (8 * k)));
  });
}

void copyRow(const Surface& s, int sourceY, int sourceX, int targetY, int targetX, int count) {
  if (!s.oneBit) {
    std::memmove(s.pixels + targetY * s.pitch + targetX, s.pixels + sourceY * s.pitch + sourceX,
                 static_cast<std::size_t>(count));
    return;
  }
  // Walk against the direction of the move so that an overlapping run is read before it is written.
  if (sourceY == targetY && targetX > sourceX) {
    for (int i = count - 1; i >= 0; --i) setBit(s, targetX + i, targetY, bitAt(s, sourceX + i, sourceY));
    return;
  }
  for (int i = 0; i < count; ++i) setBit(s, targetX + i, targetY, bitAt(s, sourceX + i, sourceY));
}

}  // namespace video
