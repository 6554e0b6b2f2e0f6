#include "print/backends/raster/passes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/debug/debug.h"
#include "print/backends/raster/driver_pointers.h"
#include "print/backends/raster/text_lines.h"
#include "print/helpers/helpers.h"
#include "print/ports/byte_sink.h"
#include "print/status/status_box.h"

namespace {

// Pass flags of the resolution record.
constexpr std::uint16_t kColumnMode = 0x0001;
constexpr std::uint16_t kReverseBits = 0x0002;
constexpr std::uint16_t kInvertAgain = 0x0010;
constexpr std::uint16_t kSixBits = 0x0040;
constexpr std::uint16_t kInterleaved = 0x1000;

constexpr int kBandBytes = 32768;  // the widest band row

// Line-spacing methods (the mod byte of lineSpacing1).
constexpr int kSpacingSet = 0;
constexpr int kSpacingValue = 1;
constexpr int kSpacingByItself = 4;
constexpr int kSpacingByItselfToo = 6;
constexpr int kSpacingRepeat = 7;
constexpr int kMaxSpacingRepeat = 255;

constexpr std::uint8_t kCarriageReturn = 13;

struct PassState {
  PassCalls calls;
  std::uint16_t driverFlags = 0;
  std::uint16_t passFlags = 0;
  int firstFont = -1;
  int firstSize = 0;
  int pins = 0;
  int bitsPerByte = 8;
  int bytesPerColumn = 1;
  std::vector<std::uint8_t> lineBuffer;
  bool haveBuffer = false;
  // The band being sent.
  const std::uint8_t* band = nullptr;
  int width = 0;
  int rowBytes = 0;
  int rows = 0;
  int top = 0;
  std::uint8_t lastByteMask = 0xFF;  // the bits of a row's last byte that are dots
  // The pass being built.
  int row = 0;
  int passRows = 0;
  int nextBreak = kNoTextBreak;
  int breakAfter = kNoTextBreak;
  int leftDot = -1;
  int rightDot = -1;
  bool phaseA = false;
  bool phaseB = false;
  int head = 0;
  std::array<std::uint8_t, 256> transformed{};  // transformPassByte of every value
  bool transformIsXor = false;                   // transformed[v] is v ^ transformed[0] for every v
  int spacingA = -1;
  int spacingB = -1;
};

PassState s;

const DriverPointers& driver() { return driverPointers(); }
bool columnMode() { return (s.passFlags & kColumnMode) != 0; }
bool interleaved() { return (s.passFlags & kInterleaved) != 0; }
int spacingMethod() { return driver().codes.code(kCodeLineSpacing).mod; }
bool hasMoveCommand() { return spacingMethod() == kSpacingByItself || spacingMethod() == kSpacingByItselfToo; }
int dots(int twips, int dpi) { return static_cast<int>(static_cast<long>(twips) * dpi / 1440); }

int sendCarriageReturn() {
  s.head = 0;
  return sendByte(kCarriageReturn);
}

// A band byte with the dots beyond the width read as white.
std::uint8_t bandByte(int y, int byteColumn) {
  const std::uint8_t value = s.band[static_cast<std::size_t>(y) * s.rowBytes + byteColumn];
  return byteColumn == s.rowBytes - 1 ? static_cast<std::uint8_t>(value | ~s.lastByteMask) : value;
}

// 1 when dot (x, y) of the band is white; rows outside the band and columns outside the width are.
int whiteDot(int x, int y) {
  if (y < 0 || y >= s.rows || x < 0 || x >= s.width) return 1;
  return (s.band[static_cast<std::size_t>(y) * s.rowBytes + x / 8] >> (7 - x % 8)) & 1;
}

int nextTextBreak(int row) {
  const int h = interleaved() ? 16 : columnMode() ? s.pins : 1;
  const int found = firstRegisteredRow(s.top + row, s.top + row + h - 1);
  if (found == kNoTextBreak) return columnMode() && row + h - 1 >= s.rows - 1 ? s.top + s.rows : kNoTextBreak;
  return std::min(found, s.top + s.rows);
}

int defaultPassRows() {
  if (interleaved()) return s.phaseB ? 15 : 1;
  return columnMode() ? s.pins : 1;
}

int passRowsFor(int r) {
  const int B = s.nextBreak;
  const int B2 = s.breakAfter;
  if (B == kNoTextBreak) return defaultPassRows();
  if (r + s.top == B) {
    if (B2 == B || B2 == kNoTextBreak) return defaultPassRows();
    if (interleaved()) return s.phaseB ? B2 - B : 1;
    return columnMode() ? B2 - B : 1;
  }
  if (interleaved()) return s.phaseB ? B - r - s.top : 1;
  return columnMode() ? B - r - s.top : 1;
}

// The leftmost and rightmost inked dot over the pass's rows inside the band; -1 when it is blank. The
// rows are taken together: a byte column (a word of eight, while they lie before the row's last byte,
// whose spare dots are read as white) holds ink when the AND of its rows is not all white.
void passExtent() {
  s.leftDot = -1;
  s.rightDot = -1;
  const int step = interleaved() ? 2 : 1;
  const int count = interleaved() ? 8 : s.passRows;
  const int from = s.row;  // 0 .. rows - 1
  const int to = std::min(s.row + step * (count - 1), s.rows - 1);
  if (from < 0 || from > to) return;
  const std::size_t stride = static_cast<std::size_t>(step) * s.rowBytes;
  const std::uint8_t* const first = s.band + static_cast<std::size_t>(from) * s.rowBytes;
  const int rows = (to - from) / step + 1;
  const auto wordAt = [&](int b) {
    std::uint64_t all = ~0ull;
    for (int i = 0; i < rows; ++i) {
      std::uint64_t word;
      std::memcpy(&word, first + static_cast<std::size_t>(i) * stride + b, 8);
      all &= word;
    }
    return all;
  };
  const auto byteAt = [&](int b) {
    std::uint8_t all = 0xFF;
    for (int i = 0; i < rows; ++i) all &= first[static_cast<std::size_t>(i) * stride + b];
    return b == s.rowBytes - 1 ? static_cast<std::uint8_t>(all | ~s.lastByteMask) : all;
  };
  const int body = s.rowBytes - 1;
  int b = 0;
  while (b + 8 <= body && wordAt(b) == ~0ull) b += 8;
  while (b < s.rowBytes && byteAt(b) == 0xFF) ++b;
  if (b == s.rowBytes) return;
  int e = s.rowBytes - 1;
  if (byteAt(e) == 0xFF) {
    --e;
    while (e - 7 > b && wordAt(e - 7) == ~0ull) e -= 8;
    while (byteAt(e) == 0xFF) --e;
  }
  s.leftDot = 8 * b + std::countl_zero(static_cast<std::uint8_t>(~byteAt(b)));
  s.rightDot = 8 * e + 7 - std::countr_zero(static_cast<std::uint8_t>(~byteAt(e)));
}

// Column byte k of column x: white dots add their bits (top dot in the high bit).
std::uint8_t columnByte(int x, int k) {
  const int highBit = s.bitsPerByte == 6 ? 0x20 : 0x80;
  const int passEnd = s.row + s.passRows;
  std::uint8_t value = 0;
  for (int i = 0; i < s.bitsPerByte; ++i) {
    const int y = s.row + k * s.bitsPerByte + i;
    if (y >= passEnd || whiteDot(x, y) != 0) value |= static_cast<std::uint8_t>(highBit >> i);
  }
  return value;
}

// Interleaved byte k of column x: dots on every second row, up to the break limit; ink clears bits.
std::uint8_t interleavedByte(int x, int k) {
  const int highBit = s.bitsPerByte == 6 ? 0x20 : 0x80;
  const int limit = s.row + s.top == s.nextBreak ? s.breakAfter : s.nextBreak;
  const int passEnd = s.row + s.passRows;
  std::uint8_t value = 0xFF;
  for (int i = 0; i < s.bitsPerByte; ++i) {
    const int y = s.row + 2 * (k * s.bitsPerByte + i);
    if (y + s.top >= limit) break;
    if (s.phaseA && y >= passEnd) continue;
    if (whiteDot(x, y) == 0) value &= static_cast<std::uint8_t>(~(highBit >> i));
  }
  return value;
}

// The 8 x 8 dots of x (row i in byte 7 - i, leftmost dot in the high bit) turned into their columns
// (column j in byte 7 - j, top row in the high bit).
std::uint64_t transposeBits(std::uint64_t x) {
  std::uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
  x ^= t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
  x ^= t ^ (t << 14);
  t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
  x ^= t ^ (t << 28);
  return x;
}

// Eight words of eight band bytes (word i: row i, read from memory, so byte j is band byte column j)
// turned into their dot columns: byte j of word p becomes the column of dot 8j + p, top row in the
// high bit. Each step swaps the off-diagonal blocks of every 8 x 8 dot square at once. (Always inlined,
// so that the words stay in registers.)
[[gnu::always_inline]] inline void transposeDots(std::uint64_t (&words)[8]) {
  static_assert(std::endian::native == std::endian::little);
  const auto swap = [&words](int a, int b, int shift, std::uint64_t mask) {
    const std::uint64_t t = ((words[a] << shift) ^ words[b]) & mask;
    words[b] ^= t;
    words[a] ^= t >> shift;
  };
  constexpr std::uint64_t k4 = 0xF0F0F0F0F0F0F0F0ull, k2 = 0xCCCCCCCCCCCCCCCCull, k1 = 0xAAAAAAAAAAAAAAAAull;
  swap(0, 4, 4, k4);
  swap(1, 5, 4, k4);
  swap(2, 6, 4, k4);
  swap(3, 7, 4, k4);
  swap(0, 2, 2, k2);
  swap(1, 3, 2, k2);
  swap(4, 6, 2, k2);
  swap(5, 7, 2, k2);
  swap(0, 1, 1, k1);
  swap(2, 3, 1, k1);
  swap(4, 5, 1, k1);
  swap(6, 7, 1, k1);
}

// The bytes of `word`, low byte first, at out[0], out[stride], ... out[7 * stride].
inline void scatterBytes(std::uint8_t* out, std::size_t stride, std::uint64_t word) {
  out[0] = static_cast<std::uint8_t>(word);
  out[stride] = static_cast<std::uint8_t>(word >> 8);
  out[2 * stride] = static_cast<std::uint8_t>(word >> 16);
  out[3 * stride] = static_cast<std::uint8_t>(word >> 24);
  out[4 * stride] = static_cast<std::uint8_t>(word >> 32);
  out[5 * stride] = static_cast<std::uint8_t>(word >> 40);
  out[6 * stride] = static_cast<std::uint8_t>(word >> 48);
  out[7 * stride] = static_cast<std::uint8_t>(word >> 56);
}

// The row that rows beyond the pass read from, so that the loops of the column bytes need no test.
const std::array<std::uint8_t, kBandBytes>& whiteRow() {
  static const std::array<std::uint8_t, kBandBytes> white = [] {
    std::array<std::uint8_t, kBandBytes> row{};
    row.fill(0xFF);
    return row;
  }();
  return white;
}

// Column mode with 8 dots to the byte: eight rows at a time, a band byte column at a time. Rows
// beyond the pass or the band read as white. (Locals throughout: a store through a byte pointer could
// alias the state.) Step: the bytes per column when it is known here (the printers' 1 to 3), else 0.
template <std::size_t Step>
void buildColumnBytesOf() {
  const int passEnd = std::min(s.row + s.passRows, s.rows);
  const std::size_t bpc = Step != 0 ? Step : static_cast<std::size_t>(s.bytesPerColumn);
  std::uint8_t* const buffer = s.lineBuffer.data();
  const std::size_t size = s.lineBuffer.size();
  const std::uint8_t* const table = s.transformed.data();
  const int leftDot = s.leftDot, rightDot = s.rightDot;
  const int lastByte = s.rowBytes - 1;
  const std::uint8_t lastMask = static_cast<std::uint8_t>(~s.lastByteMask);
  const bool whiteIsFill = table[0xFF] == ((s.passFlags & kInvertAgain) != 0 ? 0xFF : 0x00);
  const int firstB = leftDot / 8, lastB = rightDot / 8;
  // With a transform that is an exclusive or, eight column bytes are turned at once.
  const bool xorForm = s.transformIsXor;
  const std::uint64_t xorWord = table[0] * 0x0101010101010101ull;
  for (std::size_t k = 0; k < bpc; ++k) {
    const int firstRow = s.row + 8 * static_cast<int>(k);
    const std::uint8_t* rows[8];
    for (int i = 0; i < 8; ++i)
      rows[i] = firstRow + i < passEnd ? s.band + static_cast<std::size_t>(firstRow + i) * s.rowBytes : whiteRow().data();
    // The column bytes of band byte column b, whose dots are `dots` (see transposeBits).
    const auto put = [&](int b, std::uint64_t dots) {
      if (dots == ~0ull && whiteIsFill) return;  // white dots: the buffer holds them already
      const std::uint64_t columns = transposeBits(dots);
      const int from = std::max(8 * b, leftDot);
      const int to = std::min(8 * b + 7, rightDot);
      std::size_t index = static_cast<std::size_t>(from) * bpc + k;
      for (int x = from; x <= to && index < size; ++x, index += bpc)
        buffer[index] = table[static_cast<std::uint8_t>(columns >> (56 - 8 * (x - 8 * b)))];
    };
    const auto dotsAt = [&](int b) {
      std::uint64_t dots = 0;
      for (int i = 0; i < 8; ++i) dots |= static_cast<std::uint64_t>(rows[i][b]) << (56 - 8 * i);
      return dots;
    };
    int b = firstB;
    // Eight byte columns at a time while they lie before the row's last byte (whose spare dots are
    // read as white through its mask); a block white in all eight rows is passed over at once.
    for (; whiteIsFill && b + 8 <= std::min(lastB + 1, lastByte); b += 8) {
      std::uint64_t words[8];
      std::uint64_t all = ~0ull;
      for (int i = 0; i < 8; ++i) {
        std::memcpy(&words[i], rows[i] + b, 8);
        all &= words[i];
      }
      if (all == ~0ull) continue;
      // A block that would reach past the buffer goes a byte column at a time.
      if (static_cast<std::size_t>(8 * (b + 8) - 1) * bpc + k >= size) {
        for (int j = 0; j < 8; ++j) put(b + j, dotsAt(b + j));
        continue;
      }
      // All 64 columns, white ones too, even outside the extent (whose dots are white in every row
      // read): a white column writes the fill the buffer holds.
      transposeDots(words);
      std::uint8_t* const base = buffer + static_cast<std::size_t>(8 * b) * bpc + k;
      for (int p = 0; p < 8; ++p) {
        std::uint8_t* const out = base + static_cast<std::size_t>(p) * bpc;
        if (xorForm) {
          scatterBytes(out, 8 * bpc, words[p] ^ xorWord);
        } else {
          std::uint64_t columns = words[p];
          for (std::size_t j = 0; j < 8; ++j, columns >>= 8) out[8 * j * bpc] = table[static_cast<std::uint8_t>(columns)];
        }
      }
    }
    for (; b <= lastB; ++b) {
      std::uint64_t dots = dotsAt(b);
      if (b == lastByte) dots |= lastMask * 0x0101010101010101ull;
      put(b, dots);
    }
  }
}

void buildColumnBytes() {
  switch (s.bytesPerColumn) {
    case 1: return buildColumnBytesOf<1>();
    case 2: return buildColumnBytesOf<2>();
    case 3: return buildColumnBytesOf<3>();
    default: return buildColumnBytesOf<0>();
  }
}

// Fills the line buffer for the pass at the current row and moves the row on.
void buildPass() {
  s.passRows = std::max(1, passRowsFor(s.row));
  passExtent();
  std::fill(s.lineBuffer.begin(), s.lineBuffer.end(), (s.passFlags & kInvertAgain) != 0 ? 0xFF : 0x00);
  if (s.leftDot >= 0) {
    const std::size_t size = s.lineBuffer.size();
    if (columnMode() && !interleaved() && s.bitsPerByte == 8) {
      buildColumnBytes();
    } else if (columnMode()) {
      std::size_t index = static_cast<std::size_t>(s.leftDot) * s.bytesPerColumn;
      for (int x = s.leftDot; x <= s.rightDot; ++x)
        for (int k = 0; k < s.bytesPerColumn && index < size; ++k)
          s.lineBuffer[index++] = transformPassByte(interleaved() ? interleavedByte(x, k) : columnByte(x, k));
    } else {
      for (int b = s.leftDot / 8; b <= s.rightDot / 8 && static_cast<std::size_t>(b) < size; ++b)
        s.lineBuffer[static_cast<std::size_t>(b)] = s.transformed[bandByte(s.row, b)];
    }
  }
  s.row += s.passRows;
}

int sendPassData(int first, int last) {
  const DriverResolution& resolution = driver().resolution;
  if (const int rc = sendGraphicsString(resolution.beforeCountString()); rc != 0) return rc;
  if (const int rc = sendCount(last - first + 1); rc != 0) return rc;
  if (const int rc = sendGraphicsString(resolution.afterCountString()); rc != 0) return rc;
  // Runs up to and including each doubled byte, which then goes once more.
  const std::uint8_t doubled = resolution.doubledByte();
  const std::uint8_t* data = s.lineBuffer.data();
  for (int from = first; from <= last;) {
    const void* found = doubled == 0 ? nullptr : std::memchr(data + from, doubled, static_cast<std::size_t>(last - from + 1));
    const int to = found == nullptr ? last : static_cast<int>(static_cast<const std::uint8_t*>(found) - data);
    if (const int rc = sendBytes(static_cast<std::size_t>(to - from + 1), data + from); rc != 0) return rc;
    if (doubled != 0 && data[to] == doubled)
      if (const int rc = sendByte(doubled); rc != 0) return rc;
    from = to + 1;
  }
  return sendGraphicsString(resolution.afterDataString());
}

int advancePass() {
  if (!columnMode()) return advanceRows(1);
  if (!interleaved()) return advanceRows(s.passRows);
  const int numerator = driver().resolution.interleaveNumerator();
  const int denominator = driver().resolution.interleaveDenominator();
  const int rc = s.phaseB ? advanceFraction(denominator - numerator, denominator) : advanceFraction(numerator, denominator);
  if (rc != 0) return rc;
  return advanceRows((s.passRows - 1) / 2);
}

int printPass() {
  const int passTop = s.top + s.row;
  const bool beginsAtBreak = passTop == s.nextBreak;
  buildPass();
  const bool blank = s.leftDot < 0;
  const int lastIndex = static_cast<int>(s.lineBuffer.size()) - 1;
  int first = 0;
  int last = -s.bytesPerColumn;
  if (!blank) {
    first = columnMode() ? s.leftDot * s.bytesPerColumn : s.leftDot / 8;
    last = columnMode() ? s.rightDot * s.bytesPerColumn + s.bytesPerColumn - 1 : s.rightDot / 8;
    last = std::min(last, lastIndex);
  }
  // Without a move command a column pass starts where its ink starts; everything else is sent from
  // the left margin (a row byte is 8 dots wide, so blank bytes cannot place a row pass).
  if (!hasMoveCommand() && !blank && columnMode()) {
    moveHeadTo(0, true);
    if (const int rc = moveHeadTo(s.leftDot, false); rc != 0) return rc;
  } else {
    first = 0;
    if (hasMoveCommand() && blank) last = 0;
  }
  if (last >= 0)
    if (const int rc = sendPassData(first, last); rc != 0) return rc;
  if (beginsAtBreak)
    if (const int rc = printRegisteredLines(passTop); rc != 0) return rc;
  return advancePass();
}

}  // namespace

void setPassCalls(const PassCalls& calls) { s.calls = calls; }

int setupPasses(int width, int rows) {
  (void)rows;
  releasePasses();
  const DriverPointers& d = driver();
  s.driverFlags = d.driver.flags();
  s.passFlags = d.resolution.passFlags();
  s.pins = d.resolution.pins();
  getFirstDriverFont(s.firstFont, s.firstSize);
  s.bitsPerByte = (s.passFlags & kSixBits) != 0 ? 6 : 8;
  s.bytesPerColumn = (s.driverFlags & kDriverOwnDefaults) != 0 ? (s.pins + s.bitsPerByte - 1) / s.bitsPerByte
                                                              : s.pins / s.bitsPerByte;
  const int columns = columnMode() ? width : (width + s.bitsPerByte - 1) / s.bitsPerByte;
  const int format = d.resolution.countFormat();
  const int method = spacingMethod();
  const bool needsUnit = method == kSpacingSet || method == kSpacingValue || method == kSpacingRepeat;
  const char* fault = nullptr;
  if (d.resolution.xDpi() <= 0 || d.resolution.yDpi() <= 0 || d.resolution.yDpi() > 1440) fault = "no resolution";
  else if (s.pins == 0 || s.bytesPerColumn == 0) fault = "no bytes per column";
  else if (needsUnit && d.driver.lineSpacingUnit() == 0) fault = "no line-spacing unit";
  else if ((format == 3 && columns > 999) || (format == 5 && columns > 9999)) fault = "the count format is too short";
  if (fault != nullptr) {
    debugPrintf("setupPasses: EXCEPTION - %s", fault);
    return kPassBadDriver;
  }
  for (int v = 0; v < 256; ++v) s.transformed[static_cast<std::size_t>(v)] = transformPassByte(static_cast<std::uint8_t>(v));
  s.transformIsXor = true;
  for (int v = 0; v < 256; ++v)
    if (s.transformed[static_cast<std::size_t>(v)] != (s.transformed[0] ^ v)) s.transformIsXor = false;
  s.phaseB = false;
  s.head = 0;
  advanceFraction(-1, -1);
  try {
    s.lineBuffer.assign(static_cast<std::size_t>(s.bytesPerColumn) * static_cast<std::size_t>(columns), 0);
  } catch (const std::bad_alloc&) {
    return kPassNoBuffer;
  }
  s.haveBuffer = true;
  return 0;
}

void releasePasses() {
  s.lineBuffer = {};
  s.haveBuffer = false;
}

int printerInitRASTER() {
  if (const int rc = sendCodeRef(driver().codes.code(kCodePrepare)); rc != 0) return rc;
  return sendGraphicsString(driver().resolution.prepareString());
}

int printerEndRASTER() { return sendCodeRef(driver().codes.code(kCodeEndDocument)); }

int sendBandPasses(const std::uint8_t* band, int width, int rows, int top) {
  if (!s.haveBuffer) return kPassNoBuffer;
  s.band = band;
  s.width = width;
  s.rowBytes = (width + 7) / 8;
  s.rows = rows;
  s.top = top;
  s.lastByteMask = width % 8 == 0 ? 0xFF : static_cast<std::uint8_t>(0xFF << (8 - width % 8));
  s.row = 0;
  s.phaseA = false;
  while (s.row < rows) {
    s.nextBreak = nextTextBreak(s.row);
    s.breakAfter = columnMode() ? nextTextBreak(s.row + 1) : kNoTextBreak;
    stepBusyIndicator();
    const int rc = printPass();
    s.phaseA = !s.phaseA;
    s.phaseB = !s.phaseB;
    if (rc != 0) {
      releasePasses();
      return rc;
    }
    if (s.calls.stopRequested != nullptr && s.calls.stopRequested() != 0) return kPassStopped;
  }
  return 0;
}

int sendCodeRef(const DriverCodeRef& ref) {
  const std::span<const std::uint8_t> bytes = driver().driver.codeBytes(ref);
  return sendBytes(bytes.size(), bytes.data());
}

int sendGraphicsString(std::uint16_t listOffset) {
  const std::span<const std::uint8_t> bytes = driver().driver.graphicsString(listOffset);
  return sendBytes(bytes.size(), bytes.data());
}

std::uint8_t transformPassByte(std::uint8_t value) {
  const std::uint16_t flags = s.passFlags;
  const std::uint8_t invert = s.bitsPerByte == 6 ? 0x3F : 0xFF;
  value ^= invert;
  if ((flags & kReverseBits) != 0) {
    std::uint8_t reversed = 0;
    for (int bit = 0; bit < 8; ++bit)
      if ((value & (1 << bit)) != 0) reversed |= static_cast<std::uint8_t>(0x80 >> bit);
    value = reversed;
  }
  if ((flags & kInvertAgain) != 0) value ^= invert;
  value = static_cast<std::uint8_t>(value >> driver().resolution.rightShift());
  return static_cast<std::uint8_t>(value + driver().resolution.addedValue());
}

int sendCount(int bytes) {
  const int columns = (bytes + s.bytesPerColumn - 1) / s.bytesPerColumn;
  const auto byteOf = [](int value) { return static_cast<std::uint8_t>(value & 0xFF); };
  switch (driver().resolution.countFormat()) {
    case 1: {
      const std::uint8_t two[] = {byteOf(columns >> 8), byteOf(columns)};
      return sendBytes(2, two);
    }
    case 2: {
      const std::uint8_t two[] = {byteOf(columns), byteOf(columns >> 8)};
      return sendBytes(2, two);
    }
    case 3: return sendPrintf("%03d", columns);
    case 4: return sendByte(byteOf(columns));
    case 5: return sendPrintf("%04d", columns);
    case 7: return sendPrintf("%d", columns);
    case 9: return sendPrintf("%d", 8 * columns);
    case 11: {
      const int value = 3 * columns + 1;
      const std::uint8_t two[] = {byteOf(value), byteOf(value >> 8)};
      return sendBytes(2, two);
    }
    default: return 0;
  }
}

int moveHeadTo(int x, bool onlySet) {
  if ((s.driverFlags & kDriverOwnDefaults) != 0 && x < 0) x = 0;
  if (onlySet) {
    s.head = x;
    return 0;
  }
  if (x < s.head)
    if (const int rc = sendCarriageReturn(); rc != 0) return rc;
  const int xdpi = driver().resolution.xDpi();
  if (hasMoveCommand()) {
    const DriverControlCodes& codes = driver().codes;
    if (const int rc = sendCodeRef(codes.code(kCodeBeforeMove)); rc != 0) return rc;
    if (const int rc = sendPrintf("%ld", static_cast<long>(x - s.head) * 720 / xdpi); rc != 0) return rc;
    if (const int rc = sendCodeRef(codes.code(kCodeAfterMove)); rc != 0) return rc;
    s.head = x;
    return 0;
  }
  const PassCalls& calls = s.calls;
  if ((s.driverFlags & kDriverNoSpaceMoves) == 0 && calls.select != nullptr && calls.spaceWidth != nullptr &&
      s.firstFont >= 0) {
    int font = -1, size = 0, style = -1;
    if (calls.current != nullptr) calls.current(font, size, style);
    if (const int rc = calls.select(s.firstFont, s.firstSize, kStyleSkipModeTest); rc != 0) return rc;
    const int w = calls.spaceWidth();
    int sum = 0;
    while (w > 0 && x - s.head >= dots(sum + w, xdpi)) {
      if (const int rc = sendByte(' '); rc != 0) return rc;
      sum += w;
    }
    // Only a printer-resident font has a state in the printer to put back; a scalable font is selected
    // again by the next text that uses it.
    if (font >= 0 && font < kFirstScalableFont)
      if (const int rc = calls.select(font, size, style); rc != 0) return rc;
    s.head += dots(sum, xdpi);
  }
  if (x > s.head) {
    const int count = (x - s.head) * s.bytesPerColumn;
    const DriverResolution& resolution = driver().resolution;
    if (const int rc = sendGraphicsString(resolution.beforeCountString()); rc != 0) return rc;
    if (const int rc = sendCount(count); rc != 0) return rc;
    if (const int rc = sendGraphicsString(resolution.afterCountString()); rc != 0) return rc;
    const std::vector<std::uint8_t> blank(static_cast<std::size_t>(count), transformPassByte(0xFF));
    if (const int rc = sendBytes(blank.size(), blank.data()); rc != 0) return rc;
    s.head = x;
  }
  return 0;
}

int advanceFraction(int a, int b) {
  if (a == -1 && b == -1) {
    s.spacingA = s.spacingB = -1;
    return 0;
  }
  if (a == 0 || b == 0) return sendCarriageReturn();
  const DriverPointers& d = driver();
  const int k = 1440 / d.resolution.yDpi();
  const int u = d.driver.lineSpacingUnit();
  const int bias = d.codes.bytes.size() > kCodeLineSpacingBias ? d.codes.bytes[kCodeLineSpacingBias] : 0;
  const DriverCodeRef spacing = d.codes.code(kCodeLineSpacing);
  switch (spacing.mod) {
    case kSpacingSet:
      if (a != s.spacingA || b != s.spacingB) {
        if (const int rc = sendCodeRef(spacing); rc != 0) return rc;
        if (const int rc = sendByte(static_cast<std::uint8_t>((k * a / b) / u + bias)); rc != 0) return rc;
        if (const int rc = sendCodeRef(d.codes.code(kCodeAfterLineSpacing)); rc != 0) return rc;
        s.spacingA = a;
        s.spacingB = b;
      }
      if (const int rc = sendCarriageReturn(); rc != 0) return rc;
      return sendByte('\n');
    case kSpacingValue: {
      if (const int rc = sendCodeRef(spacing); rc != 0) return rc;
      const int value = interleaved() ? a : k * a / u;
      if (const int rc = sendByte(static_cast<std::uint8_t>(value)); rc != 0) return rc;
      if (const int rc = sendCodeRef(d.codes.code(kCodeAfterLineSpacing)); rc != 0) return rc;
      return sendCarriageReturn();
    }
    case kSpacingByItself:
    case kSpacingByItselfToo: return sendCarriageReturn();
    case kSpacingRepeat: {
      const int count = std::min((k * a / b) / u + bias, kMaxSpacingRepeat);
      for (int i = 0; i < count; ++i)
        if (const int rc = sendCodeRef(spacing); rc != 0) return rc;
      return 0;
    }
    default:
      debugPrintf("%s - advanceFraction: EXCEPTION - lineSpacing1.mod = %d", "rprint", spacing.mod);
      return 1;
  }
}

int advanceRows(int n) { return advanceFraction(3 * n, 3); }

int headColumn() { return s.head; }
int bytesPerColumn() { return s.bytesPerColumn; }
