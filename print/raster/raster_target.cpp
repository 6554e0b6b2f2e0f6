// The drawing target and its primitives: set-up, clip, colour, pen, pattern phase, pixels, lines,
// spans and rectangles.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "print/raster/target_state.h"

namespace {

RasterTarget target;

int floorDiv(int value, int divisor) {
  const int quotient = value / divisor;
  return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}
int floorMod(long long value, int divisor) {
  const long long rest = value % divisor;
  return static_cast<int>(rest < 0 ? rest + divisor : rest);
}

// The pattern as the fetch sees it: W clamped to the row size, V at least 1.
int patternWidth(const RasterPattern& p) { return std::min<int>(p.width, kPatternRowBytes); }
bool patternActive(const RasterPattern& p) { return p.period != 0 && p.width != 0; }

// A phase a caller left at or past its limit advances to 0, as the last phase does.
int currentColumn(const RasterPattern& p) { return std::min<int>(p.columnPhase, patternWidth(p) - 1); }

void advanceColumns(RasterPattern& p, long long count) {
  p.columnPhase = static_cast<std::uint16_t>(floorMod(currentColumn(p) + count, patternWidth(p)));
}

void advanceRows(RasterPattern& p, long long count) {
  if (!patternActive(p)) return;
  const int row = std::min<int>(p.rowPhase, p.period - 1);
  p.rowPhase = static_cast<std::uint16_t>(floorMod(row + count, p.period));
}

// The pattern row of the current row phase, with the colour applied: byte j is the one a fetch at
// column phase j gives.
const std::uint8_t* patternRow(const RasterPattern& p, std::uint8_t* inverted, bool invert) {
  const int repeat = std::max<int>(p.rowRepeat, 1);
  const int phase = std::min<int>(p.rowPhase, p.period - 1);
  const std::uint8_t* row = &p.bytes[static_cast<std::size_t>((phase / repeat) % kPatternRows) * kPatternRowBytes];
  if (!invert) return row;
  for (int i = 0; i < kPatternRowBytes; ++i) inverted[i] = static_cast<std::uint8_t>(~row[i]);
  return inverted;
}

inline void mergeByte(std::uint8_t& at, std::uint8_t value, std::uint8_t mask) {
  at = static_cast<std::uint8_t>((at & ~mask) | (value & mask));
}

// The target bytes of pixels x1 .. x2 of a row, and the bits of the first and last that they cover.
struct ByteRange {
  int first;
  int last;
  std::uint8_t leftMask;
  std::uint8_t rightMask;
};
ByteRange byteRange(int x1, int x2) {
  return {x1 >> 3, x2 >> 3, static_cast<std::uint8_t>(0xFF >> (x1 & 7)),
          static_cast<std::uint8_t>(0xFF << (7 - (x2 & 7)))};
}

// Pixels x1 .. x2 of row y, all inside the clip, set to one byte value.
void fillSolid(int y, int x1, int x2, std::uint8_t value) {
  std::uint8_t* row = targetRow(target, y);
  const ByteRange r = byteRange(x1, x2);
  if (r.first == r.last) {
    mergeByte(row[r.first], value, static_cast<std::uint8_t>(r.leftMask & r.rightMask));
    return;
  }
  mergeByte(row[r.first], value, r.leftMask);
  std::memset(row + r.first + 1, value, static_cast<std::size_t>(r.last - r.first - 1));
  mergeByte(row[r.last], value, r.rightMask);
}

// Pixels x1 .. x2 of row y, all inside the clip, from the pattern: every target byte touched takes one
// fetched pattern byte, the column phase advancing before each fetch.
void fillPatterned(int y, int x1, int x2) {
  RasterPattern& p = target.pattern;
  std::uint8_t inverted[kPatternRowBytes];
  const std::uint8_t* source = patternRow(p, inverted, target.colour != 0);
  const int w = patternWidth(p);
  int column = currentColumn(p);
  auto fetch = [&] {
    column = column + 1 < w ? column + 1 : 0;
    return source[column];
  };
  std::uint8_t* row = targetRow(target, y);
  const ByteRange r = byteRange(x1, x2);
  if (r.first == r.last) {
    mergeByte(row[r.first], fetch(), static_cast<std::uint8_t>(r.leftMask & r.rightMask));
    p.columnPhase = static_cast<std::uint16_t>(column);
    return;
  }
  mergeByte(row[r.first], fetch(), r.leftMask);
  // Whole bytes: the first W are fetched, then the run is doubled by copies of itself (a multiple of
  // W bytes each time, so the pattern continues).
  std::uint8_t* run = row + r.first + 1;
  const int count = r.last - r.first - 1;
  const int seeded = std::min(count, w);
  for (int i = 0; i < seeded; ++i) run[i] = fetch();
  for (int filled = seeded; filled < count;) {
    const int copy = std::min(filled, count - filled);
    std::memcpy(run + filled, run, static_cast<std::size_t>(copy));
    filled += copy;
  }
  column = (column + count - seeded) % w;
  mergeByte(row[r.last], fetch(), r.rightMask);
  p.columnPhase = static_cast<std::uint16_t>(column);
}

void drawSpan(int y, int x1, int x2) {
  const RasterClip& clip = target.clip;
  if (y < clip.y1 || y > clip.y2) return;
  if (x1 > x2) std::swap(x1, x2);
  if (x2 < clip.x1 || x1 > clip.x2) return;
  RasterPattern& p = target.pattern;
  if (x1 < clip.x1) {
    // The bytes cut off still count, so the pattern keeps its place on the byte grid.
    if (patternActive(p)) advanceColumns(p, floorDiv(clip.x1, 8) - floorDiv(x1, 8));
    x1 = clip.x1;
  }
  x2 = std::min(x2, clip.x2);
  if (x1 > x2) return;  // an empty clip
  if (patternActive(p)) {
    fillPatterned(y, x1, x2);
    return;
  }
  fillSolid(y, x1, x2, target.colour != 0 ? 0xFF : 0x00);
}

void setClippedPixel(int x, int y) {
  if (!insideClip(target.clip, x, y)) return;
  std::uint8_t& at = targetRow(target, y)[x >> 3];
  const auto mask = static_cast<std::uint8_t>(0x80 >> (x & 7));
  at = static_cast<std::uint8_t>(target.colour != 0 ? at | mask : at & ~mask);
}

// A pen-size block whose top-left pixel is (x - (pen width - 1) / 2, y - (pen height - 1) / 2).
void plotPen(int x, int y) {
  if (target.penWidth == 1 && target.penHeight == 1) {
    setClippedPixel(x, y);
    return;
  }
  const RasterClip& clip = target.clip;
  const int left = std::max(x - (target.penWidth - 1) / 2, clip.x1);
  const int right = std::min(x - (target.penWidth - 1) / 2 + target.penWidth - 1, clip.x2);
  const int top = std::max(y - (target.penHeight - 1) / 2, clip.y1);
  const int bottom = std::min(y - (target.penHeight - 1) / 2 + target.penHeight - 1, clip.y2);
  if (left > right) return;  // also a pen of width 0
  for (int row = top; row <= bottom; ++row) fillSolid(row, left, right, target.colour != 0 ? 0xFF : 0x00);
}

}  // namespace

RasterTarget& rasterTarget() { return target; }

void rasterInit(int width, int height, std::uint8_t* bits) {
  target.bits = bits;
  target.width = std::max(width, 0);
  target.height = std::max(height, 0);
  target.rowBytes = (target.width + 7) / 8;
  target.clip = {0, 0, target.width - 1, target.height - 1};
  target.colour = 1;
  target.penWidth = 1;
  target.penHeight = 1;
  target.pattern.period = 0;
  target.pattern.width = 0;
  target.pattern.rowRepeat = 0;
}

RasterClip rasterGetClip() { return target.clip; }

void rasterSetClip(const RasterClip& clip) {
  target.clip = {std::max(clip.x1, 0), std::max(clip.y1, 0), std::min(clip.x2, target.width - 1),
                 std::min(clip.y2, target.height - 1)};
}

void rasterSetPen(int width, int height) {
  target.penWidth = width & 0xFF;
  target.penHeight = height & 0xFF;
}

RasterPattern* rasterPattern() { return &target.pattern; }

void rasterSetPatternPhase(int x, int y) {
  RasterPattern& p = target.pattern;
  const int w = patternWidth(p);
  p.columnPhase = static_cast<std::uint16_t>(w == 0 ? 0 : floorMod(floorDiv(x + 8, 8), w));
  p.rowPhase = static_cast<std::uint16_t>(p.period == 0 ? 0 : floorMod(y, p.period));
}

void rasterSetColour(int value) { target.colour = (value & 0xFF) != 0 ? 1 : 0; }

int rasterGetColour() { return target.colour; }

void rasterSetPixel(int x, int y) { setClippedPixel(x, y); }

void rasterLine(int x1, int y1, int x2, int y2) {
  if (y1 == y2) {
    drawSpan(y1, x1, x2);
    return;
  }
  // Bresenham along the major axis, in 64 bits so that long lines cannot overflow the error term.
  const long long dx = std::llabs(static_cast<long long>(x2) - x1);
  const long long dy = std::llabs(static_cast<long long>(y2) - y1);
  const int stepX = x2 >= x1 ? 1 : -1;
  const int stepY = y2 >= y1 ? 1 : -1;
  const bool alongX = dx >= dy;
  const long long major = alongX ? dx : dy;
  const long long minor = alongX ? dy : dx;
  long long error = 2 * minor - major;
  int x = x1;
  int y = y1;
  for (long long i = 0; i <= major; ++i) {
    plotPen(x, y);
    if (error < 0) {
      if (alongX) x += stepX; else y += stepY;
      error += 2 * minor;
    } else {
      x += stepX;
      y += stepY;
      error += 2 * minor - 2 * major;
    }
  }
}

void rasterRect(int x1, int y1, int x2, int y2, int mode) {
  if (mode != kRasterFill) {
    rasterLine(x1, y1, x2, y1);
    rasterLine(x1, y1, x1, y2);
    rasterLine(x2, y2, x1, y2);
    rasterLine(x2, y2, x2, y1);
    return;
  }
  RasterPattern& p = target.pattern;
  const std::uint16_t startColumn = p.columnPhase;
  auto fillRow = [&](int y) {
    p.columnPhase = startColumn;
    drawSpan(y, x1, x2);
    advanceRows(p, 1);
  };
  fillRow(y1);
  if (y2 <= y1) return;
  // Rows outside the clip draw nothing; only the pattern row moves on for them.
  long long y = static_cast<long long>(y1) + 1;
  if (y < target.clip.y1) {
    const long long skipped = std::min<long long>(target.clip.y1, static_cast<long long>(y2) + 1) - y;
    advanceRows(p, skipped);
    y += skipped;
  }
  const long long end = std::min(y2, target.clip.y2);
  for (; y <= end; ++y) fillRow(static_cast<int>(y));
  if (y <= y2) {
    advanceRows(p, y2 - y + 1);
    p.columnPhase = startColumn;
  }
}
